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
        const lumo::PptxFilter filter;
        lumo::UnitTargets longer, shorter;
        for (const lumo::XliffSourceItem& s : filter.import(package).segments) {
            const QString text = lumo::plainText(s.runs);
            longer.push_back({s.id, {lumo::makeText(text + QStringLiteral(" one two  three "))}});
            shorter.push_back({s.id, {lumo::makeText(text.left(text.size() / 2) + QStringLiteral(" z"))}});
        }
        filter.merge(package, longer, {});
        filter.import(filter.merge(package, shorter, {}).bytes);
    } catch (const lumo::LumoError&) {
    }
    return 0;
}
