/*
 * Walks through three pages (basics, resources, template) held in a stacked widget whose current
 * index is the step. setStep rebuilds the step bar and button captions on each move, and next
 * checks the basics before leaving the first page. Picked files are kept in optional slots that
 * refreshPicked shows. create is a coroutine: it makes or reuses a pending empty project through
 * ensurePendingProject, awaits the source import, then importResources for the memory and glossary
 * files, and accepts. m_busy blocks navigation, picking and closing during an operation, and
 * QPointer guards notice the dialog or page being destroyed during an await.
 */
#include "ui/dialogs/new_project_wizard.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/shell/dialog_launcher.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/shell/editor_page.h"
#include "ui/shell/notice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lumo {

namespace {

constexpr int kMaxWidth = 600;
constexpr int kPageHeight = 300;
constexpr int kStepCircle = 24;

// .tbx or .xml in any letter case count as TBX; importResources reads every other glossary file as
// CSV.
bool isTbxName(const QString& name) {
    return name.endsWith(u".tbx", Qt::CaseInsensitive) || name.endsWith(u".xml", Qt::CaseInsensitive);
}

// Items show the language name and carry the code as data, which is what the basics check and
// project creation read.
QComboBox* languageBox(const QString& selected, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const QString& code : wizardLanguages()) box->addItem(messages::languageName(code), code);
    // Selects the position of the given code in wizardLanguages.
    box->setCurrentIndex(int(wizardLanguages().indexOf(selected)));
    return box;
}

QFrame* tileFrame(QWidget* parent) {
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("tile"));
    return tile;
}

}  // namespace

QString projectNameFromFile(const QString& fileName) {
    // Strips one known document extension at the end, in any case: "Manual.DOCX" gives "Manual",
    // "a.b.txt" gives "a.b", and "notes.csv" stays whole. The static regex is compiled once.
    static const QRegularExpression extension(QStringLiteral("\\.(xlf|xliff|docx|pptx|xlsx|pdf|txt|md)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString name = fileName;
    return name.remove(extension);
}

std::optional<QString> basicsRefusal(const QString& name, const QString& sourceLanguage,
                                     const QString& targetLanguage) {
    // The name is checked first, so a blank name with equal languages reports only the name.
    if (name.trimmed().isEmpty()) return messages::projectNameRequired();
    if (sourceLanguage == targetLanguage) return messages::languagesMustDiffer();
    return std::nullopt;
}

const QStringList& wizardLanguages() {
    // The order of the language choices; languageBox selects by index into this list.
    static const QStringList codes{QStringLiteral("en"), QStringLiteral("fa"), QStringLiteral("de"),
                                   QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("it"),
                                   QStringLiteral("ar"), QStringLiteral("tr"), QStringLiteral("ru")};
    return codes;
}

NewProjectWizard::NewProjectWizard(EditorPage& page, int step) : QDialog(&page), m_page(page) {
    setWindowTitle(messages::wizardTitle());
    setModal(true);
    setMaximumWidth(kMaxWidth);
    // Minimum width is the page width minus both margins, kept between 320 and 600: 452 stays 452,
    // 250 becomes 320, 900 becomes 600.
    setMinimumWidth(qMin(kMaxWidth, qMax(320, page.width() - 2 * metrics::spaceXl)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::spaceXl, metrics::spaceXl, metrics::spaceXl, metrics::spaceL);
    layout->setSpacing(metrics::spaceL);
    layout->addWidget(dialogTitleRow(IconName::addFile, messages::wizardTitle(), this));

    m_stepBar = new QWidget(this);
    // The layout belongs to m_stepBar; setStep reaches it again through m_stepBar->layout().
    new QHBoxLayout(m_stepBar);
    m_stepBar->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stepBar);

    m_pages = new QStackedWidget(this);
    m_pages->setFixedHeight(kPageHeight);
    // Insertion order fixes the step numbers: 0 basics, 1 resources, 2 template.
    m_pages->addWidget(buildBasics());
    m_pages->addWidget(buildResources());
    m_pages->addWidget(buildTemplate());
    layout->addWidget(m_pages);
    // Every picked-file line says something from the start: a name, or that none was chosen.
    refreshPicked();

    m_error = errorLine(this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    m_back = variantButton(messages::cancel(), "text", this);
    m_forward = variantButton(messages::nextStep(), "filled", this);
    buttons->addWidget(m_back);
    buttons->addStretch();
    buttons->addWidget(m_forward);
    layout->addLayout(buttons);
    // Back cancels on the first step and goes back otherwise; reject refuses while busy.
    connect(m_back, &QPushButton::clicked, this, [this] { this->step() == 0 ? reject() : previous(); });
    // Forward advances up to the template page and creates the project there.
    connect(m_forward, &QPushButton::clicked, this, [this] {
        if (this->step() < 2)
            next();
        else
            create();
    });

    // The starting step is clamped, so 5 opens the template page. This comes after the buttons
    // exist because setStep sets their captions.
    setStep(qBound(0, step, 2));
    m_name->setFocus();
}

// Basics page: project name, source and target language (en and fa preselected) and the source
// file tile.
QWidget* NewProjectWizard::buildBasics() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::spaceM);
    m_name = new QLineEdit(page);
    layout->addWidget(labelled(messages::projectNameLabel(), m_name, page));
    auto* languages = new QHBoxLayout;
    m_source = languageBox(QStringLiteral("en"), page);
    m_target = languageBox(QStringLiteral("fa"), page);
    languages->addWidget(labelled(messages::sourceLanguageLabel(), m_source, page));
    languages->addWidget(labelled(messages::targetLanguageLabel(), m_target, page));
    layout->addLayout(languages);

    auto* fileRow = tileFrame(page);
    auto* row = new QHBoxLayout(fileRow);
    m_sourcePicked = new QLabel(fileRow);
    m_sourcePicked->setWordWrap(true);
    m_addSource = variantButton(messages::addFile(), "outlined", fileRow);
    row->addWidget(m_sourcePicked, 1);
    row->addWidget(m_addSource);
    connect(m_addSource, &QPushButton::clicked, this, &NewProjectWizard::pickSource);
    layout->addWidget(fileRow);
    layout->addStretch();
    refreshPicked();
    return page;
}

// picked is a reference to a member pointer, so the new label is stored in that wizard field for
// refreshPicked; pick is the member the Add button calls.
QWidget* NewProjectWizard::resourceTile(const QString& title, QLabel*& picked, void (NewProjectWizard::*pick)()) {
    // Created under the dialog; adding it to the page's layout reparents it.
    auto* tile = tileFrame(this);
    auto* layout = new QHBoxLayout(tile);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(title, tile);
    heading->setObjectName(QStringLiteral("title"));
    picked = new QLabel(tile);
    texts->addWidget(heading);
    texts->addWidget(picked);
    layout->addLayout(texts, 1);
    auto* add = variantButton(messages::addAction(), "outlined", tile);
    connect(add, &QPushButton::clicked, this, pick);
    layout->addWidget(add);
    return tile;
}

QWidget* NewProjectWizard::buildResources() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::spaceM);
    layout->addWidget(resourceTile(messages::memoryResource(), m_memoryPicked, &NewProjectWizard::pickMemory));
    layout->addWidget(resourceTile(messages::glossaryResource(), m_glossaryPicked, &NewProjectWizard::pickGlossary));
    layout->addWidget(noteLabel(messages::localDataNote(), page));
    layout->addStretch();
    return page;
}

