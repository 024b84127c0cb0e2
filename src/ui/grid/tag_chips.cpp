#include "ui/grid/tag_chips.h"

#include "domain/inline_codec.h"
#include "ui/theme/design_tokens.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace lumo {

namespace {

constexpr int kPlaceholderProperty = QTextFormat::UserProperty + 1;
constexpr int kNameProperty = QTextFormat::UserProperty + 2;
constexpr int kStandaloneProperty = QTextFormat::UserProperty + 3;
constexpr qreal kChipPadding = 4;

// A chip's tint and text colour: the brand's for a tag around text, the
// information colour's for one standing alone; strong enough to tell a chip
// from a digit of the text beside it.
std::pair<QColor, QColor> chipColours(bool standalone) {
    const Palette& p = Tokens::colors();
    QColor background = standalone ? p.info : p.brand;
    background.setAlphaF(0.22f);
    return {background, standalone ? p.info : p.brandDeep};
}

// The label's font: the text's, smaller and heavier.
QFont chipFont(const QTextDocument& document) {
    QFont font = document.defaultFont();
    if (font.pixelSize() > 0) font.setPixelSize(std::max(9, font.pixelSize() * 4 / 5));
    else font.setPointSizeF(std::max(7.0, font.pointSizeF() * 0.8));
    font.setWeight(QFont::DemiBold);
    return font;
}

bool isChip(const QTextFormat& format) { return format.objectType() == kTagChipObject; }

// "[[/3]]" → "/3", "[[3]]" → "3".
QString labelOf(const QString& placeholder) { return placeholder.mid(2, placeholder.size() - 4); }

qint64 numberOf(const QString& placeholder) {
    QString label = labelOf(placeholder);
    if (label.startsWith(u'/')) label.remove(0, 1);
    return label.toLongLong();
}

// Calls `piece` with each stretch of the document between two positions:
// its text and whether it is a run of chips (whose placeholders `chips` holds).
template <typename Piece>
void forEachPiece(const QTextDocument& document, int from, int to, Piece piece) {
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        if (block.position() > from && block.position() <= to) piece(QStringLiteral("\n"), QString(), block.position() - 1);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end) continue;
            const QTextCharFormat format = fragment.charFormat();
            const QString placeholder = isChip(format) ? format.stringProperty(kPlaceholderProperty) : QString();
            piece(fragment.text().mid(start - fragment.position(), end - start), placeholder, start);
        }
    }
}

QString textBetween(const QTextDocument& document, int from, int to) {
    QString out;
    forEachPiece(document, from, to, [&](const QString& text, const QString& placeholder, int) {
        if (placeholder.isEmpty()) out += text;
        else for (qsizetype i = 0; i < text.size(); ++i) out += placeholder;
    });
    return out;
}

QTextCharFormat formatAt(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().contains(position)) return it.fragment().charFormat();
    return {};
}

}  // namespace

void insertChipText(QTextCursor& cursor, const QString& text, const ChipTags& tags) {
    const QTextCharFormat plain;
    qsizetype at = 0;
    for (const PlaceholderSpan& span : placeholderSpans(text)) {
        if (span.start > at) cursor.insertText(text.mid(at, span.start - at), plain);
        const QString placeholder = text.mid(span.start, span.end - span.start);
        const ChipTag tag = tags(numberOf(placeholder));
        QTextCharFormat chip;
        chip.setObjectType(kTagChipObject);
        chip.setProperty(kPlaceholderProperty, placeholder);
        chip.setProperty(kNameProperty, tag.name);
        chip.setProperty(kStandaloneProperty, tag.standalone);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), chip);
        at = span.end;
    }
    if (at < text.size()) cursor.insertText(text.mid(at), plain);
}

QString chipText(const QTextDocument& document) { return textBetween(document, 0, document.characterCount() - 1); }

QString chipText(const QTextCursor& selection) {
    if (!selection.document()) return {};
    return textBetween(*selection.document(), selection.selectionStart(), selection.selectionEnd());
}

int textOffsetOf(const QTextDocument& document, int position) {
    return int(textBetween(document, 0, std::clamp(position, 0, document.characterCount() - 1)).size());
}

int positionOfTextOffset(const QTextDocument& document, int offset) {
    int position = 0;
    int reached = 0;
    forEachPiece(document, 0, document.characterCount() - 1, [&](const QString& text, const QString& placeholder, int start) {
        if (reached >= offset) return;
        const qsizetype unit = placeholder.isEmpty() ? 1 : placeholder.size();
        for (qsizetype i = 0; i < text.size() && reached < offset; ++i) {
            reached += int(unit);
            position = start + int(i) + 1;
        }
    });
    return position;
}

