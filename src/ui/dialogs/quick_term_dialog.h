#pragma once
// Adds one term, usually a name picked in the source text. With
// "do not translate" on (the default) the target follows the source as it is
// typed and the saved target is the source, whatever the target field held.
// The term is the open project's unless "every project" is ticked; with no
// project open it is global either way.

#include <QCoroTask>
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumo {

class EditorPage;
class Spinner;

class QuickTermDialog : public QDialog {
    Q_OBJECT
public:
    QuickTermDialog(EditorPage& page, const QString& text);

    QLineEdit* sourceField() const { return m_source; }
    QLineEdit* targetField() const { return m_target; }
    QCheckBox* keepSourceBox() const { return m_keepSource; }
    QCheckBox* everyProjectBox() const { return m_everyProject; }
    QLineEdit* definitionField() const { return m_definition; }
    QLabel* errorText() const { return m_error; }
    QLabel* targetHelp() const { return m_targetHelp; }
    // The source of the term saved (trimmed), once accepted.
    QString savedSource() const { return m_savedSource; }

    // Adds the term; accepts on success, else shows the controller's message.
    void save();

private:
    void keepSourceChanged(bool on);

    EditorPage& m_page;
    QLineEdit* m_source;
    QLineEdit* m_target;
    QCheckBox* m_keepSource;
    QLabel* m_targetHelp;
    QCheckBox* m_everyProject;
    QLineEdit* m_definition;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_add;
    Spinner* m_spinner;
    QString m_savedSource;
};

// Opens the quick-term dialog over the page for `text` without a nested
// event loop; after a term was added, the page's notice says so. True when
// a term was added.
QCoro::Task<bool> addQuickTerm(EditorPage& page, QString text);

}  // namespace lumo
