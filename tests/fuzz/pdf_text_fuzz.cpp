// Feeds arbitrary bytes to the PDF text filter: the string scraper on the
// bytes as one content stream, the scraper over the file's streams, and the
// full import (Poppler's text layer, the size checks): nothing may crash or
// run away.
//   build-fuzz/tests/fuzz/pdf_text_fuzz -max_total_time=120 CORPUS

#include "domain/errors.h"
#include "filters/pdf_filter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    lumo::scrapeStreamLines(input);
    for (const bool full : {false, true}) {
        try {
            const lumo::PdfTextReader filter;
            if (full)
                filter.read(input);
            else
                filter.scrape(input);
        } catch (const lumo::LumoError&) {
        }
    }
    return 0;
}
