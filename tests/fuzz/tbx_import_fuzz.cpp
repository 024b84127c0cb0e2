// Feeds arbitrary bytes to the TBX reader for a plain and a regional
// language pair: it gives term pairs or raises FormatError, and never crashes.
//   build-fuzz/tests/fuzz/tbx_import_fuzz -max_total_time=120 CORPUS

#include "domain/errors.h"
#include "terminology/tbx.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        lumo::parseTbx(bytes, QStringLiteral("en"), QStringLiteral("fa"));
        lumo::parseTbx(bytes, QStringLiteral("en-US"), QStringLiteral("fa-IR"));
    } catch (const lumo::LumoError&) {
    }
    return 0;
}
