#pragma once
// PDF text import: the text lines of a PDF, each a plain-text segment. A PDF
// is never written back; merging a PDF's translation makes a translated DOCX.
//
// The lines come from Poppler's text layer (reading order, one line per text
// line, right-to-left lines in reading order), which decodes the glyph codes
// that office software writes with subset fonts. Files Poppler cannot open
// fall back to scraping the strings shown in the file's streams. Both ways
// the lines are cleaned, repeated lines (headers, footers) are kept once, and
// a file without text fails with a message that leads the editor to offer OCR.

#include "filters/format_filter.h"
#include "filters/pdf_streams.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lumo {

struct PdfLine {
    int index = 0;  // position in the line list; the unit id is "l" + index
    QString text;   // cleaned, never empty
};

struct PdfImportResult {
    std::vector<PdfLine> lines;
    QStringList notes;  // Persian remarks of the import; the editor does not show them
};

// The lines of a PDF's text.
class PdfTextReader {
public:
    // Streams the scraper reads at most (the Poppler path reads every page).
    int maxStreams = 400;

    // Raises FormatError with the Persian message for a file that is not a
    // PDF, is encrypted, has no stream or yields no line of text;
    // SizeLimitError when a compressed stream inflates beyond kMaxPdfStreamBytes.
    PdfImportResult read(const QByteArray& bytes) const;

    // The scraper on its own, as used for files Poppler cannot open (same
    // checks, cleaning and failures).
    PdfImportResult scrape(const QByteArray& bytes) const;
};

// PDF as a source format: line i is the plain-text unit "l" + i. Merge never
// writes a PDF: it makes a new translated DOCX (buildTranslatedDocx) titled
// with the original's file name without extension, one right-to-left
// paragraph per line, the target where there is one and the source elsewhere.
class PdfFilter final : public FormatFilter {
public:
    DocumentFormat format() const override { return DocumentFormat::pdf; }
    DocumentFormat mergedFormat() const override { return DocumentFormat::docx; }
    FilterMerge merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const override;

protected:
    // Lines are plain text under either tag rule.
    FilterImport read(const QByteArray& original, InlineTagRule tags) const override;
};

// A line as the filter keeps it: tab, CR and LF become spaces, other control
// characters and U+FFFD are dropped, runs of white space become one space,
// and the ends are trimmed.
QString cleanPdfLine(const QString& line);

}  // namespace lumo
