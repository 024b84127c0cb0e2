// Feeds arbitrary bytes to the glossary's CSV reader, decoded as a glossary
// file is: it gives records or raises FormatError, never crashes, and the
// records it gives come back unchanged from their own CSV.
//   build-fuzz/tests/fuzz/glossary_csv_fuzz -max_total_time=120 CORPUS

#include "domain/errors.h"
#include "domain/text_encoding.h"
#include "terminology/glossary_csv.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const std::vector<QStringList> records = lumo::parseCsv(lumo::decodeTextFile(bytes));
        if (lumo::parseCsv(lumo::buildCsv(records)) != records) __builtin_trap();
    } catch (const lumo::LumoError&) {
    }
    return 0;
}