QString chipNameNear(const QTextDocument& document, int position) {
    for (const int at : {position, position - 1}) {
        if (at < 0) continue;
        const QTextCharFormat format = formatAt(document, at);
        if (isChip(format)) return format.stringProperty(kNameProperty);
    }
    return {};
}

ChipTags chipTagsOf(const InlineCodec& codec) {
    return [runs = codec.numberedRuns()](qint64 number) {
        const auto run = runs.find(number);
        if (run == runs.end()) return ChipTag{};
        const InlineRun& tag = *run->second;
        const QString id = tag.attribute(QStringLiteral("id"));
        const QString name = QStringLiteral("<%1%2%3>").arg(
            tag.tag(), id.isNull() ? QString() : QStringLiteral(" id=\"%1\"").arg(id),
            tag.selfClosing() ? QStringLiteral("/") : QString());
        return ChipTag{name, tag.selfClosing()};
    };
}

ChipDisplay chipDisplay(const QString& text) {
    ChipDisplay out;
    const std::vector<PlaceholderSpan> spans = placeholderSpans(text);
    if (spans.empty()) {
        out.text = text;
        return out;
    }
    out.shownOffset.reserve(size_t(text.size()) + 1);
    qsizetype at = 0;
    const auto copyText = [&](qsizetype until) {
        for (; at < until; ++at) {
            out.shownOffset.push_back(int(out.text.size()));
            out.text += text[at];
        }
    };
    for (const PlaceholderSpan& span : spans) {
        copyText(span.start);
        const QString placeholder = text.mid(span.start, span.end - span.start);
        const QString label = labelOf(placeholder);
        const bool standalone = !label.startsWith(u'/') && !text.contains(QStringLiteral("[[/%1]]").arg(label));
        // Inside the chip every offset of the placeholder shows at its start.
        for (; at < span.end; ++at) out.shownOffset.push_back(int(out.text.size()));
        const int start = int(out.text.size());
        out.text += QChar(0x2066);  // left-to-right isolate
        out.text += QChar(0x00A0) + label + QChar(0x00A0);  // no-break spaces: the chip's padding
        out.text += QChar(0x2069);  // pop directional isolate
        const auto [background, foreground] = chipColours(standalone);
        QTextCharFormat chip;
        chip.setBackground(background);
        chip.setForeground(foreground);
        chip.setFontWeight(QFont::DemiBold);
        out.chips.append({start, int(out.text.size()) - start, chip});
    }
    copyText(text.size());
    out.shownOffset.push_back(int(out.text.size()));
    return out;
}

QList<QTextLayout::FormatRange> ChipDisplay::mapped(const QList<QTextLayout::FormatRange>& ranges) const {
    if (shownOffset.empty()) return ranges;
    QList<QTextLayout::FormatRange> out;
    const auto shown = [this](int offset) { return shownOffset[size_t(std::clamp(offset, 0, int(shownOffset.size()) - 1))]; };
    for (const QTextLayout::FormatRange& range : ranges) {
        const int start = shown(range.start);
        out.append({start, shown(range.start + range.length) - start, range.format});
    }
    return out;
}

void TagChipRenderer::install(QTextDocument& document) {
    document.documentLayout()->registerHandler(kTagChipObject, new TagChipRenderer(&document));
}

QSizeF TagChipRenderer::intrinsicSize(QTextDocument* document, int, const QTextFormat& format) {
    const QFontMetricsF metrics(chipFont(*document));
    const QFontMetricsF text(document->defaultFont());
    return {metrics.horizontalAdvance(labelOf(format.stringProperty(kPlaceholderProperty))) + 2 * kChipPadding + 2,
            text.ascent()};
}

void TagChipRenderer::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                 const QTextFormat& format) {
    const auto [background, foreground] = chipColours(format.boolProperty(kStandaloneProperty));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(Qt::LeftToRight);
    const QRectF chip = rect.adjusted(1, 1, -1, 0);
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawRoundedRect(chip, 3, 3);
    painter->setPen(foreground);
    painter->setFont(chipFont(*document));
    painter->drawText(chip, Qt::AlignCenter, labelOf(format.stringProperty(kPlaceholderProperty)));
    painter->restore();
}

}  // namespace lumo
