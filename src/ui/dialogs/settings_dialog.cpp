/*
 * Edits a copy of the stored settings in a modal dialog over an editor page; only save writes that
 * copy back. The constructor loads the copy, the AI key status and the first layout, and a resize
 * filter on the page switches between a wide frame (section list beside a scroll area) and a
 * narrow one (top bar and section combo box) by rebuilding the whole frame. Each section's widgets
 * are built again from m_copy on every switch and write straight back into it, so edits survive
 * section changes and rebuilds. save checks the CA file, writes the settings and any newly typed
 * key, then tells the controller which sync setting changed.
 */
#include "ui/dialogs/settings_dialog.h"

#include "ai/ai_key_store.h"
#include "app/theme_controller.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "net/http_client.h"
#include "ocr/ocr_modules.h"
#include "settings/settings_store.h"
#include "ui/theme/design_tokens.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/shell/editor_page.h"
#include "ui/theme/icons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

namespace lumo {

namespace {

constexpr int kSectionListWidth = 150;
constexpr int kReadOnlyLabel = 110;
constexpr int kTopBarHeight = 56;
constexpr int kFontMin = 11;
constexpr int kFontMax = 18;
// The narrow page is read on small screens: its text is a little larger.
constexpr double kNarrowTextScale = 1.15;

// The position of a key in this list is the numeric value of its SettingsSection, both here and in
// the loops that build the section list and combo box.
const QStringList& sectionKeys() {
    static const QStringList keys{QStringLiteral("general"), QStringLiteral("editor"), QStringLiteral("filters"),
                                  QStringLiteral("ocr"),     QStringLiteral("ai"),     QStringLiteral("sync"),
                                  QStringLiteral("about")};
    return keys;
}

QString sectionTitle(SettingsSection section) {
    // The section titles come from one '|'-separated message string, indexed by section; value()
    // gives an empty title when there are fewer parts than sections.
    return messages::settingsSections().split(u'|').value(int(section));
}

// ThemeMode::system and any value not listed both give "system".
QString themeKey(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light: return QStringLiteral("light");
        case ThemeMode::dark: return QStringLiteral("dark");
        case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

// Gives back the widget and, through `layout`, its zero-margin column layout, so each section
// builder can add rows and return the widget.
QWidget* column(QWidget* parent, QVBoxLayout*& layout) {
    auto* box = new QWidget(parent);
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::spaceM);
    return box;
}

// The toggled connection uses `parent` as its context, so `apply` stops being called once that
// widget is destroyed.
QCheckBox* switchBox(const QString& text, bool on, std::function<void(bool)> apply, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::toggled, parent, std::move(apply));
    return box;
}

}  // namespace

std::optional<SettingsSection> settingsSectionNamed(const QString& name) {
    // The name is trimmed and lower-cased first, so " OCR " gives the ocr section; an unknown name
    // gives none.
    const qsizetype index = sectionKeys().indexOf(name.trimmed().toLower());
    if (index < 0) return std::nullopt;
    return SettingsSection(index);
}

