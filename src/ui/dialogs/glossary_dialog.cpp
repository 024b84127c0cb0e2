/*
 * Lists the controller's glossary terms with a search filter, an add row, in-place editing and CSV
 * and TBX file commands. refresh is the single redraw: it filters the controller's terms by the
 * search text into m_shown and rebuilds every list row, using editRow for the term whose id equals
 * m_editingId and termRow for the rest. Adds, edits and deletes all go through the controller,
 * whose changed signal, queued, brings the redraw; beginEdit, cancel and a successful commit set
 * or clear m_editingId and queue a refresh themselves. Controller refusals go to the error line,
 * while file-command results and exceptions go to the notice host.
 */
#include "ui/dialogs/glossary_dialog.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/shell/editor_page.h"
#include "ui/shell/notice.h"

#include <QCheckBox>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lumo {

namespace {

// Opening size, capped to the page's size in the constructor.
constexpr int kWidth = 680;
constexpr int kHeight = 600;

QLabel* badge(const QString& text, const char* kind, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The kind goes into the termBadge property, which picks the style sheet rule for that badge.
    label->setProperty("termBadge", QString::fromLatin1(kind));
    return label;
}

QToolButton* iconButton(IconName icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    // Icon-only, so the tooltip also serves as the accessible name.
    button->setIcon(lumoIcon(icon, Tokens::colors().textMuted));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

}  // namespace

std::vector<Term> filterTerms(const std::vector<Term>& terms, const QString& search) {
    // Example: the search "  Tree " becomes "tree" and keeps a term with source "Oak tree" but not
    // one whose source and target lack it. The kept terms are copies in the input order.
    const QString needle = search.trimmed().toLower();
    std::vector<Term> kept;
    for (const Term& term : terms)
        if (needle.isEmpty() || term.sourceTerm.toLower().contains(needle) || term.targetTerm.toLower().contains(needle))
            kept.push_back(term);
    return kept;
}

GlossaryDialog::GlossaryDialog(EditorPage& page) : QDialog(&page), m_page(page) {
    setWindowTitle(messages::glossaryTitle());
    setModal(true);
    resize(qMin(kWidth, page.width()), qMin(kHeight, page.height()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::spaceXl, metrics::spaceL, metrics::spaceXl, metrics::spaceL);
    layout->setSpacing(metrics::spaceM);

    auto* header = new QHBoxLayout;
    header->addWidget(dialogTitleRow(IconName::book, messages::glossaryTitle(), this));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("muted"));
    header->addWidget(m_count);
    header->addStretch();
    // Member-function pointers paired with their captions, so the four file buttons are made and
    // wired in one loop.
    const std::pair<QString, void (GlossaryDialog::*)()> commands[] = {
        {messages::importCsvAction(), &GlossaryDialog::importCsv},
        {messages::exportCsvAction(), &GlossaryDialog::exportCsv},
        {messages::importTbxAction(), &GlossaryDialog::importTbx},
        {messages::exportTbxAction(), &GlossaryDialog::exportTbx}};
    for (const auto& [text, command] : commands) {
        auto* button = variantButton(text, "text", this);
        connect(button, &QPushButton::clicked, this, command);
        header->addWidget(button);
    }
    // The icon button closes by rejecting, like Escape.
    auto* close = iconButton(IconName::close, messages::closeAction(), this);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);

    auto* addRow = new QHBoxLayout;
    m_source = new QLineEdit(this);
    m_source->setPlaceholderText(messages::sourceTermHint());
    m_target = new QLineEdit(this);
    m_target->setPlaceholderText(messages::targetTermHint());
    m_definition = new QLineEdit(this);
    m_definition->setPlaceholderText(messages::definitionHint());
    m_forbidden = new QCheckBox(messages::forbiddenBadge(), this);
    auto* add = variantButton(messages::addAction(), "filled", this);
    // Return in any of the three add fields adds, as the button does; each field's accessible name
    // is its placeholder.
    for (QLineEdit* field : {m_source, m_target, m_definition}) {
        field->setAccessibleName(field->placeholderText());
        connect(field, &QLineEdit::returnPressed, this, &GlossaryDialog::add);
        addRow->addWidget(field, 1);
    }
    addRow->addWidget(m_forbidden);
    addRow->addWidget(add);
    connect(add, &QPushButton::clicked, this, &GlossaryDialog::add);
    layout->addLayout(addRow);

