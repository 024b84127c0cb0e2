#pragma once
// PDF text import: the text lines of a PDF, each a plain-text segment. A PDF
// is never written back; a PDF project is saved as a translated DOCX.
//
// The lines come from Poppler's text layer (reading order, one line per text
// line, right-to-left lines in reading order), which decodes the glyph codes
// that office software writes with subset fonts. Files Poppler cannot open
// fall back to scraping the strings shown in the file's streams. Both ways
// the lines are cleaned, repeated lines (headers, footers) are kept once, and
// a file without text fails with a message that leads the editor to offer OCR.

#include "filters/pdf_streams.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace lumo {

struct PdfLine {
    int index = 0;  // position in the line list; the unit id is "l" + index
    QString text;   // cleaned, never empty
};

class PdfDocument {
public:
    // Persian remarks of the import; the editor does not show them.
    const QStringList& notes() const { return m_notes; }
    void addNote(const QString& note) { m_notes << note; }

private:
    QStringList m_notes;
};

struct PdfImportResult {
    std::shared_ptr<PdfDocument> document;
    std::vector<PdfLine> lines;
};

class PdfFilter {
public:
    // Streams the scraper reads at most (the Poppler path reads every page).
    int maxStreams = 400;

    // Raises FormatError with the Persian message for a file that is not a
    // PDF, is encrypted, has no stream or yields no line of text;
    // SizeLimitError when a compressed stream inflates beyond kMaxPdfStreamBytes.
    PdfImportResult import(const QByteArray& bytes) const;

    // The scraper on its own, as used for files Poppler cannot open (same
    // checks, cleaning and failures).
    PdfImportResult scrape(const QByteArray& bytes) const;
};

// A line as the filter keeps it: tab, CR and LF become spaces, other control
// characters and U+FFFD are dropped, runs of white space become one space,
// and the ends are trimmed.
QString cleanPdfLine(const QString& line);

}  // namespace lumo
