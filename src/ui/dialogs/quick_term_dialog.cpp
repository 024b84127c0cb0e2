/*
 * Shows a modal dialog for adding one glossary term, with both fields filled from the trimmed
 * `text`. While "do not translate" is ticked, the target field is locked and mirrors the source.
 * save sends the term to the page's controller, keeps the dialog open with the refusal when there
 * is one, and accepts otherwise. addQuickTerm shows the dialog without blocking, then reads the
 * result and the saved source before the dialog is deleted.
 */
#include "ui/dialogs/quick_term_dialog.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/shell/dialog_launcher.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/shell/editor_page.h"
#include "ui/shell/notice.h"
#include "ui/widgets/spinner.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumo {

namespace {
constexpr int kMaxWidth = 480;
constexpr int kSpinnerSize = 16;
}  // namespace

QuickTermDialog::QuickTermDialog(EditorPage& page, const QString& text) : QDialog(&page), m_page(page) {
    setWindowTitle(messages::quickTermTitle());
    setModal(true);
    // The width is 480 or the page's width, whichever is smaller: a 400-wide page gives a 400-wide
    // dialog.
    setFixedWidth(qMin(kMaxWidth, page.width()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::spaceXl, metrics::spaceL, metrics::spaceXl, metrics::spaceL);
    layout->setSpacing(metrics::spaceM);
    layout->addWidget(dialogTitleRow(IconName::book, messages::quickTermTitle(), this));
    layout->addWidget(noteLabel(messages::quickTermExplanation(), this));

    m_source = new QLineEdit(text.trimmed(), this);
    layout->addWidget(labelled(messages::quickTermSourceLabel(), m_source, this));
    m_keepSource = new QCheckBox(messages::doNotTranslate(), this);
    m_keepSource->setChecked(true);
    layout->addWidget(m_keepSource);
    layout->addWidget(noteLabel(messages::doNotTranslateNote(), this));
    // The target starts with the same trimmed text, so it already matches the source before
    // keepSourceChanged runs.
    m_target = new QLineEdit(text.trimmed(), this);
    layout->addWidget(labelled(messages::quickTermTargetLabel(), m_target, this));
    m_targetHelp = noteLabel(QString(), this);
    layout->addWidget(m_targetHelp);

    m_everyProject = new QCheckBox(messages::everyProject(), this);
    layout->addWidget(m_everyProject);
    // The note follows the same rule save uses: with no open project the term is global whether or
    // not the box is ticked.
    layout->addWidget(noteLabel(page.controller().project() ? messages::everyProjectDefault()
                                                            : messages::everyProjectWithoutProject(),
                                this));
    m_definition = new QLineEdit(this);
    m_definition->setPlaceholderText(messages::definitionExample());
    layout->addWidget(labelled(messages::definitionHint(), m_definition, this));
    m_error = errorLine(this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    m_cancel = variantButton(messages::cancel(), "text", this);
    m_add = variantButton(messages::addAction(), "filled", this);
    m_add->setDefault(true);
    m_spinner = new Spinner(kSpinnerSize, m_add);
    m_spinner->hide();
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &QuickTermDialog::save);
    // Only while keep-source is ticked does typing in the source overwrite the target; once
    // unticked the target keeps its own text.
    connect(m_source, &QLineEdit::textChanged, this, [this](const QString& source) {
        if (m_keepSource->isChecked()) m_target->setText(source);
    });
    connect(m_keepSource, &QCheckBox::toggled, this, &QuickTermDialog::keepSourceChanged);
    // setChecked(true) ran before the toggled connection existed, so no signal reached
    // keepSourceChanged; this call disables the target and sets its help text at the start.
    keepSourceChanged(true);
    m_source->setFocus();
}

void QuickTermDialog::keepSourceChanged(bool on) {
    // Turning it on copies the source; turning it off keeps the target as it is.
    if (on) m_target->setText(m_source->text());
    m_target->setEnabled(!on);
    m_targetHelp->setText(on ? messages::targetIsSource() : messages::targetUsedExactly());
}

void QuickTermDialog::save() {
    const QString source = m_source->text().trimmed();
    // With keep-source ticked the target field's text is ignored and the saved target is exactly
    // the trimmed source.
    const QString target = m_keepSource->isChecked() ? source : m_target->text().trimmed();
    // The store answers at once; the spinner shows while the buttons wait.
    m_cancel->setEnabled(false);
    m_add->setEnabled(false);
    const QString caption = m_add->text();
    m_add->setText(QString());
    m_spinner->move((m_add->width() - kSpinnerSize) / 2, (m_add->height() - kSpinnerSize) / 2);
    m_spinner->show();
    // A term goes to every project when the box is ticked or when no project is open.
    const bool global = m_everyProject->isChecked() || !m_page.controller().project();
    const std::optional<QString> refusal =
        m_page.controller().addTerm(m_definition->text(), source, target, false, global);
    m_spinner->hide();
    m_add->setText(caption);
    m_cancel->setEnabled(true);
    m_add->setEnabled(true);
    showError(m_error, refusal);
    if (refusal) return;
    // The source is recorded only after a successful add, because addQuickTerm reads it for the
    // notice.
    m_savedSource = source;
    accept();
}

QCoro::Task<bool> addQuickTerm(EditorPage& page, QString text) {
    // The page may be destroyed while the dialog is open; this pointer lets the coroutine stop
    // without touching it.
    QPointer<EditorPage> self(&page);
    auto* dialog = new QuickTermDialog(page, text);
    QPointer<QuickTermDialog> guard(dialog);
    const int result = co_await showUntilFinished(dialog);
    if (!self) co_return false;
    // A term counts as added only if the dialog was accepted and still exists, since savedSource
    // is read from it.
    const bool added = result == QDialog::Accepted && guard;
    if (added) page.notices().show(messages::termAdded(guard->savedSource()));
    // Deleted only after savedSource has been read; deleteLater waits until control returns to the
    // event loop.
    if (guard) guard->deleteLater();
    co_return added;
}

}  // namespace lumo
