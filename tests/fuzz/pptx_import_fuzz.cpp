// Feeds arbitrary bytes to the PPTX filter: input that starts like a ZIP
// archive ("PK") is the whole package, anything else becomes its only slide.
// Every segment of an accepted deck is written back with a longer and a
// shorter translation, spreading words over the runs: nothing may crash.
//   build-fuzz/tests/fuzz/pptx_import_fuzz -max_total_time=120 CORPUS

#include "domain/errors.h"
#include "filters/pptx_filter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QByteArray package =
            input.startsWith("PK") ? input : lumo::ZipPackage::create({{QStringLiteral("ppt/slides/slide1.xml"), input}});
        const lumo::PptxImportResult r = lumo::PptxFilter::import(package);
        lumo::TargetTexts longer, shorter;
        for (const lumo::PptxSegment& s : r.segments) {
            longer.emplace_back(s.id, s.text + QStringLiteral(" one two  three "));
            shorter.emplace_back(s.id, s.text.left(s.text.size() / 2) + QStringLiteral(" z"));
        }
        r.document->exportTexts(longer);
        lumo::PptxFilter::import(r.document->exportTexts(shorter));
    } catch (const lumo::LumoError&) {
    }
    return 0;
}
