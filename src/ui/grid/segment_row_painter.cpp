#include "ui/grid/segment_row_painter.h"

#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "domain/text_normalization.h"
#include "terminology/term_matcher.h"
#include "ui/grid/tag_chips.h"
#include "ui/theme/design_tokens.h"

#include <QPainter>
#include <QStyle>

#include <cmath>

namespace lumo {

namespace {

// The length of the runs' plain text, without making that text.
qsizetype plainLength(const RunList& runs) {
    qsizetype length = 0;
    for (const RunPtr& run : runs)
        length += run->isText() ? static_cast<const TextRun&>(*run).text().size()
                                : plainLength(static_cast<const InlineRun&>(*run).children());
    return length;
}

constexpr int kPad = metrics::spaceS;
// Rows whose layouts are kept beyond those in view: a few pages either side.
constexpr size_t kKeptRows = 400;

QRect mirrored(Qt::LayoutDirection direction, const QRect& outer, const QRect& logical) {
    return QStyle::visualRect(direction, outer, logical);
}

// Lays the text out in lines of `width`; the height it takes.
int layoutLines(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool ltr = directionFor(layout.text()) == TextDirection::leftToRight;
    option.setTextDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    option.setAlignment((ltr ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    return std::max(int(std::ceil(y)), QFontMetrics(layout.font()).height());
}

}  // namespace

RowCells rowCells(const QRect& rect, bool stacked, Qt::LayoutDirection direction, int sourceHeight,
                  int targetHeight, int badgeHeight) {
    RowCells cells;
    if (!stacked) {
        const int rest = rect.width() - gridNumberWidth - gridStateWidth - 1;
        const int sourceWidth = rest / 2;
        const int x0 = rect.left();
        const QRect number(x0, rect.top(), gridNumberWidth, rect.height());
        const QRect state(number.right() + 1, rect.top(), gridStateWidth, rect.height());
        const QRect source(state.right() + 1, rect.top(), sourceWidth, rect.height());
        const QRect divider(source.right() + 1, rect.top(), 1, rect.height());
        const QRect target(divider.right() + 1, rect.top(), rect.right() - divider.right(), rect.height());
        cells.number = mirrored(direction, rect, number.adjusted(0, kPad, 0, -kPad));
        cells.state = mirrored(direction, rect, QRect(state.left() + kPad, rect.top() + kPad,
                                                      gridStateWidth - 2 * kPad, badgeHeight));
        cells.source = mirrored(direction, rect, source.adjusted(kPad, kPad, -kPad, -kPad));
        cells.divider = mirrored(direction, rect, divider);
        cells.target = mirrored(direction, rect, target.adjusted(kPad, kPad, -kPad, -kPad));
        return cells;
    }
    const int inner = rect.width() - 2 * kPad;
    int y = rect.top() + kPad;
    const QRect number(rect.left() + kPad, y, gridNumberWidth, badgeHeight);
    const QRect state(number.right() + 1, y, gridStateWidth - 2 * kPad, badgeHeight);
    y += badgeHeight + kPad;
    const QRect source(rect.left() + kPad, y, inner, sourceHeight);
    y += sourceHeight + kPad;
    const QRect divider(rect.left(), y, rect.width(), 1);
    y += 1 + kPad;
    const QRect target(rect.left() + kPad, y, inner, targetHeight);
    cells.number = mirrored(direction, rect, number);
    cells.state = mirrored(direction, rect, state);
    cells.source = mirrored(direction, rect, source);
    cells.divider = divider;
    cells.target = mirrored(direction, rect, target);
    return cells;
}

int rowHeight(bool stacked, int sourceHeight, int targetHeight, int badgeHeight) {
    if (!stacked) return std::max({sourceHeight, targetHeight, badgeHeight}) + 2 * kPad + 1;
    return kPad + badgeHeight + kPad + sourceHeight + kPad + 1 + kPad + targetHeight + kPad + 1;
}

QList<QTextLayout::FormatRange> termHighlights(const std::vector<TermHit>& hits) {
    QList<QTextLayout::FormatRange> ranges;
    const Palette& p = Tokens::colors();
    for (const TermHit& hit : hits) {
        QColor colour = hit.term.forbidden ? p.danger : p.brand;
        QTextCharFormat format;
        format.setForeground(colour);
        colour.setAlphaF(0.10f);
        format.setBackground(colour);
        format.setFontUnderline(true);
        format.setUnderlineStyle(QTextCharFormat::DotLine);
        ranges.append({int(hit.start), int(hit.end - hit.start), format});
    }
    return ranges;
}

QList<QTextLayout::FormatRange> findHighlights(const std::vector<TextHit>& hits) {
    QList<QTextLayout::FormatRange> ranges;
    QTextCharFormat format;
    format.setBackground(Tokens::colors().warningSoft);
    for (const TextHit& hit : hits) ranges.append({int(hit.start), int(hit.length), format});
    return ranges;
}

// A row's texts laid out at the metrics in use, for the segment revision they
// show: a revision is unique to one segment's content, so a row of another
// document, or of the same document after a save, is never taken for it.
struct SegmentRowPainter::LaidOut {
    quint64 revision = 0;
    QTextLayout source;
    QTextLayout target;
    QString error;
    int sourceHeight = 0;
    int targetHeight = 0;  // the text's, then the error line's below it
    int targetTextHeight = 0;
    QList<QTextLayout::FormatRange> highlights;
    QList<QTextLayout::FormatRange> targetHighlights;
};

SegmentRowPainter::SegmentRowPainter(std::function<RowTarget(int, const Segment&)> targetOf,
                                     std::function<std::vector<TermHit>(const QString&)> termHits)
    : m_targetOf(std::move(targetOf)), m_termHits(std::move(termHits)) {}

SegmentRowPainter::~SegmentRowPainter() = default;

bool SegmentRowPainter::setMetrics(const RowMetrics& metrics) {
    if (metrics == m_metrics) return false;
    m_metrics = metrics;
    m_badgeHeight = QFontMetrics(metrics.small).height() + 6;
    const RowCells probe = rowCells(QRect(0, 0, metrics.width, 1000), metrics.stacked, Qt::LeftToRight, 0, 0,
                                    m_badgeHeight);
    m_sourceWidth = probe.source.width();
    m_targetWidth = probe.target.width();
    const QFontMetricsF cell(metrics.cell);
    m_charWidth = cell.averageCharWidth();
    m_lineHeight = cell.height() + cell.leading();
    m_minLineHeight = QFontMetrics(metrics.cell).height();
    forgetAll();
    return true;
}

void SegmentRowPainter::setSearch(std::shared_ptr<const TextFinder> finder, SearchField in) {
    if (finder == m_finder && in == m_searchIn) return;
    m_finder = std::move(finder);
    m_searchIn = in;
    forgetAll();
}

void SegmentRowPainter::setTerms(const std::vector<Term>& terms) {
    // A reload builds a new list before the old one goes, so its storage is
    // never the old list's: the address tells a reloaded glossary apart.
    if (terms.data() == m_terms && terms.size() == m_termCount) return;
    m_terms = terms.data();
    m_termCount = terms.size();
    forgetAll();
}

int SegmentRowPainter::estimate(const Segment& segment) const {
    const auto lines = [this](qsizetype length, int width) {
        const int count = std::max(1, int(std::ceil(qreal(length) * m_charWidth / std::max(1, width))));
        return std::max(int(std::ceil(count * m_lineHeight)), m_minLineHeight);
    };
    // The plain texts' lengths, tags left out: nothing is encoded or even
    // copied for a row that may never be shown.
    return rowHeight(m_metrics.stacked, lines(plainLength(segment.source()), m_sourceWidth),
                     lines(std::max<qsizetype>(1, plainLength(segment.target())), m_targetWidth), m_badgeHeight);
}

SegmentRowPainter::LaidOut& SegmentRowPainter::laidOut(int row, const Segment& segment) {
    std::unique_ptr<LaidOut>& kept = m_rows[row];
    if (kept && kept->revision == segment.revision()) return *kept;
    kept = std::make_unique<LaidOut>();
    LaidOut& r = *kept;
    r.revision = segment.revision();
    // Highlights are found in the placeholder form and drawn on the chips' form.
    const QString source = sourceDisplay(segment);
    const ChipDisplay shownSource = chipDisplay(source);
    r.source.setText(shownSource.text);
    r.source.setFont(m_metrics.cell);
    r.sourceHeight = layoutLines(r.source, m_sourceWidth);
    QList<QTextLayout::FormatRange> sourceHighlights = termHighlights(m_termHits(source));
    const bool searched = m_finder && m_finder->finds();
    if (searched && m_searchIn != SearchField::target) sourceHighlights += findHighlights(m_finder->find(source));
    r.highlights = shownSource.chips + shownSource.mapped(sourceHighlights);
    const RowTarget target = m_targetOf(row, segment);
    const ChipDisplay shownTarget = chipDisplay(target.text);
    QList<QTextLayout::FormatRange> targetHighlights;
    if (searched && m_searchIn != SearchField::source) targetHighlights = findHighlights(m_finder->find(target.text));
    r.targetHighlights = shownTarget.chips + shownTarget.mapped(targetHighlights);
    r.target.setText(shownTarget.text.isEmpty() ? QStringLiteral(" ") : shownTarget.text);
    r.target.setFont(m_metrics.cell);
    r.targetTextHeight = layoutLines(r.target, m_targetWidth);
    r.targetHeight = r.targetTextHeight;
    r.error = target.error;
    if (!r.error.isEmpty()) {
        QTextLayout error(r.error, m_metrics.small);
        r.targetHeight += layoutLines(error, m_targetWidth);
    }
    return r;
}

// Two overlapping squares, the sign of a copy: the segment repeats another.
void SegmentRowPainter::paintRepetitionMark(QPainter& painter, const QRect& box, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(Qt::NoBrush);
    const int side = box.width() * 2 / 3;
    painter.drawRoundedRect(QRectF(box.left() + 0.5, box.top() + 0.5, side, side), 1.5, 1.5);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(box.right() - side + 0.5, box.bottom() - side + 0.5, side, side), 1.5, 1.5);
    painter.restore();
}

int SegmentRowPainter::measure(int row, const Segment& segment) {
    const LaidOut& r = laidOut(row, segment);
    return rowHeight(m_metrics.stacked, r.sourceHeight, r.targetHeight, m_badgeHeight);
}

void SegmentRowPainter::paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, int row,
                              const Segment& segment, RowMarks marks, bool active, int activeSourceHeight,
                              int activeTargetHeight) {
    const Palette& p = Tokens::colors();
    LaidOut* texts = active ? nullptr : &laidOut(row, segment);
    const int sourceHeight = texts ? texts->sourceHeight : activeSourceHeight;
    const int targetHeight = texts ? texts->targetHeight : activeTargetHeight;
    painter.save();
    painter.fillRect(rect, active ? p.surfaceMuted : p.surface);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), p.line);
    const RowCells cells = rowCells(rect, m_metrics.stacked, direction, sourceHeight, targetHeight, m_badgeHeight);
    painter.fillRect(cells.divider, p.line);

    // Number, with a marker for the unit's note.
    painter.setFont(m_metrics.small);
    painter.setPen(p.textFaint);
    QString number = messages::persianDigits(segment.ordinal() + 1);
    if (segment.note() && !segment.note()->isEmpty()) number += QStringLiteral(" ✎");
    painter.drawText(cells.number, Qt::AlignHCenter | Qt::AlignTop, number);
    if (marks.repeated) {
        // Under the number when the row is tall enough, else beside it.
        const QFontMetrics metrics(m_metrics.small);
        const int lineHeight = metrics.height();
        QPoint at(cells.number.center().x() - kMarkSize / 2, cells.number.top() + lineHeight + 2);
        if (at.y() + kMarkSize > cells.number.bottom()) {
            const int half = metrics.horizontalAdvance(number) / 2 + 3;
            at = QPoint(direction == Qt::RightToLeft ? cells.number.center().x() - half - kMarkSize
                                                     : cells.number.center().x() + half,
                        cells.number.top() + (lineHeight - kMarkSize) / 2);
        }
        paintRepetitionMark(painter, QRect(at, QSize(kMarkSize, kMarkSize)), marks.propagated ? p.brand : p.textFaint);
    }

    // State badge: a dot and the label on the state's tint.
    const BadgeColors colours = stateBadgeColors(segment.state());
    const QString label = displayName(segment.state());
    QRect pill = cells.state;
    pill.setWidth(std::min(pill.width(), QFontMetrics(m_metrics.small).horizontalAdvance(label) + 22));
    pill = QStyle::visualRect(direction, cells.state, pill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.background);
    painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter.setBrush(colours.foreground);
    const int dotX = direction == Qt::RightToLeft ? pill.right() - 10 : pill.left() + 6;
    painter.drawEllipse(QPoint(dotX + 2, pill.center().y()), 3, 3);
    painter.setPen(colours.foreground);
    painter.drawText(pill.adjusted(12, 0, -12, 0), Qt::AlignCenter, label);

    if (texts) {
        painter.setPen(p.text);
        texts->source.draw(&painter, cells.source.topLeft(),
                           QVector<QTextLayout::FormatRange>(texts->highlights.begin(), texts->highlights.end()));
        texts->target.draw(&painter, cells.target.topLeft(),
                           QVector<QTextLayout::FormatRange>(texts->targetHighlights.begin(), texts->targetHighlights.end()));
        if (!texts->error.isEmpty()) {
            painter.setFont(m_metrics.small);
            painter.setPen(p.danger);
            painter.drawText(cells.target.adjusted(0, texts->targetTextHeight, 0, 0),
                             Qt::AlignLeading | Qt::TextWordWrap, texts->error);
        }
    }
    painter.restore();
}

void SegmentRowPainter::forget(int row) { m_rows.erase(row); }

void SegmentRowPainter::forgetAll() { m_rows.clear(); }

void SegmentRowPainter::keepOnly(int first, int last) {
    if (m_rows.size() <= kKeptRows) return;
    std::erase_if(m_rows, [first, last](const auto& kept) { return kept.first < first || kept.first > last; });
}

}  // namespace lumo
