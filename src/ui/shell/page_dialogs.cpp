/*
 * Builds the message boxes and the OCR dialog the editor page asks with. Each added button carries
 * an integer choice in a dynamic property, so the answer is read back from the clicked button
 * rather than from standard button codes. A box closed without one of these buttons falls back to
 * a given default. The OCR offer keeps its language in a field that the combo box updates, so
 * language() can still be read after exec() returns.
 */
#include "ui/shell/page_dialogs.h"

#include "ui/widgets/widget_state.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumo {

namespace {

const char* kChoice = "lumoChoice";

QPushButton* addButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role, int choice,
                       const QString& variant) {
    QPushButton* button = box->addButton(text, role);
    button->setProperty(kChoice, choice);
    // The style sheet is picked by "variant"; repolish applies it again after the box has styled
    // the button.
    button->setProperty("variant", variant);
    // The box styled the button as it took it: styled again for its variant.
    repolish(button);
    return button;
}

int choiceOf(const QMessageBox& box, int fallback) {
    const QAbstractButton* clicked = box.clickedButton();
    // The fallback applies when no button was clicked, or when the clicked button carries no
    // choice.
    if (!clicked || !clicked->property(kChoice).isValid()) return fallback;
    return clicked->property(kChoice).toInt();
}

}  // namespace

QMessageBox* createLeaveGuard(QWidget* parent, const QString& format) {
    auto* box = new QMessageBox(QMessageBox::Warning, messages::leaveGuardTitle(format),
                                messages::leaveGuardText(format), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("leaveGuard"));
    QPushButton* cancel =
        addButton(box, messages::cancel(), QMessageBox::RejectRole, int(LeaveChoice::cancel), QStringLiteral("text"));
    addButton(box, messages::continueWithoutExport(), QMessageBox::DestructiveRole, int(LeaveChoice::discard),
              QStringLiteral("outlined"));
    QPushButton* save =
        addButton(box, messages::exportNow(), QMessageBox::AcceptRole, int(LeaveChoice::save), QStringLiteral("filled"));
    // Escape clicks cancel and Enter clicks export.
    box->setEscapeButton(cancel);
    box->setDefaultButton(save);
    return box;
}

LeaveChoice leaveChoiceOf(const QMessageBox& box) {
    return LeaveChoice(choiceOf(box, int(LeaveChoice::cancel)));
}

QMessageBox* createDeleteConfirmation(QWidget* parent, const QString& projectName) {
    auto* box = new QMessageBox(QMessageBox::Question, messages::deleteProjectTitle(),
                                messages::deleteProjectText(projectName), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("deleteProject"));
    QPushButton* cancel = addButton(box, messages::cancel(), QMessageBox::RejectRole, 0, QStringLiteral("text"));
    addButton(box, messages::deleteAction(), QMessageBox::AcceptRole, 1, QStringLiteral("danger"));
    box->setEscapeButton(cancel);
    // Enter cancels here too, so a stray key press never deletes.
    box->setDefaultButton(cancel);
    return box;
}

// Only the button tagged 1 confirms; any other ending counts as 0.
bool deleteConfirmed(const QMessageBox& box) { return choiceOf(box, 0) == 1; }

QString preselectedOcrLanguage(const QStringList& offered, const QString& preferred) {
    // Offered {"deu","fra"} with no preference gives "deu"; an empty list gives "eng".
    if (!preferred.isEmpty() && offered.contains(preferred)) return preferred;
    const QString english = QStringLiteral("eng");
    if (offered.isEmpty() || offered.contains(english)) return english;
    return offered.first();
}

OcrOfferDialog::OcrOfferDialog(const QString& fileName, bool available, const QStringList& languages,
                               const QString& preferredLanguage, QWidget* parent)
    : QDialog(parent), m_language(preselectedOcrLanguage(languages, preferredLanguage)) {
    setObjectName(QStringLiteral("ocrOffer"));
    setWindowTitle(messages::scannedPdfTitle());
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(metrics::spaceXl, metrics::spaceXl, metrics::spaceXl, metrics::spaceL);
    column->setSpacing(metrics::spaceL);
    auto* title = new QLabel(messages::scannedPdfTitle(), this);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    const QString name = fileName.isEmpty() ? QStringLiteral("PDF") : fileName;
    auto* text = new QLabel(available ? messages::scannedPdfAsk(name) : messages::scannedPdfNoEngine(name), this);
    text->setWordWrap(true);
    text->setMinimumWidth(380);
    column->addWidget(text);
    // With a single language, no combo box appears; m_language already holds that language.
    if (available && languages.size() > 1) {
        auto* form = new QFormLayout;
        m_languages = new QComboBox(this);
        for (const QString& code : languages) m_languages->addItem(messages::ocrLanguageName(code), code);
        m_languages->setCurrentIndex(qMax(0, languages.indexOf(m_language)));
        connect(m_languages, &QComboBox::currentIndexChanged, this,
                [this] { m_language = m_languages->currentData().toString(); });
        form->addRow(messages::ocrLanguageLabel(), m_languages);
        column->addLayout(form);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(messages::closeAction(), QDialogButtonBox::RejectRole);
    close->setProperty("variant", QStringLiteral("text"));
    // Without an engine, only Close remains, so the offer can only be rejected, and the page then
    // declines the OCR.
    if (available) {
        QPushButton* run = buttons->addButton(messages::runOcrAction(), QDialogButtonBox::AcceptRole);
        run->setProperty("variant", QStringLiteral("filled"));
        run->setDefault(true);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

}  // namespace lumo