QWidget* NewProjectWizard::buildTemplate() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::spaceM);
    auto* heading = new QLabel(messages::templateHeading(), page);
    heading->setObjectName(QStringLiteral("title"));
    layout->addWidget(heading);
    // Each call adds its frame to the page layout itself. chosen sets the selected property for
    // the style sheet and chooses the mark and its style.
    const auto tile = [&](const QString& title, const QString& note, bool chosen) {
        QFrame* frame = tileFrame(page);
        frame->setProperty("selected", chosen);
        auto* row = new QHBoxLayout(frame);
        auto* mark = new QLabel(chosen ? QStringLiteral("◉") : QStringLiteral("○"), frame);
        mark->setObjectName(chosen ? QStringLiteral("accent") : QStringLiteral("muted"));
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(title, frame);
        name->setObjectName(QStringLiteral("title"));
        texts->addWidget(name);
        texts->addWidget(noteLabel(note, frame));
        row->addWidget(mark);
        row->addLayout(texts, 1);
        layout->addWidget(frame);
    };
    // The professional standard is the one template there is; the quick one
    // is shown for what it will be and changes nothing.
    tile(messages::templateStandard(), messages::templateStandardNote(), true);
    tile(messages::templateQuick(), messages::templateQuickNote(), false);
    layout->addStretch();
    return page;
}

// The step is simply the stacked widget's current page.
int NewProjectWizard::step() const { return m_pages->currentIndex(); }

