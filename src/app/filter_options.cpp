#include "app/filter_options.h"

namespace lumo {

ImportOptions importOptionsFrom(const AppSettings& settings) {
    const QString docx = formatKey(DocumentFormat::docx);
    ImportOptions options;
    options.headers = !settings.filterOption(docx, QStringLiteral("ignoreHeaders"));
    options.footers = !settings.filterOption(docx, QStringLiteral("ignoreFooters"));
    options.speakerNotes = settings.filterOption(formatKey(DocumentFormat::pptx), QStringLiteral("translateNotes"));
    return options;
}

MergeOptions mergeOptionsFrom(const AppSettings& settings, DocumentFormat format) {
    MergeOptions options;
    options.keepDirection = settings.filterOption(formatKey(format), QStringLiteral("keepDirection"));
    options.mirrorSheets = format == DocumentFormat::xlsx &&
                           settings.filterOption(formatKey(format), QStringLiteral("rightToLeftSheets"));
    return options;
}

}  // namespace lumo