    m_error = errorLine(this);
    layout->addWidget(m_error);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(messages::searchTermsHint());
    m_search->setAccessibleName(messages::searchTermsHint());
    m_search->setClearButtonEnabled(true);
    // Each keystroke refilters through refresh; m_editingId is left as it is.
    connect(m_search, &QLineEdit::textChanged, this, &GlossaryDialog::refresh);
    layout->addWidget(m_search);

    m_list = new QListWidget(this);
    // No selection: rows are interactive widgets with their own buttons.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(m_list, 1);
    m_empty = new QLabel(messages::noTermsYet(), this);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);

    m_notices = new NoticeHost(this);
    // Queued: a change may come from a button of a row that refresh replaces.
    connect(&page.controller(), &EditorController::changed, this, &GlossaryDialog::refresh, Qt::QueuedConnection);
    // First fill; later ones come from the search field, the queued changed signal and the queued
    // refreshes below.
    refresh();
    m_source->setFocus();
}

void GlossaryDialog::refresh() {
    const EditorController& controller = m_page.controller();
    m_count->setText(messages::termCount(controller.glossaryCount()));
    // m_shown holds the filtered copies; commitEdit looks the edited term up here, not in the
    // controller.
    m_shown = filterTerms(controller.glossaryTerms(), m_search->text());
    // clear() deletes the items together with their row widgets, so every button from the previous
    // draw is destroyed; this is why refreshes triggered from a row's button are queued.
    m_list->clear();
    for (const Term& term : m_shown) {
        auto* item = new QListWidgetItem(m_list);
        // Only the row whose id equals m_editingId gets the edit form.
        QWidget* row = term.id == m_editingId ? editRow(term) : termRow(term);
        // The item takes its height from the row widget; without the size hint the list does not
        // size items from their widgets.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    m_list->setVisible(!m_shown.empty());
    m_empty->setVisible(m_shown.empty());
}

QWidget* GlossaryDialog::termRow(const Term& term) {
    // Made without a parent; setItemWidget in refresh hands it to the list.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(metrics::spaceS, metrics::spaceS, metrics::spaceS, metrics::spaceS);
    auto* texts = new QVBoxLayout;
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(term.sourceTerm, row));
    line->addWidget(new QLabel(QStringLiteral("←"), row));
    auto* target = new QLabel(term.targetTerm, row);
    target->setObjectName(QStringLiteral("title"));
    line->addWidget(target);
    if (term.forbidden) line->addWidget(badge(messages::forbiddenBadge(), "forbidden", row));
    line->addStretch();
    texts->addLayout(line);
    // The definition line appears only when the term has one and it is not empty.
    if (term.definition && !term.definition->isEmpty()) texts->addWidget(noteLabel(*term.definition, row));
    layout->addLayout(texts, 1);
    // A term with a projectId gets the project badge; one without gets the global badge.
    layout->addWidget(term.projectId ? badge(messages::projectTermBadge(), "project", row)
                                     : badge(messages::globalTermBadge(), "global", row));
    auto* edit = iconButton(IconName::pencil, messages::editTermTooltip(), row);
    auto* remove = iconButton(IconName::trash, messages::deleteTermTooltip(), row);
    // The id is copied so the lambdas do not refer to the term, which lives in m_shown and is
    // replaced on the next refresh.
    const QString id = term.id;
    connect(edit, &QToolButton::clicked, this, [this, id] { beginEdit(id); });
    // Deleting asks nothing: the term goes at once and the list redraws.
    connect(remove, &QToolButton::clicked, this, [this, id] { m_page.controller().deleteTerm(id); });
    layout->addWidget(edit);
    layout->addWidget(remove);
    return row;
}

