#pragma once
// The live editor of the active row's target: tag and term chips, the text
// field in placeholder form, the AI suggestion box, the error line and the
// first terminology issue. One exists per grid; it is bound to one segment at
// a time and commits before it lets go of it.
//
// Commit: with an error shown and an empty field nothing happens; otherwise
// the controller's updateTarget, which either replaces the target (the error
// goes) or returns the message shown under the field, the typed text kept.
// The field is reset from the segment whenever the segment's revision moved
// since the field last took or gave its text.
//
// What the translator types is handed to the controller as it changes
// (keepUncommitted), which keeps it in the project database. Text kept for
// the segment and never committed is offered back when the segment is bound:
// restoring puts it in the field and commits it; until the translator
// chooses, typing does not replace the kept text.

#include "domain/inline_codec.h"
#include "domain/segment.h"
#include "domain/tagged_text.h"
#include "terminology/term.h"
#include "ui/grid/tag_chips.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <optional>

class QLabel;
class QMimeData;
class QHBoxLayout;
class QToolButton;

namespace lumo {

class EditorController;
class XliffDocument;

// Puts tag `number` in at the cursor as chips: a pair around the selection
// (an empty pair at the caret), the caret after the opening chip when nothing
// was selected and after the closing one otherwise; a tag standing alone
// replaces the selection. One step of the field's own undo.
void insertTagChips(QTextCursor& cursor, qint64 number, bool selfClosing, const ChipTags& tags);

// What a row keeps of text the translator left without a successful commit.
struct TargetDraft {
    QString text;
    QString error;
    quint64 revision = 0;  // the segment revision the text belongs to
};

// The text field: Enter commits and stays, Tab and Shift+Tab ask to go on to
// the next or the previous segment (the focus never wanders to a control the
// translator cannot see), and the page's navigation shortcuts
// (Ctrl+Up/Down/Enter) are left to the page. Tags show as chips (see
// tag_chips.h): text() and setText() speak the placeholder form, copying
// gives it and pasting it makes chips.
class TargetField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TargetField(QWidget* parent = nullptr);
    // Height of the content (at least one line) with the frame.
    int contentHeight() const;
    // -1 for an undo key, +1 for a redo key (Ctrl+Y too), else 0.
    static int historyStep(const QKeyEvent& key);
    // The text in placeholder form, and setting it (the field's own undo
    // starts afresh, the caret at the start).
    QString text() const;
    void setText(const QString& text);
    // What the chips of the field's tags show; set before setText.
    void setChipTags(ChipTags tags) { m_tags = std::move(tags); }
    const ChipTags& chipTags() const { return m_tags; }

Q_SIGNALS:
    // F8 (the next missing tag) or Ctrl+F8 (all of them).
    void missingTagsRequested(bool all);
    // The field's width changed: its text wraps anew and wants another height.
    void widthChanged();
    void commitRequested();
    // Tab (+1) or Shift+Tab (-1).
    void stepRequested(int step);
    // Undo (-1) or redo (+1) with nothing of the field's own typing left to
    // undo or redo: the document's history is asked.
    void historyRequested(int step);
    void focusEntered();
    void focusLeft();

protected:
    bool event(QEvent* event) override;
    // Tab is the field's own key, read-only (locked) or not.
    bool focusNextPrevChild(bool) override { return false; }
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ChipTags m_tags;
};

class TargetEditor : public QFrame {
    Q_OBJECT
public:
    TargetEditor(EditorController& controller, QWidget* parent = nullptr);

    // Binds the editor to segment `row` of `document` (the previous segment
    // must have been committed). A draft the row kept is shown again when
    // the segment did not change since.
    void bind(const XliffDocument* document, int row, const std::optional<TargetDraft>& draft);
    // Lets go of the segment without committing (its document is gone).
    void unbind();
    // Redraws from the controller; resets the field when the segment changed elsewhere.
    void sync();
    // Commits the field into the segment (see above); true when the segment
    // now holds the field's text (or nothing had to be written).
    bool commit();
    // Typed text that does not decode, to keep with the row while unbound.
    std::optional<TargetDraft> draft() const;

    const Segment* segment() const;
    int row() const { return m_row; }
    TargetField* field() const { return m_field; }
    const QString& error() const { return m_error; }
    Qt::LayoutDirection direction() const { return m_direction; }
    // The editor font's pixel size.
    void setFontSize(int pixels);
    // Whether the tag chips are offered.
    void setShowTags(bool show);

    // Pressing the chip of tag `number`: the tag around the selection (with
    // none, at the end of the text), then commit.
    void insertTag(qint64 number);
    // F8: the first tag of the source the text lacks, at the caret (around
    // the selection); Ctrl+F8: every one it lacks, in source order, at the
    // end. Nothing is committed.
    void insertMissingTags(bool all);
    // Pressing a term chip: the term goes in at the caret (over the
    // selection) and the text is committed; on a refusal the text with the
    // term stays in the field with the error.
    void insertTerm(const Term& term);
    // The offer of text kept and never committed: shown, and its two answers.
    bool offersUncommitted() const { return m_offered; }
    void restoreUncommitted();
    void discardUncommitted();

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

Q_SIGNALS:
    // The field gained the focus: its segment becomes the active one.
    void activated();
    // The editor's height may have changed.
    void heightChanged();
    // The field passed an undo (-1) or redo (+1) on to the document.
    void historyRequested(int step);
    // Tab (+1) or Shift+Tab (-1), once the field committed: the grid goes on.
    void stepRequested(int step);

private:
    void reset();
    void applyDirection();
    void rebuildChips();
    // The source's tags the field's text does not hold yet, in source order.
    std::vector<TextTag> missingTags() const;
    void rebuildSuggestion();
    void showError();
    void fitField();
    void showOffer(bool offered);

    EditorController& m_controller;
    const XliffDocument* m_document = nullptr;
    int m_row = -1;
    InlineCodec m_codec;
    quint64 m_lastRevision = 0;
    QString m_error;
    bool m_committing = false;
    bool m_showTags = true;
    bool m_offered = false;
    Qt::LayoutDirection m_direction = Qt::RightToLeft;
    QWidget* m_tags;
    QHBoxLayout* m_tagRow;
    QWidget* m_terms;
    QHBoxLayout* m_termRow;
    TargetField* m_field;
    QFrame* m_offer;
    QLabel* m_offerKept;
    QFrame* m_aiBox;
    QLabel* m_aiText;
    QToolButton* m_copyIcon;
    QLabel* m_errorLine;
    QLabel* m_termIssue;
};

}  // namespace lumo
