#pragma once
// One contract for every source format a filter reads: import turns the
// original file's bytes into segments; merge writes translated targets into a
// copy of the original and returns the bytes of the result. Merge always
// starts from the original bytes it is given, never from an earlier merge, so
// a target cleared since the last save takes the source back and a second
// save gives exactly what a first save with the same targets gives.
//
// Filters hold no state; the registry keeps one of each, keyed by
// DocumentFormat. A new format is one file with its filter, one enumerator
// and one registry line (format_registry.cpp).

#include "domain/content_run.h"
#include "filters/document_format.h"
#include "xliff/xliff_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace lumo {

// The translated targets of one unit: its segments' targets joined in
// segment order.
struct UnitTarget {
    QString unitId;
    RunList target;
};
using UnitTargets = std::vector<UnitTarget>;

// Every unit of the document with its joined targets, in document order.
UnitTargets targetsByUnit(const XliffDocument& translated);

struct FilterImport {
    std::vector<XliffSourceItem> segments;  // unit id and source runs, in document order
    QStringList notes;                      // remarks for the user; none is an error
};

struct FilterMerge {
    QByteArray bytes;   // a file of the filter's mergedFormat()
    QStringList notes;  // remarks about how targets were placed
};

// The translator's choices for a merge (the settings' filter section, or
// the flags of `velmora-cli merge`).
struct MergeOptions {
    // Translated text keeps the original's direction everywhere.
    bool keepDirection = false;
    // Workbook sheets holding a right-to-left cell are shown right to left too.
    bool mirrorSheets = false;
};

// What a merge is told besides the targets.
struct MergeRequest {
    QString fileName;  // the original's file name (a translated DOCX made from a PDF is titled with it)
    QString targetLanguage = QStringLiteral("fa");  // the language the targets are written in
    MergeOptions options;

    // Whether a paragraph or cell translated into `text` is turned right to
    // left: never with options.keepDirection; otherwise when the target language is
    // written right to left (fa, ar, he, ur, with any region) or the text's
    // first strong character is right to left (text with no strong character
    // keeps its direction).
    bool turnsRightToLeft(const QString& text) const;
};

// How an import marks the runs of a paragraph (DOCX), a slide paragraph
// (PPTX) or a rich-text cell (XLSX) as inline tags. The unit ids and the
// units' plain text are the same under both rules; only the tags differ.
enum class InlineTagRule {
    // Every import now: adjacent runs that look the same count as one run;
    // the runs in the paragraph's dominant formatting (the formatting of most
    // of its characters) carry no tag, and each other run becomes a g tag
    // with id "r" + the number of its first text element. A paragraph of one
    // formatting is plain text.
    byFormatting,
    // Projects stored before byFormatting existed (their database records no
    // rule): every text element of a DOCX paragraph of several is a g tag
    // with id "r" + its number; slide paragraphs and cells are plain text.
    everyRun,
};

// Content a translator may leave out of a project; the importer asks the
// filter which of its units belong to which.
enum class OptionalContent { none, headers, footers, speakerNotes };

// Which optional content an import includes (the settings' filter section).
struct ImportOptions {
    bool headers = false;
    bool footers = false;
    bool speakerNotes = true;
    bool includes(OptionalContent content) const;
};

class FormatFilter {
public:
    virtual ~FormatFilter() = default;

    virtual DocumentFormat format() const = 0;
    // The file ending the filter imports is "." + key, in any letter case.
    QString key() const { return formatKey(format()); }
    // The format merge writes. Office files are written back into their own
    // format; a PDF is never written back, its merge makes a new DOCX.
    virtual DocumentFormat mergedFormat() const { return format(); }

    // Reads the original, every unit of optional content included, its
    // inline tags made by `tags`. Raises FormatError when the bytes are not a
    // file of this format, SizeLimitError when a part would inflate beyond
    // the filter's size limit.
    FilterImport import(const QByteArray& original, InlineTagRule tags = InlineTagRule::byFormatting) const {
        return read(original, tags);
    }
    // The optional content a unit of this format belongs to.
    virtual OptionalContent contentOf(const QString& unitId) const {
        Q_UNUSED(unitId);
        return OptionalContent::none;
    }

    // Writes the targets into a copy of the original; a unit missing from
    // targets, or whose target is blank, keeps its source. With no target
    // written, an office file comes back byte for byte. Units naming nothing
    // in the original are skipped. Targets tagged by either InlineTagRule are
    // taken: a g tag "rN" puts its text in the formatting of text element N,
    // untagged text goes in the paragraph's dominant formatting, and the
    // pieces keep the target's order. Raises what import raises.
    virtual FilterMerge merge(const QByteArray& original, const UnitTargets& targets,
                              const MergeRequest& request) const = 0;

protected:
    virtual FilterImport read(const QByteArray& original, InlineTagRule tags) const = 0;
};

// The filter of a format; none for XLIFF.
const FormatFilter* formatFilter(DocumentFormat format);
// Every registered filter, in the registry's order.
const std::vector<const FormatFilter*>& formatFilters();

}  // namespace lumo
