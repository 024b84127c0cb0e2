// Feeds arbitrary bytes to the XLIFF importer and, when it accepts them,
// exports the document again: neither may crash, whatever the input.

#include "domain/errors.h"
#include "xliff/xliff_document.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        auto doc = lumo::XliffCodec::import(bytes, QStringLiteral("fuzz.xlf"));
        for (auto& s : doc->segments()) s.replaceTarget(s.source());
        lumo::XliffCodec::exportDocument(*doc, doc->changedSegments());
    } catch (const lumo::LumoError&) {
    }
    return 0;
}