void NewProjectWizard::setStep(int step) {
    // The bar is rebuilt from scratch on every step change, its old widgets deleted.
    m_pages->setCurrentIndex(step);
    auto* bar = static_cast<QHBoxLayout*>(m_stepBar->layout());
    while (QLayoutItem* item = bar->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString names[] = {messages::wizardStepBasics(), messages::wizardStepResources(),
                             messages::wizardStepTemplate()};
    for (int i = 0; i < 3; ++i) {
        // Steps before the current one show a check and the stepDone name, the current one
        // stepCurrent, later ones stepLater; at step 1 the circles read check, 2, 3, with the
        // digits from persianDigits.
        auto* circle = new QLabel(i < step ? QStringLiteral("✓") : messages::persianDigits(i + 1), m_stepBar);
        circle->setObjectName(i < step    ? QStringLiteral("stepDone")
                              : i == step ? QStringLiteral("stepCurrent")
                                          : QStringLiteral("stepLater"));
        circle->setFixedSize(kStepCircle, kStepCircle);
        circle->setAlignment(Qt::AlignCenter);
        auto* label = new QLabel(names[i], m_stepBar);
        label->setObjectName(i == step ? QStringLiteral("title") : QStringLiteral("muted"));
        bar->addWidget(circle);
        bar->addWidget(label);
        // A stretching divider goes between circles only, two for three steps.
        if (i < 2) {
            auto* line = new QFrame(m_stepBar);
            line->setProperty("divider", true);
            bar->addWidget(line, 1);
        }
    }
    // Captions follow the step: Cancel on the first page, Create on the last.
    m_back->setText(step == 0 ? messages::cancel() : messages::previousStep());
    m_forward->setText(step == 2 ? messages::createProject() : messages::nextStep());
}

void NewProjectWizard::next() {
    if (m_busy) return;
    // Only leaving the basics page is checked; a refusal shows on the error line and the step
    // stays.
    if (step() == 0) {
        const auto refusal =
            basicsRefusal(m_name->text(), m_source->currentData().toString(), m_target->currentData().toString());
        showError(refusal);
        if (refusal) return;
    }
    // Any successful move clears an earlier error.
    showError(std::nullopt);
    if (step() < 2) setStep(step() + 1);
}

void NewProjectWizard::previous() {
    if (m_busy || step() == 0) return;
    showError(std::nullopt);
    setStep(step() - 1);
}

void NewProjectWizard::pickSource() {
    if (m_busy) return;
    // Busy while the controller's picker runs, so the navigation and add-source buttons are
    // disabled; an exception shows on the error line and keeps the previous file.
    setBusy(true);
    std::optional<OpenedBinary> file;
    try {
        file = m_page.controller().pickSourceFile();
    } catch (const std::exception& e) {
        showError(userMessage(e));
    }
    setBusy(false);
    if (!file) return;
    m_sourceFile = std::move(file);
    // The name is filled from the file only while the name field is blank, so a typed name is
    // kept.
    if (m_name->text().trimmed().isEmpty()) m_name->setText(projectNameFromFile(m_sourceFile->name));
    refreshPicked();
}

void NewProjectWizard::pickInto(std::optional<OpenedBinary>& slot,
                                std::optional<OpenedBinary> (EditorController::*pick)()) {
    if (m_busy) return;
    try {
        if (auto file = (m_page.controller().*pick)()) slot = std::move(file);
    } catch (const std::exception& e) {
        showError(userMessage(e));
    }
    refreshPicked();
}

void NewProjectWizard::pickMemory() { pickInto(m_memoryFile, &EditorController::pickTmFile); }

void NewProjectWizard::pickGlossary() { pickInto(m_glossaryFile, &EditorController::pickGlossaryFile); }

void NewProjectWizard::refreshPicked() {
    // The null check lets this run before the labels of a page have been made.
    const auto show = [](QLabel* label, const std::optional<OpenedBinary>& file, const QString& none) {
        if (!label) return;
        label->setText(file ? file->name : none);
        label->setObjectName(file ? QStringLiteral("accent") : QStringLiteral("note"));
        label->setStyleSheet(QString());  // takes the new name's rule
    };
    show(m_sourcePicked, m_sourceFile, messages::importHint());
    show(m_memoryPicked, m_memoryFile, messages::noResourceChosen());
    show(m_glossaryPicked, m_glossaryFile, messages::noResourceChosen());
}

// Only the back, forward and add-source buttons are disabled; the resource Add buttons stay
// enabled but their slot returns while busy.
void NewProjectWizard::setBusy(bool busy) {
    m_busy = busy;
    m_back->setEnabled(!busy);
    m_forward->setEnabled(!busy);
    m_addSource->setEnabled(!busy);
}

void NewProjectWizard::showError(const std::optional<QString>& text) { lumo::showError(m_error, text); }

// Returns true when a pending project with the current basics exists: the one an earlier attempt
// of this wizard made, still open, pending and with the same name and languages, or a new one
// created now.
bool NewProjectWizard::ensurePendingProject() {
    EditorController& controller = m_page.controller();
    const QString name = m_name->text().trimmed();
    const QString source = m_source->currentData().toString();
    const QString target = m_target->currentData().toString();
    const auto& open = controller.project();
    if (m_madeProjectId && open && open->id == *m_madeProjectId && controller.isPending()) {
        if (open->name == name && open->sourceLang == source && open->targetLang.value_or(QString()) == target)
            return true;
        // The basics changed since the failed attempt: the old pending
        // project goes, so the wizard still leaves one project behind.
        controller.deleteProject(*m_madeProjectId);
    }
    // The recorded id is cleared before creating, so a failed creation leaves no id behind.
    m_madeProjectId.reset();
    controller.createEmptyProject(name, source, target);
    // Failure is a controller error or no open project afterwards; create then reports the
    // controller's error.
    if (controller.error() || !controller.project()) return false;
    m_madeProjectId = controller.project()->id;
    return true;
}

QCoro::Task<bool> NewProjectWizard::create() {
    if (m_busy) co_return false;
    // The dialog may be destroyed while awaiting; after each await, if it is gone nothing of this
    // is touched.
    QPointer<NewProjectWizard> self(this);
    EditorController& controller = m_page.controller();
    setBusy(true);
    showError(std::nullopt);
    // With no source file, or when the pending project could not be made, the import is skipped
    // and the error check below decides.
    if (ensurePendingProject() && m_sourceFile) {
        auto import = controller.importPickedSource(*m_sourceFile);
        co_await std::move(import);
        if (!self) co_return false;
    }
    // With OCR bytes pending, a controller error does not count as failure: it is cleared and the
    // wizard still finishes, and runNewProjectWizard offers OCR afterwards.
    const bool scanWaits = !controller.pendingOcrBytes().isEmpty();
    if (controller.error() && !scanWaits) {
        // Busy is lifted on failure so the user can change the basics and try again; the next
        // attempt reuses or replaces the pending project.
        setBusy(false);
        showError(controller.error());
        co_return false;
    }
    if (scanWaits) controller.clearError();  // the OCR offer follows the wizard
    co_await importResources();
    if (!self) co_return false;
    setBusy(false);
    accept();
    co_return true;
}

QCoro::Task<> NewProjectWizard::importResources() {
    EditorController& controller = m_page.controller();
    // The page is guarded rather than the dialog, since notices go to the page and the imports run
    // on the page's controller.
    QPointer<EditorPage> page(&m_page);
    // The picked files are copied before the first await, so the imports read these copies.
    const std::optional<OpenedBinary> memory = m_memoryFile;
    const std::optional<OpenedBinary> glossary = m_glossaryFile;
    if (memory) {
        try {
            // The memory import is awaited; a failure becomes a notice and does not stop the
            // glossary import or the wizard's acceptance.
            co_await controller.importTmxFrom(*memory);
        } catch (const std::exception& e) {
            if (page) page->notices().show(messages::memoryImportFailed(QString::fromUtf8(e.what())));
        }
        // Stops here if the page went away during the memory import.
        if (!page) co_return;
    }
    if (glossary) {
        try {
            // The glossary import runs synchronously, its format chosen by file name.
            if (isTbxName(glossary->name))
                controller.importGlossaryFromTbx(*glossary);
            else
                controller.importGlossaryFromCsv(*glossary);
        } catch (const std::exception& e) {
            page->notices().show(messages::glossaryImportFailed(QString::fromUtf8(e.what())));
        }
    }
}

void NewProjectWizard::reject() {
    // While busy, rejecting does nothing, so Escape and Cancel cannot close the wizard in the
    // middle of a pick or create.
    if (m_busy) return;
    QDialog::reject();
}

void NewProjectWizard::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press the forward button, so they advance or create on the last page
    // instead of QDialog's default-button handling; while busy the button is disabled and the
    // click does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_forward->click();
        return;
    }
    // Every other key goes to QDialog, including Escape, which ends in reject.
    QDialog::keyPressEvent(event);
}

QCoro::Task<> runNewProjectWizard(EditorPage& page) {
    // The page may be destroyed while the wizard runs, so it is guarded before the await.
    QPointer<EditorPage> self(&page);
    const std::optional<int> result = co_await page.dialogs().run(QStringLiteral("wizard"));
    if (!self || result != QDialog::Accepted) co_return;
    // Only an accepted wizard with OCR bytes still pending leads to the OCR offer.
    if (!page.controller().pendingOcrBytes().isEmpty()) co_await page.offerOcr();
}

}  // namespace lumo