SettingsDialog::SettingsDialog(EditorPage& page, SettingsSection section)
    : QDialog(&page), m_page(page), m_dataFolder(page.dataFolder()), m_section(section) {
    setWindowTitle(messages::settingsTitle());
    setModal(true);
    // Each step keeps what it got: a failure leaves the defaults and "…".
    try {
        m_copy = SettingsStore(m_dataFolder).load();
    } catch (const std::exception&) {
        m_copy = AppSettings();
    }
    // These keep what was stored when the dialog opened, so save can tell whether the server
    // address or the CA file changed.
    m_storedServerUrl = m_copy.serverUrl;
    m_storedCaFile = m_copy.syncCaFile;
    try {
        m_keyStatus = aiKeyStatus(m_dataFolder);
    } catch (const std::exception&) {
        m_keyStatus = QStringLiteral("…");
    }
    // The outer layout must exist before rebuild, which adds each new frame to it through
    // layout().
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // m_narrow is set before the first rebuild because rebuild chooses the frame from it.
    m_narrow = page.width() < narrowBelow;
    rebuild();
    // The dialog watches the page's resizes so it can change layout or follow the page's size.
    page.installEventFilter(this);
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_page && event->type() == QEvent::Resize) {
        // A resize that crosses narrowBelow rebuilds the frame; a resize that stays narrow only
        // resizes the dialog to fill the page; a resize that stays wide changes nothing.
        const bool narrow = m_page.width() < narrowBelow;
        if (narrow != m_narrow) {
            m_narrow = narrow;
            rebuild();
        } else if (m_narrow) {
            setFixedSize(m_page.size());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::rebuild() {
    // On the first call m_frame is null and delete does nothing; later calls remove the old frame
    // together with its status label and content layout.
    delete m_frame;
    m_content = nullptr;  // it went with the frame
    m_frame = m_narrow ? buildNarrow() : buildWide();
    layout()->addWidget(m_frame);
    if (m_narrow) {
        setFixedSize(m_page.size());
    } else {
        // Wide size example: a 1000×700 page gives width qBound(360, 920, 760) = 760 and height
        // qBound(360, 540, 560) = 540, so 760×652 once two top-bar heights are added; a 400×300
        // page gives 360×472.
        const int width = qBound(360, m_page.width() - 80, 760);
        const int height = qBound(360, m_page.height() - 160, 560);
        setFixedSize(width, height + 2 * kTopBarHeight);
    }
    // m_content is null at this point, so showSection builds the current section into the new
    // frame.
    showSection();
    // The new status label starts empty; this copies the last status text and error state onto it.
    setStatus(m_statusText, m_statusError);
}

QWidget* SettingsDialog::buildWide() {
    auto* frame = new QWidget(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(metrics::spaceXl, metrics::spaceL, metrics::spaceXl, metrics::spaceL);
    auto* title = new QHBoxLayout;
    title->addWidget(dialogTitleRow(IconName::gear, messages::settingsTitle(), frame));
    auto* version = new QLabel(messages::versionText(QStringLiteral(LUMO_VERSION)), frame);
    version->setObjectName(QStringLiteral("muted"));
    title->addWidget(version);
    title->addStretch();
    layout->addLayout(title);

    auto* body = new QHBoxLayout;
    auto* list = new QWidget(frame);
    list->setFixedWidth(kSectionListWidth);
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(list);
    // The button id is the section's value, so idClicked can select the section from the id.
    for (int i = 0; i < int(sectionKeys().size()); ++i) {
        auto* item = new QToolButton(list);
        item->setText(sectionTitle(SettingsSection(i)));
        item->setProperty("sectionItem", true);
        item->setCheckable(true);
        // Only the button for the current section starts checked; the group keeps exactly one
        // checked afterwards.
        item->setChecked(i == int(m_section));
        item->setToolButtonStyle(Qt::ToolButtonTextOnly);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(item, i);
        items->addWidget(item);
    }
    items->addStretch();
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { selectSection(SettingsSection(id)); });
    body->addWidget(list);
    auto* divider = new QFrame(frame);
    divider->setProperty("vdivider", true);
    body->addWidget(divider);
    auto* scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    m_contentBox = new QVBoxLayout(holder);
    m_contentBox->setContentsMargins(metrics::spaceL, metrics::spaceL, metrics::spaceL, metrics::spaceL);
    // The stretch stays below the content, since showSection inserts each section at position 0.
    m_contentBox->addStretch();
    scroll->setWidget(holder);
    body->addWidget(scroll, 1);
    layout->addLayout(body, 1);

    auto* actions = new QHBoxLayout;
    m_status = new QLabel(frame);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setWordWrap(true);
    auto* close = variantButton(messages::closeAction(), "text", frame);
    auto* save = variantButton(messages::saveAction(), "filled", frame);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &SettingsDialog::save);
    actions->addWidget(m_status, 1);
    actions->addStretch();  // the buttons keep their size while no status is shown
    actions->addWidget(close);
    actions->addWidget(save);
    layout->addLayout(actions);
    return frame;
}

QWidget* SettingsDialog::buildNarrow() {
    auto* frame = new QWidget(this);
    QFont font = frame->font();
    // The whole narrow frame inherits this font, so every label and field in it is 1.15 times the
    // base size.
    font.setPointSizeF(font.pointSizeF() * kNarrowTextScale);
    frame->setFont(font);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(frame);
    bar->setFixedHeight(kTopBarHeight);
    auto* barLayout = new QHBoxLayout(bar);
    auto* back = new QToolButton(bar);
    // Back points to where a page starts: right in a right-to-left window (the arrow is drawn pointing left).
    const QPixmap arrow = iconPixmap(IconName::arrow, Tokens::colors().text, 20, devicePixelRatioF());
    // Mirroring the pixmap on the x axis flips the arrow for right-to-left windows.
    back->setIcon(QIcon(layoutDirection() == Qt::RightToLeft ? arrow.transformed(QTransform().scale(-1, 1)) : arrow));
    back->setIconSize(QSize(20, 20));
    back->setToolTip(messages::closeAction());
    back->setAccessibleName(messages::closeAction());
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    auto* title = new QLabel(messages::settingsTitle(), bar);
    QFont titleFont = title->font();
    titleFont.setPointSize(metrics::fontHeading);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* save = variantButton(messages::saveAction(), "filled", bar);
    connect(save, &QPushButton::clicked, this, &SettingsDialog::save);
    barLayout->addWidget(back);
    barLayout->addWidget(title);
    barLayout->addStretch();
    barLayout->addWidget(save);
    layout->addWidget(bar);
    auto* divider = new QFrame(frame);
    divider->setProperty("divider", true);
    layout->addWidget(divider);

    auto* scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(metrics::spaceL, metrics::spaceL, metrics::spaceL, metrics::spaceL);
    auto* sections = new QComboBox(holder);
    for (int i = 0; i < int(sectionKeys().size()); ++i) sections->addItem(sectionTitle(SettingsSection(i)));
    // Setting the index before connecting the signal keeps this from calling selectSection during
    // the build.
    sections->setCurrentIndex(int(m_section));
    connect(sections, &QComboBox::currentIndexChanged, this,
            [this](int index) { selectSection(SettingsSection(index)); });
    column->addWidget(labelled(messages::settingsSection(), sections, holder));
    // Here the content layout is nested inside the scrolling column, and the column's own stretch
    // goes below it.
    m_contentBox = new QVBoxLayout;
    column->addLayout(m_contentBox);
    column->addStretch();
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    m_status = new QLabel(frame);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setWordWrap(true);
    m_status->setContentsMargins(metrics::spaceL, metrics::spaceM, metrics::spaceL, metrics::spaceM);
    layout->addWidget(m_status);
    return frame;
}

void SettingsDialog::selectSection(SettingsSection section) {
    // Picking the section already shown does nothing; right after rebuild m_content is null, so
    // the section is built.
    if (section == m_section && m_content) return;
    m_section = section;
    showSection();
}

void SettingsDialog::showSection() {
    // The old content may hold the button whose click asked for this.
    if (m_content) {
        // hide takes the old content off the screen at once, because deleteLater removes it only
        // after control returns to the event loop.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = buildSection(m_section);
    m_contentBox->insertWidget(0, m_content);
}

void SettingsDialog::setStatus(const QString& text, bool error) {
    m_statusText = text;
    m_statusError = error;
    m_status->setText(text);
    m_status->setProperty("error", error);
    // Clearing the label's own style sheet makes Qt apply its style again, so rules that depend on
    // the "error" property pick up the new value.
    m_status->setStyleSheet(QString());
    // An empty text hides the status line completely.
    m_status->setVisible(!text.isEmpty());
}

QWidget* SettingsDialog::buildSection(SettingsSection section) {
    switch (section) {
        case SettingsSection::general: return buildGeneral();
        case SettingsSection::editor: return buildEditor();
        case SettingsSection::filters: return buildFilters();
        case SettingsSection::ocr: return buildOcr();
        case SettingsSection::ai: return buildAi();
        case SettingsSection::sync: return buildSync();
        case SettingsSection::about: break;
    }
    // About, and any value not listed in the switch, gets the about page.
    return buildAbout();
}

QLineEdit* SettingsDialog::textField(QString AppSettings::*setting) {
    // Binds the field to one QString member of m_copy through a member pointer; each edit stores
    // the trimmed text there.
    auto* field = new QLineEdit(m_copy.*setting);
    // Addresses, paths and language codes stay left to right even in a right-to-left window.
    field->setLayoutDirection(Qt::LeftToRight);
    connect(field, &QLineEdit::textChanged, this,
            [this, setting](const QString& text) { m_copy.*setting = text.trimmed(); });
    return field;
}

QWidget* SettingsDialog::buildGeneral() {
    QVBoxLayout* layout;
    QWidget* box = column(this, layout);
    layout->addWidget(readOnlyRow(messages::versionLabel(), QStringLiteral(LUMO_VERSION), kReadOnlyLabel, box));
    // The appearance choices appear only when a ThemeController instance exists.
    if (ThemeController* theme = ThemeController::instance()) {
        auto* heading = new QLabel(messages::appearanceHeading(), box);
        heading->setObjectName(QStringLiteral("title"));
        layout->addWidget(heading);
        auto* row = new QHBoxLayout;
        auto* group = new QButtonGroup(box);
        const std::pair<ThemeMode, QString> choices[] = {{ThemeMode::system, messages::themeSystem()},
                                                         {ThemeMode::light, messages::themeLight()},
                                                         {ThemeMode::dark, messages::themeDark()}};
        for (const auto& [mode, label] : choices) {
            auto* choice = new QRadioButton(label, box);
            choice->setChecked(theme->mode() == mode);
            // The button id is the ThemeMode value, read back by the idClicked handler.
            group->addButton(choice, int(mode));
            row->addWidget(choice);
        }
        row->addStretch();
        layout->addLayout(row);
        connect(group, &QButtonGroup::idClicked, this, [this](int id) {
            const auto mode = ThemeMode(id);
            // Taken into the copy too: Save must not write the old theme back.
            m_copy.themeMode = themeKey(mode);
            // The theme is applied as soon as it is clicked, not when the dialog saves.
            if (ThemeController* theme = ThemeController::instance()) theme->select(mode);
        });
    }
    layout->addWidget(noteLabel(messages::localDataNote(), box));
    return box;
}

QWidget* SettingsDialog::buildEditor() {
    QVBoxLayout* layout;
    QWidget* box = column(this, layout);
    auto* row = new QHBoxLayout;
    auto* slider = new QSlider(Qt::Horizontal, box);
    slider->setRange(kFontMin, kFontMax);
    slider->setPageStep(1);
    // The stored size is rounded and clamped to 11–18: 20.4 shows as 18 and 12.6 as 13; the copy
    // changes only when the slider moves.
    slider->setValue(qBound(kFontMin, qRound(m_copy.editorFontSize), kFontMax));
    auto* value = new QLabel(messages::persianDigits(slider->value()), box);
    value->setObjectName(QStringLiteral("fontSizeValue"));
    connect(slider, &QSlider::valueChanged, this, [this, value](int size) {
        m_copy.editorFontSize = size;
        value->setText(messages::persianDigits(size));
    });
    row->addWidget(slider, 1);
    row->addWidget(value);
    auto* sliderBox = new QWidget(box);
    sliderBox->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labelled(messages::editorFontSize(), sliderBox, box));
    layout->addWidget(
        switchBox(messages::showInlineTags(), m_copy.showTags, [this](bool on) { m_copy.showTags = on; }, box));
    layout->addWidget(switchBox(messages::tmPanelBesideGrid(), m_copy.showTmPanel,
                                [this](bool on) { m_copy.showTmPanel = on; }, box));
    layout->addWidget(switchBox(messages::memoryOnConfirm(), m_copy.memoryOnConfirm,
                                [this](bool on) { m_copy.memoryOnConfirm = on; }, box));
    return box;
}

QWidget* SettingsDialog::buildFilters() {
    QVBoxLayout* layout;
    QWidget* box = column(this, layout);
    auto* formats = new QHBoxLayout;
    QStringList formatKeys;
    // Collects each format once, in the order it first appears in the defaults list.
    for (const FilterOptionDefault& option : filterOptionDefaults())
        if (!formatKeys.contains(QLatin1String(option.format))) formatKeys.append(QString::fromLatin1(option.format));
    for (const QString& format : formatKeys) {
        auto* choice = new QToolButton(box);
        choice->setText(format.toUpper());
        choice->setProperty("tab", true);
        choice->setCheckable(true);
        // When m_filterFormat matches none of the formats, no tab is checked and the loop below
        // lists no switches.
        choice->setChecked(format == m_filterFormat);
        connect(choice, &QToolButton::clicked, this, [this, format] {
            m_filterFormat = format;
            // showSection is called directly because selectSection would return early for the
            // section already shown.
            showSection();
        });
        formats->addWidget(choice);
    }
    formats->addStretch();
    layout->addLayout(formats);
    for (const FilterOptionDefault& option : filterOptionDefaults()) {
        const QString format = QString::fromLatin1(option.format);
        if (format != m_filterFormat) continue;
        const QString name = QString::fromLatin1(option.option);
        layout->addWidget(switchBox(messages::filterOptionLabel(format, name), m_copy.filterOption(format, name),
                                    [this, format, name](bool on) { m_copy.setFilterOption(format, name, on); }, box));
    }
    return box;
}

QWidget* SettingsDialog::buildOcr() {
    QVBoxLayout* layout;
    QWidget* box = column(this, layout);
    // Looked up each time the section is drawn: installing a package shows at once.
    const OcrModules modules = locateOcrModules(m_dataFolder);
    const auto found = [](const QString& path) {
        return path.isEmpty() ? messages::moduleMissing() : messages::modulePresent();
    };
    layout->addWidget(readOnlyRow(messages::pdfLibraryName(), found(modules.rasterizerLibrary), kReadOnlyLabel, box));
    layout->addWidget(readOnlyRow(QStringLiteral("Tesseract"), found(modules.tesseractLibrary), kReadOnlyLabel, box));
    layout->addWidget(readOnlyRow(messages::ocrLanguageCount(),
                                  messages::languagesValue(modules.availableLanguages().size()), kReadOnlyLabel, box));
    QLineEdit* language =
        textField(&AppSettings::ocrLanguage);
    layout->addWidget(labelled(messages::ocrDefaultLanguage(), language, box));
    return box;
}

QWidget* SettingsDialog::buildAi() {
    QVBoxLayout* layout;
    QWidget* box = column(this, layout);
    layout->addWidget(labelled(messages::aiServiceAddress(),
                               textField(&AppSettings::aiBaseUrl),
                               box));
    layout->addWidget(labelled(messages::aiModelLabel(),
                               textField(&AppSettings::aiModel), box));
    // Starts empty and never shows the stored key; only typing replaces it.
    auto* key = new QLineEdit(m_typedKey, box);
    key->setEchoMode(QLineEdit::Password);
    key->setPlaceholderText(messages::aiKeyHint());
    key->setLayoutDirection(Qt::LeftToRight);
    // save finds this field by its object name to clear it once the key is stored.
    key->setObjectName(QStringLiteral("aiKey"));
    connect(key, &QLineEdit::textChanged, this, [this](const QString& text) { m_typedKey = text; });
    layout->addWidget(labelled(messages::aiKeyLabel(), key, box));
    layout->addWidget(readOnlyRow(messages::aiKeyStatusLabel(), m_keyStatus, kReadOnlyLabel, box));
    layout->addWidget(labelled(messages::aiProxyLabel(),
                               textField(&AppSettings::aiProxy), box));
    layout->addWidget(noteLabel(messages::aiKeyStorageNote(), box));
    layout->addWidget(noteLabel(messages::aiProxyNote(), box));
    return box;
}

QWidget* SettingsDialog::buildSync() {
    QVBoxLayout* layout;
    QWidget* box = column(this, layout);
    QLineEdit* server = textField(&AppSettings::serverUrl);
    server->setObjectName(QStringLiteral("serverUrl"));
    server->setPlaceholderText(QStringLiteral("https://"));
    layout->addWidget(labelled(messages::syncServerLabel(), server, box));
    layout->addWidget(noteLabel(messages::syncOptionalNote(), box));

    QLineEdit* caFile = textField(&AppSettings::syncCaFile);
    caFile->setObjectName(QStringLiteral("syncCaFile"));
    caFile->setPlaceholderText(messages::syncCaFileHint());
    auto* browse = variantButton(messages::chooseFile(), "outlined", box);
    browse->setObjectName(QStringLiteral("browseCaFile"));
    // The field is captured so the picked path goes into it; its textChanged handler then updates
    // m_copy.syncCaFile.
    connect(browse, &QPushButton::clicked, this, [this, caFile] { browseCaFile(caFile); });
    auto* row = new QWidget(box);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(caFile, 1);
    rowLayout->addWidget(browse);
    layout->addWidget(labelled(messages::syncCaFileLabel(), row, box));
    layout->addWidget(noteLabel(messages::syncCaFileNote(), box));
    return box;
}

void SettingsDialog::browseCaFile(QLineEdit* field) {
    std::optional<OpenedBinary> picked;
    try {
        // The file is picked through the controller's gateway, offering pem, crt and cer files.
        picked = m_page.controller().gateway().openBinary(
            {QStringLiteral("pem"), QStringLiteral("crt"), QStringLiteral("cer")}, messages::syncCaFileDialogLabel());
    } catch (const std::exception& e) {
        // A failed pick shows its message in the status line and leaves the field as it was.
        setStatus(userMessage(e), true);
        return;
    }
    // When nothing was picked the field keeps its text.
    if (picked) field->setText(picked->path);
}

QWidget* SettingsDialog::buildAbout() {
    QVBoxLayout* layout;
    QWidget* box = column(this, layout);
    layout->addWidget(noteLabel(messages::aboutNote(), box));
    layout->addWidget(noteLabel(messages::aboutMakerNote(), box));
    return box;
}

bool SettingsDialog::save() {
    // A CA path that yields no PEM certificates stops save before anything is written; an empty
    // path skips the check.
    if (!m_copy.syncCaFile.isEmpty() && readPemCertificates(m_copy.syncCaFile).isEmpty()) {
        setStatus(messages::syncCaFileUnreadable(m_copy.syncCaFile), true);
        return false;
    }
    try {
        // The settings file is written before the key, so when saving the key fails the other
        // settings are already stored.
        SettingsStore(m_dataFolder).save(m_copy);
    } catch (const std::exception& e) {
        setStatus(messages::settingsNotSaved(QString::fromUtf8(e.what())), true);
        return false;
    }
    // A blank or spaces-only key field leaves the stored key as it is.
    if (!m_typedKey.trimmed().isEmpty()) {
        try {
            saveAiKey(m_dataFolder, m_typedKey);
        } catch (const std::exception&) {
            setStatus(messages::aiKeyNotSaved(), true);
            return false;
        }
        m_typedKey.clear();
        // The typed key is cleared from memory and from the field once it is stored.
        if (auto* key = findChild<QLineEdit*>(QStringLiteral("aiKey"))) key->clear();
    }
    // The stored values are updated here so that saving again without changes does not notify the
    // controller again.
    if (m_copy.serverUrl != m_storedServerUrl) {
        m_storedServerUrl = m_copy.serverUrl;
        m_storedCaFile = m_copy.syncCaFile;
        m_page.controller().syncServerChanged();  // made again on next use, trusting the new file too
    } else if (m_copy.syncCaFile != m_storedCaFile) {
        m_storedCaFile = m_copy.syncCaFile;
        m_page.controller().syncTrustChanged();
    }
    // The key status is read again after the save so the AI section can show it.
    m_keyStatus = aiKeyStatus(m_dataFolder);
    // Only the AI section shows the key status, so only that section is rebuilt.
    if (m_section == SettingsSection::ai) showSection();
    setStatus(messages::settingsSaved(), false);
    Q_EMIT saved();
    // true means everything was written; each false return has already set an error status and
    // leaves the dialog open.
    return true;
}

}  // namespace lumo
