/*
 * Maps each DocumentFormat to its file-ending key and to the one filter object that handles it,
 * and defines the small helpers the filter contract declares. The key table includes xliff, which
 * has no filter. registry() builds the filters once, on its first call, and both formatFilter and
 * formatFilters read from it, so every caller gets the same objects for the life of the process.
 */
#include "filters/docx_filter.h"
#include "filters/format_filter.h"
#include "filters/office_direction.h"
#include "filters/pdf_filter.h"
#include "filters/pptx_filter.h"
#include "filters/xlsx_filter.h"

#include <QHash>
#include <array>
#include <memory>

namespace lumo {

namespace {

struct Registered {
    DocumentFormat format;
    const char* key;
};

// Lookups return the first match in this order; xliff has a key here but no entry in registry().
constexpr std::array<Registered, 5> kKeys{{{DocumentFormat::xliff, "xliff"},
                                           {DocumentFormat::docx, "docx"},
                                           {DocumentFormat::pptx, "pptx"},
                                           {DocumentFormat::xlsx, "xlsx"},
                                           {DocumentFormat::pdf, "pdf"}}};

// One filter of each format, made on first use and kept for the process.
const std::vector<std::unique_ptr<const FormatFilter>>& registry() {
    // A function-local static is initialised exactly once, even when threads race on the first
    // call, and lives until the process ends, so the raw pointers handed out below stay valid.
    static const std::vector<std::unique_ptr<const FormatFilter>> filters = [] {
        std::vector<std::unique_ptr<const FormatFilter>> all;
        all.push_back(std::make_unique<DocxFilter>());
        all.push_back(std::make_unique<PptxFilter>());
        all.push_back(std::make_unique<XlsxFilter>());
        all.push_back(std::make_unique<PdfFilter>());
        return all;
    }();
    return filters;
}

}  // namespace

QString formatKey(DocumentFormat format) {
    for (const Registered& r : kKeys)
        if (r.format == format) return QLatin1String(r.key);
    // A format missing from the table falls back to the xliff key.
    return QStringLiteral("xliff");
}

std::optional<DocumentFormat> formatFromKey(const QString& key) {
    // The comparison is exact and case-sensitive: "DOCX" finds nothing, so a caller holding a file
    // ending must lower-case it first.
    for (const Registered& r : kKeys)
        if (key == QLatin1String(r.key)) return r.format;
    return std::nullopt;
}

UnitTargets targetsByUnit(const XliffDocument& translated) {
    UnitTargets targets;
    // Each unit id maps to its index in targets, so a unit's first segment fixes its place.
    // Example: segments of units u1, u2, u1 give two entries, u1 holding its first and third
    // segments' targets joined.
    QHash<QString, size_t> position;
    for (const Segment& s : translated.segments()) {
        const QString& unit = s.ref().unitId;
        const auto found = position.constFind(unit);
        if (found == position.constEnd()) {
            position.insert(unit, targets.size());
            targets.push_back({unit, s.target()});
        } else {
            RunList& runs = targets[*found].target;
            runs.insert(runs.end(), s.target().begin(), s.target().end());
        }
    }
    return targets;
}

bool MergeRequest::turnsRightToLeft(const QString& text) const {
    if (options.keepDirection) return false;
    // Only the primary subtag counts: "fa-IR", "ar_EG" and "FA" reduce to fa, ar and fa; an empty
    // language falls through to the text test.
    const QString language = targetLanguage.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    for (const char* rtl : {"fa", "ar", "he", "ur"})
        if (language == QLatin1String(rtl)) return true;
    return startsRightToLeft(text);
}

bool ImportOptions::includes(OptionalContent content) const {
    switch (content) {
    case OptionalContent::headers: return headers;
    case OptionalContent::footers: return footers;
    case OptionalContent::speakerNotes: return speakerNotes;
    case OptionalContent::none: break;
    }
    // none, and any value outside the enum, counts as included.
    return true;
}

const FormatFilter* formatFilter(DocumentFormat format) {
    for (const auto& filter : registry())
        if (filter->format() == format) return filter.get();
    return nullptr;
}

const std::vector<const FormatFilter*>& formatFilters() {
    // A second static holds non-owning pointers in registry order (DOCX, PPTX, XLSX, PDF), so
    // callers get a stable vector reference.
    static const std::vector<const FormatFilter*> all = [] {
        std::vector<const FormatFilter*> out;
        for (const auto& filter : registry()) out.push_back(filter.get());
        return out;
    }();
    return all;
}

}  // namespace lumo
