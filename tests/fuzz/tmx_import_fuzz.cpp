// Feeds arbitrary bytes to the streamed TMX reader, once with small limits
// (so the piece and segment bounds are reached) and once as a whole file:
// it hands over pairs or raises FormatError, and never crashes.
//   build-fuzz/tests/fuzz/tmx_import_fuzz -max_total_time=120 CORPUS

#include "domain/errors.h"
#include "memory/tmx.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QStringList warnings;
        lumo::readTmx(device, warnings, [](lumo::TmEntry&&) {}, lumo::TmxLimits{256, 64});
    } catch (const lumo::LumoError&) {
    }
    try {
        QStringList warnings;
        lumo::parseTmx(bytes, warnings);
    } catch (const lumo::LumoError&) {
    }
    return 0;
}
