#pragma once
// The glossary: the loaded terms of the open project (and the global ones),
// a live search over source and target in any letter case, adding, editing
// a term in place, deleting, and the CSV and TBX imports and exports with
// their notices. It redraws whenever the controller changes.

#include "terminology/term.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace lumo {

class EditorPage;
class NoticeHost;

// The terms whose source or target, lower-cased, contains the search text
// (trimmed and lower-cased); all of them for an empty search; in their order.
std::vector<Term> filterTerms(const std::vector<Term>& terms, const QString& search);

class GlossaryDialog : public QDialog {
    Q_OBJECT
public:
    explicit GlossaryDialog(EditorPage& page);

    QLineEdit* sourceField() const { return m_source; }
    QLineEdit* targetField() const { return m_target; }
    QLineEdit* definitionField() const { return m_definition; }
    QCheckBox* forbiddenBox() const { return m_forbidden; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* errorText() const { return m_error; }
    QLabel* countText() const { return m_count; }
    // The terms listed now, in their order.
    const std::vector<Term>& shown() const { return m_shown; }
    NoticeHost& notices() { return *m_notices; }

    void add();
    void importCsv();
    void exportCsv();
    void importTbx();
    void exportTbx();
    // Puts the term's row into edit mode (one row at a time).
    void beginEdit(const QString& termId);
    // Stores the edited row; the controller's refusal shows on the error line.
    void commitEdit(const QString& source, const QString& target, const QString& definition, bool forbidden);

private:
    void refresh();
    QWidget* termRow(const Term& term);
    QWidget* editRow(const Term& term);
    // Runs an import or export; a failure becomes an error notice.
    void runFileCommand(const std::function<std::optional<QString>()>& command);

    EditorPage& m_page;
    QLabel* m_count;
    QLineEdit* m_source;
    QLineEdit* m_target;
    QLineEdit* m_definition;
    QCheckBox* m_forbidden;
    QLabel* m_error;
    QLineEdit* m_search;
    QListWidget* m_list;
    QLabel* m_empty;
    NoticeHost* m_notices;
    std::vector<Term> m_shown;
    QString m_editingId;
};

}  // namespace lumo
