#pragma once
// The lexical view of a PDF the text filter uses without a PDF parser: the
// "stream … endstream" spans of the file, Flate inflation with a size cap,
// and the string scraper for files Poppler cannot open (every string shown in
// a stream is text, read as Latin-1; a few operators break lines).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace lumo {

constexpr qint64 kMaxPdfStreamBytes = qint64(256) << 20;

struct PdfStreamSpan {
    qsizetype dataStart = 0;  // first byte after "stream" and its optional CR, LF
    qsizetype dataEnd = 0;    // the start of "endstream"
    QByteArrayView dictionary;  // from the last "<<" before the keyword (not before the previous stream) up to it
    bool isFlate() const { return dictionary.contains("/FlateDecode"); }
    bool isImage() const { return dictionary.contains("/Image"); }
};

// Walks the stream spans of a file in order. The file must outlive the scanner.
class PdfStreamScanner {
public:
    explicit PdfStreamScanner(const QByteArray& file) : m_file(file) {}
    // The next span, or nothing when no further "stream" has an "endstream".
    std::optional<PdfStreamSpan> next();

private:
    const QByteArray& m_file;
    qsizetype m_position = 0;
    qsizetype m_previousEnd = 0;  // a dictionary is never looked for before this
};

// Inflates a zlib (RFC 1950) stream into out and returns its size; nothing
// when the data is not a complete zlib stream. Raises SizeLimitError (naming
// the byte offset `at`) when the output would exceed limit. With out null
// only the size is measured; nothing is kept.
std::optional<qint64> inflatePdfStream(QByteArrayView data, qsizetype at, QByteArray* out,
                                       qint64 limit = kMaxPdfStreamBytes);

// The lines the scraper reads from one stream's bytes (taken as Latin-1):
// literal and hex strings joined with spaces, a line ending at Td, TD, T* or
// ET. Runs in time linear in the stream's size.
std::vector<QString> scrapeStreamLines(QByteArrayView content);

}  // namespace lumo
