#pragma once
// Tags shown as chips in a text field. The text stays in the editor's
// placeholder form ("[[n]]", "[[/n]]"); only the field shows each placeholder
// as one object character drawn as a small chip: its number ("/n" for a
// closing tag), tinted by kind (a tag around text, a tag standing alone).
// Being one character, a chip is selected, moved and deleted whole, and the
// text around it never splits it or mirrors it right to left.

#include <QHelpEvent>
#include <QObject>
#include <QString>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QToolTip>
#include <functional>
#include <vector>

class QTextCursor;
namespace lumo {
class InlineCodec;
}
class QTextDocument;

namespace lumo {

// The object type chips carry in their character format.
inline constexpr int kTagChipObject = QTextFormat::UserObject + 17;

// What the field knows of a tag by its number: its name (the chip's tooltip)
// and whether it stands alone.
struct ChipTag {
    QString name;
    bool standalone = false;
};
using ChipTags = std::function<ChipTag(qint64 number)>;
// The tags a codec numbers, each named as the file writes it ("<g id="7">").
ChipTags chipTagsOf(const InlineCodec& codec);

// Inserts text in placeholder form at the cursor: text as text, each
// placeholder as a chip.
void insertChipText(QTextCursor& cursor, const QString& text, const ChipTags& tags);
// The placeholder form of the whole document, or of the cursor's selection.
QString chipText(const QTextDocument& document);
QString chipText(const QTextCursor& selection);
// The placeholder-form offset of a document position, and back (an offset
// inside a placeholder gives the position after its chip).
int textOffsetOf(const QTextDocument& document, int position);
int positionOfTextOffset(const QTextDocument& document, int offset);
// The tag name of the chip on either side of a cursor position (a tooltip's
// subject); empty when neither is a chip.
QString chipNameNear(const QTextDocument& document, int position);

// Text in placeholder form as a painted cell shows it: each placeholder a
// chip of its label between narrow no-break spaces, isolated left to right
// (so it neither mirrors nor breaks), tinted by kind. A placeholder "[[n]]"
// whose "[[/n]]" the text lacks stands alone.
struct ChipDisplay {
    QString text;
    QList<QTextLayout::FormatRange> chips;
    // Ranges of the placeholder text (highlights) as ranges of the shown text.
    QList<QTextLayout::FormatRange> mapped(const QList<QTextLayout::FormatRange>& ranges) const;

    std::vector<int> shownOffset;  // by placeholder-text offset (and one past the end)
};
ChipDisplay chipDisplay(const QString& text);

// Shows the tag name of the chip under a tooltip event in a text view
// (QTextEdit or QPlainTextEdit), or hides the tooltip when no chip is there.
template <typename TextView>
void showChipToolTip(TextView& view, const QHelpEvent& help) {
    const int position = view.cursorForPosition(view.viewport()->mapFrom(&view, help.pos())).position();
    const QString name = chipNameNear(*view.document(), position);
    if (name.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help.globalPos(), name, &view);
}

// Draws the chips of one document; registered with its layout.
class TagChipRenderer : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Registers a renderer, owned by the document, with the document's layout.
    static void install(QTextDocument& document);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    using QObject::QObject;
};

}  // namespace lumo
