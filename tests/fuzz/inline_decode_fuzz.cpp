// Decodes arbitrary text against a codec with nested, self-closing and plain
// tags: decoding reports every fault as a result and never crashes.

#include "domain/inline_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumo;
    static const RunList runs = {
        makeInline("g", {{"id", "1"}}, {makeText("a"), makeInline("x", {{"id", "2"}}, {}, true)}),
        makeText(" b "),
        makeInline("g", {{"id", "3"}}, {makeInline("g", {{"id", "4"}}, {makeText("c")})}),
    };
    static const InlineCodec codec = InlineCodec::fromRuns(runs);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const InlineDecodeResult result = codec.decode(text);
    if (result.ok()) {
        // Runs that decoded must survive their own encode/decode round trip.
        const InlineCodec again = InlineCodec::fromRuns(*result.runs);
        if (!again.decode(again.encode(*result.runs)).ok()) __builtin_trap();
    }
    return 0;
}
