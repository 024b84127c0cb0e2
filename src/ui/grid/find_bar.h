#pragma once
// The find and replace bar above the grid (Ctrl+F, Ctrl+H). The pattern is
// searched as the translator types, in the source, the target or both, with
// the options of a search (letter case, whole word, regular expression and
// the Persian-aware mode, on by default); the grid marks every hit and the
// bar shows which of how many is current. F3 and Shift+F3 go to the next and
// the previous hit, making its segment active and selecting a target hit in
// the editor. Replace changes the current target hit, replace all every one
// (one undo step); what was left as it was is told as a notice.

#include "app/segment_search.h"

#include <QFrame>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lumo {

class EditorController;
class SegmentGrid;

class FindBar : public QFrame {
    Q_OBJECT
public:
    FindBar(EditorController& controller, SegmentGrid& grid, QWidget* parent = nullptr);

    // Shows the bar (with the replace row when asked), the pattern selected
    // and focused; a selection in the editor or the source becomes the pattern.
    void open(bool withReplace);
    void close();
    // To the next (step +1) or previous (-1) hit, wrapping at the ends.
    void step(int step);
    void replaceCurrent();
    void replaceAll();

    QLineEdit* patternField() const { return m_pattern; }
    QLineEdit* replacementField() const { return m_replacement; }
    const std::vector<SegmentHit>& hits() const { return m_hits; }
    int current() const { return m_current; }
    FindOptions options() const;
    SearchField searchIn() const;

Q_SIGNALS:
    void notice(const QString& text);

private:
    // The pattern or an option changed: a new search over the document.
    void search();
    // The document changed under the hits: found again, the current hit kept when it is still there.
    void refreshHits();
    void showCount();
    void goTo(int index);

    EditorController& m_controller;
    SegmentGrid& m_grid;
    QLineEdit* m_pattern;
    QComboBox* m_in;
    QToolButton* m_optionsButton;
    QAction* m_matchCase;
    QAction* m_wholeWord;
    QAction* m_regex;
    QAction* m_persianAware;
    QLabel* m_count;
    QWidget* m_replaceRow;
    QLineEdit* m_replacement;
    std::shared_ptr<const TextFinder> m_finder;
    std::vector<SegmentHit> m_hits;
    int m_current = -1;
};

}  // namespace lumo
