/*
 * Imports a PDF as one plain-text segment per distinct text line and, on merge, builds a new DOCX
 * from the translated lines. Import checks the header and the encryption marker, then scans every
 * stream to count them and to refuse an oversized compressed one. It takes the lines from Poppler
 * or, when popplerTextLines returns no layer, from the file's own streams. LineCollector cleans
 * and deduplicates lines from both sources the same way and adds a note when most of them are not
 * Latin. Merge imports the original again, so targets meet the same line ids the import produced.
 */
#include "filters/pdf_filter.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/docx_writer.h"
#include "filters/pdf_text_layer.h"

#include <QFileInfo>
#include <QHash>

#include <QSet>

namespace lumo {

namespace {

void checkFile(const QByteArray& bytes) {
    // Only the first four bytes are tested, and "/Encrypt" found anywhere in the file counts as
    // encryption.
    if (!bytes.startsWith("%PDF")) throw FormatError(messages::pdfNotValid());
    if (bytes.contains("/Encrypt")) throw FormatError(messages::pdfEncrypted());
}

QByteArrayView dataOf(const QByteArray& file, const PdfStreamSpan& span) {
    return QByteArrayView(file).sliced(span.dataStart, span.dataEnd - span.dataStart);
}

// Refuses a file with a compressed stream that inflates beyond the cap, before
// Poppler inflates it, and counts the streams. Images are left out: text
// extraction never decodes them.
qsizetype checkStreams(const QByteArray& file) {
    PdfStreamScanner scanner(file);
    qsizetype count = 0;
    while (const std::optional<PdfStreamSpan> span = scanner.next()) {
        ++count;
        // Every stream counts toward the total, images and uncompressed streams included; read
        // refuses a total of zero.
        if (span->isFlate() && !span->isImage()) inflatePdfStream(dataOf(file, *span), span->dataStart, nullptr);
    }
    return count;
}

bool isMostlyLatin(const QString& line) {
    qsizetype latin = 0, visible = 0;
    for (const QChar c : line) {
        if (c.isSpace()) continue;
        ++visible;
        const char16_t u = c.unicode();
        // Basic Latin letters and U+00C0 to U+024F count as Latin; digits and punctuation count as
        // visible but not as Latin.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x00C0 && u <= 0x024F)) ++latin;
    }
    // Half or more is enough. Example: "ab 12" has 4 visible characters and 2 Latin ones, and 4 >=
    // 4, so it counts as mostly Latin.
    return latin * 2 >= visible;
}

// Keeps each cleaned, non-empty line the first time its text occurs.
class LineCollector {
public:
    void add(const QString& raw) {
        const QString text = cleanPdfLine(raw);
        // Deduplication works on the cleaned text, so lines that differ only in spacing or in
        // control characters collapse into the first.
        if (text.isEmpty() || m_seen.contains(text)) return;
        m_seen.insert(text);
        // The index is the position among kept lines, so ids run l0, l1, ... with no gaps for
        // skipped duplicates.
        m_lines.push_back({int(m_lines.size()), text});
    }

    PdfImportResult finish(QStringList notes) {
        if (m_lines.empty()) throw FormatError(messages::pdfNoTextExtracted());
        qsizetype notLatin = 0;
        for (const PdfLine& line : m_lines)
            if (!isMostlyLatin(line.text)) ++notLatin;
        // The test is strictly more than half: with 4 lines, 3 non-Latin lines add the note and 2
        // do not.
        if (double(notLatin) > 0.5 * double(m_lines.size())) notes << messages::pdfMostlyNotLatin();
        return {std::move(m_lines), std::move(notes)};
    }

private:
    QSet<QString> m_seen;
    std::vector<PdfLine> m_lines;
};

}  // namespace

QString cleanPdfLine(const QString& line) {
    QString kept;
    kept.reserve(line.size());
    for (const char32_t c : line.toUcs4()) {
        if (c == '\t' || c == '\n' || c == '\r')
            kept += u' ';
        else if (c > 31 && c != 0xFFFD)
            kept += QString::fromUcs4(&c, 1);
    }
    // simplified collapses inner runs of white space to one space and trims both ends, so a line
    // of only spaces becomes empty and the collector skips it.
    return kept.simplified();
}

PdfImportResult PdfTextReader::read(const QByteArray& bytes) const {
    checkFile(bytes);
    // A file without a single stream cannot carry text, so it is refused before Poppler runs.
    if (checkStreams(bytes) == 0) throw FormatError(messages::pdfNoTextLayer());
    const std::optional<std::vector<QString>> layer = popplerTextLines(bytes);
    if (!layer) return scrape(bytes);
    LineCollector collector;
    for (const QString& line : *layer) collector.add(line);
    return collector.finish({});
}

PdfImportResult PdfTextReader::scrape(const QByteArray& bytes) const {
    checkFile(bytes);
    QStringList notes;
    LineCollector collector;
    PdfStreamScanner scanner(bytes);
    int collected = 0;
    // Only streams that were read count toward maxStreams; a stream that fails to inflate is
    // skipped with a note and uses none of the budget.
    while (collected < maxStreams) {
        const std::optional<PdfStreamSpan> span = scanner.next();
        if (!span) break;
        QByteArrayView data = dataOf(bytes, *span);
        QByteArray inflated;
        if (span->isFlate()) {
            if (!inflatePdfStream(data, span->dataStart, &inflated)) {
                notes << messages::pdfStreamNotInflated();
                continue;
            }
            data = inflated;
        }
        ++collected;
        for (const QString& line : scrapeStreamLines(data)) collector.add(line);
    }
    // When no stream could be read, the file fails as having no text layer, even if it holds
    // streams.
    if (collected == 0) throw FormatError(messages::pdfNoTextLayer());
    return collector.finish(std::move(notes));
}

FilterImport PdfFilter::read(const QByteArray& original, InlineTagRule) const {
    PdfImportResult pdf = PdfTextReader().read(original);
    FilterImport out;
    out.segments.reserve(pdf.lines.size());
    for (const PdfLine& line : pdf.lines)
        out.segments.push_back({QStringLiteral("l") + QString::number(line.index), {makeText(line.text)}});
    out.notes = std::move(pdf.notes);
    return out;
}

FilterMerge PdfFilter::merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const {
    QHash<QString, QString> byUnit;
    for (const UnitTarget& t : targets) byUnit.insert(t.unitId, plainText(t.target));
    std::vector<QString> lines;
    // The original is imported again to recover each line's id and source; a target whose id names
    // no line is never used.
    for (const XliffSourceItem& segment : import(original).segments) {
        const QString target = byUnit.value(segment.id);
        // A target that is blank after trimming falls back to the source line; a non-blank target
        // is kept untrimmed.
        lines.push_back(target.trimmed().isEmpty() ? plainText(segment.runs) : target);
    }
    // completeBaseName drops only the last suffix: "report.v2.pdf" gives "report.v2". A name that
    // leaves nothing is titled "translated".
    QString title = QFileInfo(request.fileName).completeBaseName();
    if (title.isEmpty()) title = QStringLiteral("translated");
    return {buildTranslatedDocx(lines, title), {}};
}

}  // namespace lumo
