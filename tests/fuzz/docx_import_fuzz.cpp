// Feeds arbitrary bytes to the DOCX filter: input that starts like a ZIP
// archive ("PK") is the whole package, anything else becomes the package's
// word/document.xml. An accepted document is read for the preview and every
// segment is written back (tags kept, then dropped): nothing may crash.
//   build-fuzz/tests/fuzz/docx_import_fuzz -max_total_time=120 CORPUS

#include "domain/errors.h"
#include "filters/docx_filter.h"
#include "filters/docx_styles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QByteArray package =
            input.startsWith("PK") ? input : lumo::ZipPackage::create({{QStringLiteral("word/document.xml"), input}});
        const lumo::DocxFilter filter;
        const lumo::FilterImport r = filter.import(package);
        lumo::readDocxStyledParagraphs(lumo::DocxDocument(package));
        lumo::UnitTargets tagged, plain;
        for (const lumo::XliffSourceItem& s : r.segments) {
            tagged.push_back({s.id, s.runs});
            plain.push_back({s.id, lumo::RunList{lumo::makeText(lumo::plainText(s.runs) + QStringLiteral(" x"))}});
        }
        filter.merge(package, tagged, {});
        filter.import(filter.merge(package, plain, {}).bytes);
    } catch (const lumo::LumoError&) {
    }
    return 0;
}
