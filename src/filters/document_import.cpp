#include "filters/document_import.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/text_import.h"
#include "xliff/xliff_encoding.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <set>

namespace lumo {

namespace {

// The name the generated XLIFF is read under: the extension replaced by ".xlf".
QString xliffName(const QString& fileName, const QString& extension) {
    if (!fileName.endsWith(extension, Qt::CaseInsensitive)) return fileName;
    return fileName.left(fileName.size() - extension.size()) + QStringLiteral(".xlf");
}

QString extensionOf(DocumentFormat format) { return u'.' + formatKey(format); }

// Whether a text has a word to translate: a header or footer of page numbers
// and dashes alone reads the same in any language.
bool hasWords(const RunList& runs) {
    const QString text = plainText(runs);
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// Reads the file with its filter, keeping the units of optional content `keep`
// accepts; `leftOut`, when given, collects the optional content of the units
// left out that have words.
template <typename Keep>
ImportedDocument importWith(const FormatFilter& filter, const QByteArray& bytes, const QString& fileName,
                            const LanguagePair& languages, Keep keep, std::set<OptionalContent>* leftOut = nullptr,
                            InlineTagRule tags = InlineTagRule::byFormatting) {
    FilterImport read = filter.import(bytes, tags);
    std::erase_if(read.segments, [&](const XliffSourceItem& s) {
        const OptionalContent content = filter.contentOf(s.id);
        if (content == OptionalContent::none || keep(s.id, content)) return false;
        if (leftOut && hasWords(s.runs)) leftOut->insert(content);
        return true;
    });
    const QString xliff = buildXliffFromSegments(read.segments, fileName, languages.source, languages.target);
    ImportedDocument out;
    out.document = XliffCodec::import(encodeText(xliff, XliffEncoding::utf8, false),
                                      xliffName(fileName, extensionOf(filter.format())));
    out.sourceBytes = bytes;
    out.format = filter.format();
    out.notes = std::move(read.notes);
    return out;
}

ImportedDocument importXliff(const QByteArray& bytes, const QString& fileName) {
    ImportedDocument out;
    out.document = XliffCodec::import(bytes, xliffName(fileName, QStringLiteral(".txt")));
    out.sourceBytes = bytes;
    return out;
}

// Lines that become segments of their own (ids idPrefix + index); the
// generated XLIFF is what the project keeps, the file itself is never written back.
template <typename Lines>
ImportedDocument importLines(const Lines& lines, const QString& idPrefix, const QString& fileName,
                             const QString& extension, const LanguagePair& languages) {
    std::vector<XliffSourceItem> items;
    items.reserve(size_t(lines.size()));
    for (const QString& line : lines) items.push_back({idPrefix + QString::number(items.size()), {makeText(line)}});
    const QByteArray xliff = buildXliffFromSegments(items, fileName, languages.source, languages.target).toUtf8();
    ImportedDocument out;
    out.document = XliffCodec::import(xliff, xliffName(fileName, extension));
    out.sourceBytes = xliff;
    return out;
}

QByteArray mergeXliff(const QByteArray& original, const XliffDocument& translated, const QString& fileName) {
    const std::unique_ptr<XliffDocument> document = XliffCodec::import(original, fileName);
    // Unit id and mid; the file id is left out so a tool that renamed files still matches.
    const auto keyOf = [](const Segment& s) { return SegmentRef{QString(), s.ref().unitId, s.ref().mid}; };
    QHash<SegmentRef, const Segment*> byRef;
    for (const Segment& s : translated.segments())
        if (!byRef.contains(keyOf(s))) byRef.insert(keyOf(s), &s);
    for (Segment& s : document->segments())
        if (const Segment* t = byRef.value(keyOf(s))) s.replaceTarget(t->target(), t->state());
    return XliffCodec::exportDocument(*document, document->changedSegments());
}

// The original's name with the ending of the format the merge wrote.
QString mergedName(const QString& fileName, DocumentFormat original, DocumentFormat merged) {
    if (original == merged && !fileName.isEmpty()) return fileName;
    const QString stem = QFileInfo(fileName).completeBaseName();
    return (stem.isEmpty() ? QStringLiteral("translated") : stem) + extensionOf(merged);
}

}  // namespace

ImportedDocument importDocumentBytes(const QByteArray& bytes, const QString& fileName, const ImportOptions& options,
                                     const LanguagePair& languages) {
    const auto included = [&options](const QString&, OptionalContent content) { return options.includes(content); };
    for (const FormatFilter* filter : formatFilters()) {
        if (!fileName.endsWith(extensionOf(filter->format()), Qt::CaseInsensitive)) continue;
        std::set<OptionalContent> leftOut;
        ImportedDocument out = importWith(*filter, bytes, fileName, languages, included, &leftOut);
        // Said once, whatever the number of parts: a translator who does not
        // know would deliver the document with its English header or footer.
        const bool headers = leftOut.contains(OptionalContent::headers);
        const bool footers = leftOut.contains(OptionalContent::footers);
        if (headers || footers) out.notices << messages::docxPartsLeftOut(headers, footers);
        return out;
    }
    if (fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
        fileName.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive))
        return importLines(plainTextLines(bytes), QStringLiteral("t"), fileName, QStringLiteral(".txt"), languages);
    return importXliff(bytes, fileName);
}

ImportedDocument rebuildDocument(const QByteArray& sourceBytes, DocumentFormat format, const QString& fileName,
                                 const std::function<bool(const QString& unitId)>& storedUnit,
                                 const LanguagePair& languages, InlineTagRule tags) {
    const FormatFilter* filter = formatFilter(format);
    if (!filter) return importXliff(sourceBytes, fileName);
    return importWith(
        *filter, sourceBytes, fileName, languages,
        [&storedUnit](const QString& id, OptionalContent) { return !storedUnit || storedUnit(id); }, nullptr, tags);
}

MergedDocument mergeTranslation(DocumentFormat format, const QByteArray& original, const XliffDocument& translated,
                                const QString& fileName, const MergeOptions& options) {
    const FormatFilter* filter = formatFilter(format);
    if (!filter) return {mergeXliff(original, translated, fileName), fileName, {}};
    MergeRequest request{fileName, QStringLiteral("fa"), options};
    if (!translated.files().empty() && translated.files().front().targetLanguage)
        request.targetLanguage = *translated.files().front().targetLanguage;
    FilterMerge merged = filter->merge(original, targetsByUnit(translated), request);
    return {std::move(merged.bytes), mergedName(fileName, format, filter->mergedFormat()), std::move(merged.notes)};
}

ImportedDocument importRecognisedLines(const QStringList& lines, const QString& fileName,
                                       const LanguagePair& languages) {
    return importLines(lines, QStringLiteral("o"), fileName, QStringLiteral(".pdf"), languages);
}

}  // namespace lumo
