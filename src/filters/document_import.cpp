#include "filters/document_import.h"

#include "domain/errors.h"
#include "filters/docx_filter.h"
#include "filters/docx_writer.h"
#include "filters/pdf_filter.h"
#include "filters/pptx_filter.h"
#include "filters/text_import.h"
#include "filters/xml_part.h"
#include "filters/xlsx_filter.h"
#include "xliff/xliff_encoding.h"

#include <QFileInfo>
#include <QHash>

namespace lumo {

namespace {

// The name the generated XLIFF is read under: the extension replaced by ".xlf".
QString xliffName(const QString& fileName, const QString& extension) {
    if (!fileName.endsWith(extension, Qt::CaseInsensitive)) return fileName;
    return fileName.left(fileName.size() - extension.size()) + QStringLiteral(".xlf");
}

std::unique_ptr<XliffDocument> readBuilt(const QString& xliffText, const QString& name) {
    return XliffCodec::import(encodeText(xliffText, XliffEncoding::utf8, false), name);
}

// Plain-text segments (PPTX, XLSX, PDF, text lines) as builder items.
template <typename Segments, typename IdOf, typename TextOf>
std::vector<XliffSourceItem> textItems(const Segments& segments, IdOf id, TextOf text) {
    std::vector<XliffSourceItem> items;
    items.reserve(segments.size());
    for (const auto& s : segments) items.push_back({id(s), {makeText(text(s))}});
    return items;
}

// PPTX and XLSX segments: an id and a plain text each.
template <typename Segments>
std::unique_ptr<XliffDocument> readTextSegments(const Segments& segments, const QString& fileName, const QString& extension) {
    const auto items = textItems(segments, [](const auto& s) { return s.id; }, [](const auto& s) { return s.text; });
    return readBuilt(buildXliffFromSegments(items, fileName), xliffName(fileName, extension));
}

ImportedDocument importAs(const QByteArray& bytes, const QString& format, const QString& fileName) {
    ImportedDocument out;
    out.sourceBytes = bytes;
    out.sourceFormat = format;
    if (format == u"docx") {
        DocxImportResult r = DocxFilter::import(bytes);
        out.document = readBuilt(buildXliffFromDocx(r.segments, fileName), xliffName(fileName, QStringLiteral(".docx")));
        out.docx = std::move(r.document);
    } else if (format == u"pptx") {
        PptxImportResult r = PptxFilter::import(bytes);
        out.document = readTextSegments(r.segments, fileName, QStringLiteral(".pptx"));
        out.pptx = std::move(r.document);
    } else if (format == u"xlsx") {
        XlsxImportResult r = XlsxFilter::import(bytes);
        out.document = readTextSegments(r.segments, fileName, QStringLiteral(".xlsx"));
        out.xlsx = std::move(r.document);
    } else if (format == u"pdf") {
        PdfImportResult r = PdfFilter().import(bytes);
        const auto items = textItems(r.lines, [](const PdfLine& l) -> QString { return QStringLiteral("l") + QString::number(l.index); },
                                     [](const PdfLine& l) { return l.text; });
        out.document = readBuilt(buildXliffFromSegments(items, fileName), xliffName(fileName, QStringLiteral(".pdf")));
        out.pdf = std::move(r.document);
    } else if (format == u"xliff") {
        out.document = XliffCodec::import(bytes, xliffName(fileName, QStringLiteral(".txt")));
    } else {
        throw FormatError(QStringLiteral("Unknown source format \"%1\"").arg(format));
    }
    return out;
}

// Lines that become segments of their own (ids idPrefix + index); the
// generated XLIFF is what the project keeps, the file itself is never written back.
template <typename Lines>
ImportedDocument importLines(const Lines& lines, const QString& idPrefix, const QString& fileName,
                             const QString& extension) {
    std::vector<XliffSourceItem> items;
    items.reserve(size_t(lines.size()));
    for (const QString& line : lines) items.push_back({idPrefix + QString::number(items.size()), {makeText(line)}});
    const QByteArray xliff = buildXliffFromSegments(items, fileName).toUtf8();
    ImportedDocument out;
    out.document = XliffCodec::import(xliff, xliffName(fileName, extension));
    out.sourceBytes = xliff;
    out.sourceFormat = QStringLiteral("xliff");
    return out;
}

ImportedDocument importPlainText(const QByteArray& bytes, const QString& fileName) {
    return importLines(plainTextLines(bytes), QStringLiteral("t"), fileName, QStringLiteral(".txt"));
}

// The target runs of every unit, in document order; a unit cut into several
// segments gets their targets joined.
std::vector<std::pair<QString, RunList>> targetsByUnit(const XliffDocument& translated) {
    std::vector<std::pair<QString, RunList>> targets;
    QHash<QString, size_t> position;
    for (const Segment& s : translated.segments()) {
        const QString& unit = s.ref().unitId;
        const auto found = position.constFind(unit);
        if (found == position.constEnd()) {
            position.insert(unit, targets.size());
            targets.emplace_back(unit, s.target());
        } else {
            RunList& runs = targets[*found].second;
            runs.insert(runs.end(), s.target().begin(), s.target().end());
        }
    }
    return targets;
}

TargetTexts asTexts(const std::vector<std::pair<QString, RunList>>& targets) {
    TargetTexts texts;
    texts.reserve(targets.size());
    for (const auto& [id, runs] : targets) texts.emplace_back(id, plainText(runs));
    return texts;
}

QByteArray mergeXliff(XliffDocument& original, const XliffDocument& translated) {
    // Unit id and mid; the file id is left out so a tool that renamed files still matches.
    const auto keyOf = [](const Segment& s) { return SegmentRef{QString(), s.ref().unitId, s.ref().mid}; };
    QHash<SegmentRef, const Segment*> byRef;
    for (const Segment& s : translated.segments())
        if (!byRef.contains(keyOf(s))) byRef.insert(keyOf(s), &s);
    for (Segment& s : original.segments())
        if (const Segment* t = byRef.value(keyOf(s))) s.replaceTarget(t->target(), t->state());
    return XliffCodec::exportDocument(original, original.changedSegments());
}

QByteArray mergePdf(const XliffDocument& original, const XliffDocument& translated, const QString& fileName) {
    QHash<QString, QString> targets;
    for (const auto& [id, runs] : targetsByUnit(translated)) targets.insert(id, plainText(runs));
    std::vector<QString> lines;
    for (const Segment& s : original.segments()) {
        const QString target = targets.value(s.ref().unitId);
        lines.push_back(isBlank(target) ? s.sourceText() : target);
    }
    QString title = QFileInfo(fileName).completeBaseName();
    if (title.isEmpty()) title = QStringLiteral("translated");
    return buildTranslatedDocx(lines, title);
}

}  // namespace

ImportedDocument importDocumentBytes(const QByteArray& bytes, const QString& fileName) {
    const QString lower = fileName.toLower();
    for (const char* format : {"docx", "pptx", "xlsx", "pdf"})
        if (lower.endsWith(u'.' + QLatin1String(format))) return importAs(bytes, QLatin1String(format), fileName);
    if (lower.endsWith(QStringLiteral(".txt")) || lower.endsWith(QStringLiteral(".md")))
        return importPlainText(bytes, fileName);
    return importAs(bytes, QStringLiteral("xliff"), fileName);
}

ImportedDocument rebuildDocument(const QByteArray& sourceBytes, const QString& sourceFormat, const QString& fileName) {
    return importAs(sourceBytes, sourceFormat, fileName);
}

QByteArray mergeTranslation(ImportedDocument& original, const XliffDocument& translated, const QString& fileName) {
    if (original.docx) return original.docx->exportRuns(targetsByUnit(translated));
    if (original.pptx) return original.pptx->exportTexts(asTexts(targetsByUnit(translated)));
    if (original.xlsx) return original.xlsx->exportTexts(asTexts(targetsByUnit(translated)));
    if (original.pdf) return mergePdf(*original.document, translated, fileName);
    return mergeXliff(*original.document, translated);
}

ImportedDocument importRecognisedLines(const QStringList& lines, const QString& fileName) {
    return importLines(lines, QStringLiteral("o"), fileName, QStringLiteral(".pdf"));
}

}  // namespace lumo
