#pragma once
// Measures and paints the rows of the translation grid. A row's texts are
// laid out once at the grid's width and kept while the row is in or near
// view, so a repaint, a scroll back or a move of the active row lays nothing
// out again; a row never shown has a height estimated from its text's length.
//
// Wide rows show the columns "#", state, source and target; stacked rows
// (narrow windows) show number and state, then the source, then the target.

#include "app/segment_search.h"
#include "domain/segment.h"

#include <QFont>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

namespace lumo {

struct Term;
struct TermHit;

// Where each part of a row lies; the text rects are inset by the padding.
struct RowCells {
    QRect number;
    QRect state;
    QRect source;
    QRect target;
    QRect divider;  // the one-pixel line between source and target
};

inline constexpr int gridWideFrom = 760;
inline constexpr int gridHeaderHeight = 30;
inline constexpr int gridNumberWidth = 44;
inline constexpr int gridStateWidth = 96;

// The cells of a row of `rect` for content heights of the source and the
// target, in the given direction (columns mirrored right to left).
RowCells rowCells(const QRect& rect, bool stacked, Qt::LayoutDirection direction, int sourceHeight,
                  int targetHeight, int badgeHeight);
// Height of a row whose source and target need these heights.
int rowHeight(bool stacked, int sourceHeight, int targetHeight, int badgeHeight);

// The glossary hits of a text as formats: the brand colour (danger for a
// forbidden term) on a 10 % tint, dotted underline.
QList<QTextLayout::FormatRange> termHighlights(const std::vector<TermHit>& hits);
// The hits of a search as formats: the text on the warning tint.
QList<QTextLayout::FormatRange> findHighlights(const std::vector<TextHit>& hits);

// What a row that is not active shows in its target cell: its text, or the
// text the translator left that does not decode, with its error.
struct RowTarget {
    QString text;
    QString error;
};

// What a row's number cell marks besides the note: a repetition (another
// segment has the same source), and one whose text was carried from it.
struct RowMarks {
    bool repeated = false;
    bool propagated = false;
};

// What laying rows out depends on besides their texts.
struct RowMetrics {
    int width = -1;
    bool stacked = false;
    QFont cell;   // source and target text
    QFont small;  // number, state badge, error line
    bool operator==(const RowMetrics&) const = default;
};

class SegmentRowPainter {
public:
    // `targetOf` gives what a row's target cell shows; `termHits` the
    // glossary hits of a source text.
    SegmentRowPainter(std::function<RowTarget(int row, const Segment&)> targetOf,
                      std::function<std::vector<TermHit>(const QString&)> termHits);
    ~SegmentRowPainter();

    // Changes the metrics; true (and every kept layout dropped) when they differ.
    bool setMetrics(const RowMetrics& metrics);
    const RowMetrics& metrics() const { return m_metrics; }
    int badgeHeight() const { return m_badgeHeight; }
    int sourceWidth() const { return m_sourceWidth; }
    int targetWidth() const { return m_targetWidth; }
    // Drops the kept layouts when the glossary they were highlighted with
    // changed (`terms` is the list in use: a reload is a new list).
    void setTerms(const std::vector<Term>& terms);
    // The search whose hits rows show marked (none: no marks), in the sides
    // it searches; a new one drops the kept layouts.
    void setSearch(std::shared_ptr<const TextFinder> finder, SearchField in);

    // A row's height from its texts' lengths, with nothing laid out (a row's
    // draft is left to its measuring).
    int estimate(const Segment& segment) const;
    // A row's exact height: its texts laid out, and kept for painting.
    int measure(int row, const Segment& segment);
    // The row's background, number, marks and state; for a row that is not
    // active its texts too (the live widgets draw the active row's). The
    // active row's content heights are the widgets'.
    void paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, int row,
               const Segment& segment, RowMarks marks, bool active, int activeSourceHeight = 0,
               int activeTargetHeight = 0);
    // Forgets what was laid out for a row (its target or draft changed).
    void forget(int row);
    void forgetAll();
    // Keeps the layouts of rows in [first, last] and drops the others once
    // many are kept; the rows in view stay, whatever was scrolled past.
    void keepOnly(int first, int last);

private:
    struct LaidOut;
    static constexpr int kMarkSize = 10;
    static void paintRepetitionMark(QPainter& painter, const QRect& box, const QColor& colour);
    LaidOut& laidOut(int row, const Segment& segment);

    std::function<RowTarget(int, const Segment&)> m_targetOf;
    std::function<std::vector<TermHit>(const QString&)> m_termHits;
    RowMetrics m_metrics;
    int m_badgeHeight = 0;
    int m_sourceWidth = 0;
    int m_targetWidth = 0;
    qreal m_charWidth = 0;  // the cell font's average, for estimates
    qreal m_lineHeight = 0;
    int m_minLineHeight = 0;
    std::shared_ptr<const TextFinder> m_finder;
    SearchField m_searchIn = SearchField::both;
    const void* m_terms = nullptr;
    size_t m_termCount = 0;
    std::unordered_map<int, std::unique_ptr<LaidOut>> m_rows;
};

}  // namespace lumo