// Built the same parentless way as termRow; the fields start from the term's values, a missing
// definition as empty text.
QWidget* GlossaryDialog::editRow(const Term& term) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(metrics::spaceS, metrics::spaceXs, metrics::spaceS, metrics::spaceXs);
    auto* source = new QLineEdit(term.sourceTerm, row);
    auto* target = new QLineEdit(term.targetTerm, row);
    auto* definition = new QLineEdit(term.definition.value_or(QString()), row);
    definition->setPlaceholderText(messages::definitionHint());
    source->setObjectName(QStringLiteral("editSource"));
    target->setObjectName(QStringLiteral("editTarget"));
    definition->setObjectName(QStringLiteral("editDefinition"));
    for (QLineEdit* field : {source, target, definition}) {
        field->setProperty("dense", true);
        layout->addWidget(field, 1);
    }
    auto* forbidden = new QCheckBox(messages::forbiddenBadge(), row);
    forbidden->setChecked(term.forbidden);
    auto* save = variantButton(messages::saveAction(), "filled", row);
    auto* cancel = iconButton(IconName::close, messages::cancel(), row);
    layout->addWidget(forbidden);
    layout->addWidget(save);
    layout->addWidget(cancel);
    // The commit reads the fields at click time through raw pointers to them, valid while this row
    // exists; the row is only replaced by a queued refresh after the click.
    const auto commit = [this, source, target, definition, forbidden] {
        commitEdit(source->text(), target->text(), definition->text(), forbidden->isChecked());
    };
    connect(save, &QPushButton::clicked, this, commit);
    // Return in any of the row's fields commits, like Save.
    for (QLineEdit* field : {source, target, definition}) connect(field, &QLineEdit::returnPressed, this, commit);
    // Cancel drops the edit without asking the controller; the refresh is queued because it
    // deletes this very button.
    connect(cancel, &QToolButton::clicked, this, [this] {
        m_editingId.clear();
        QMetaObject::invokeMethod(this, &GlossaryDialog::refresh, Qt::QueuedConnection);
    });
    // Queued so the focus lands after the row has been set into the list.
    QMetaObject::invokeMethod(source, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    return row;
}

void GlossaryDialog::beginEdit(const QString& termId) {
    // One id at a time: starting an edit on another row drops the open edit without saving it.
    m_editingId = termId;
    // The row whose button asked is replaced once its click is over.
    QMetaObject::invokeMethod(this, &GlossaryDialog::refresh, Qt::QueuedConnection);
}

void GlossaryDialog::commitEdit(const QString& source, const QString& target, const QString& definition,
                                bool forbidden) {
    // Finds the edited term among the shown copies; if a search or a controller change has left it
    // out, nothing is saved and no error shows.
    const auto term = std::find_if(m_shown.begin(), m_shown.end(), [&](const Term& t) { return t.id == m_editingId; });
    if (term == m_shown.end()) return;
    const Term original = *term;
    // A returned string is the controller's refusal; an empty optional means the edit was stored.
    const std::optional<QString> refusal = m_page.controller().editTerm(original, source, target, definition, forbidden);
    showError(m_error, refusal);
    if (refusal) return;
    // Edit mode ends only on success, so a refused edit keeps the form with the typed values.
    m_editingId.clear();
    QMetaObject::invokeMethod(this, &GlossaryDialog::refresh, Qt::QueuedConnection);
}

void GlossaryDialog::add() {
    // The definition is passed first, then source, target, the forbidden flag and false. On
    // refusal the fields keep what was typed.
    const std::optional<QString> refusal = m_page.controller().addTerm(
        m_definition->text(), m_source->text(), m_target->text(), m_forbidden->isChecked(), false);
    showError(m_error, refusal);
    if (refusal) return;
    // After a successful add the fields reset and focus returns to the source field for the next
    // term.
    m_source->clear();
    m_target->clear();
    m_definition->clear();
    m_forbidden->setChecked(false);
    m_source->setFocus();
}

void GlossaryDialog::runFileCommand(const std::function<std::optional<QString>()>& command) {
    try {
        // The command returns the notice text, or nothing when it produced no result and there is
        // nothing to report. Only std::exception is caught; it becomes a notice through
        // userMessage.
        if (const std::optional<QString> notice = command()) m_notices->show(*notice);
    } catch (const std::exception& e) {
        m_notices->show(userMessage(e));
    }
}

void GlossaryDialog::importCsv() {
    runFileCommand([this]() -> std::optional<QString> {
        // An import with no result shows no notice; otherwise the notice counts imported and
        // skipped rows.
        const auto result = m_page.controller().importGlossaryCsv();
        if (!result) return std::nullopt;
        return messages::csvImported(result->imported, result->skipped);
    });
}

void GlossaryDialog::exportCsv() {
    runFileCommand([this]() -> std::optional<QString> {
        if (!m_page.controller().exportGlossaryCsv()) return std::nullopt;
        return messages::csvSaved();
    });
}

void GlossaryDialog::importTbx() {
    runFileCommand([this]() -> std::optional<QString> {
        const auto result = m_page.controller().importGlossaryTbx();
        if (!result) return std::nullopt;
        // The TBX notice counts the returned entries, widened to qint64, with the skipped count.
        return messages::tbxImported(qint64(result->entries.size()), result->skipped);
    });
}

void GlossaryDialog::exportTbx() {
    runFileCommand([this]() -> std::optional<QString> {
        if (!m_page.controller().exportGlossaryTbx()) return std::nullopt;
        return messages::tbxSaved();
    });
}

}  // namespace lumo
