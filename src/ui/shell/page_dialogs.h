#pragma once
// The editor page's own questions: the leave guard (export first?), the
// confirmation before deleting a project, and the OCR offer after a PDF
// without a text layer. Each is built here and answered by the page; the
// screenshot mode shows them through the dialog launcher.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QMessageBox;

namespace lumo {

enum class LeaveChoice { save, discard, cancel };

// Titled after what saving writes (XLIFF, DOCX, …); buttons cancel, continue
// without export, export.
QMessageBox* createLeaveGuard(QWidget* parent, const QString& format);
// Closing the box with Escape or its window button counts as cancel.
LeaveChoice leaveChoiceOf(const QMessageBox& box);

QMessageBox* createDeleteConfirmation(QWidget* parent, const QString& projectName);
bool deleteConfirmed(const QMessageBox& box);

// The language the offer starts with: the settings' language when offered;
// otherwise "eng" when offered or when nothing is; otherwise the first.
QString preselectedOcrLanguage(const QStringList& offered, const QString& preferred);

class OcrOfferDialog : public QDialog {
    Q_OBJECT
public:
    // Accepted means: recognise with language().
    OcrOfferDialog(const QString& fileName, bool available, const QStringList& languages,
                   const QString& preferredLanguage, QWidget* parent = nullptr);
    QString language() const { return m_language; }
    QComboBox* languageBox() const { return m_languages; }

private:
    QString m_language;
    QComboBox* m_languages = nullptr;
};

}  // namespace lumo
