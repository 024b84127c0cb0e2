// Feeds arbitrary bytes to the XLSX filter: input that starts like a ZIP
// archive ("PK") is the whole package; otherwise the input is cut at NUL
// bytes into a worksheet, the shared strings, the workbook and its
// relationships. Every segment of an accepted workbook is written back and
// the result read again: nothing may crash.
//   build-fuzz/tests/fuzz/xlsx_import_fuzz -max_total_time=120 CORPUS

#include "domain/errors.h"
#include "filters/xlsx_filter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        QByteArray package = input;
        if (!input.startsWith("PK")) {
            const QList<QByteArray> parts = input.split('\0');
            const QStringList names{"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                                    "xl/_rels/workbook.xml.rels"};
            std::vector<std::pair<QString, QByteArray>> entries;
            for (qsizetype i = 0; i < parts.size() && i < names.size(); ++i) entries.emplace_back(names[i], parts[i]);
            package = lumo::ZipPackage::create(entries);
        }
        const lumo::XlsxFilter filter;
        lumo::UnitTargets targets;
        for (const lumo::XliffSourceItem& s : filter.import(package).segments)
            targets.push_back({s.id, {lumo::makeText(lumo::plainText(s.runs) + QStringLiteral(" ترجمه "))}});
        filter.import(filter.merge(package, targets, {}).bytes);
    } catch (const lumo::LumoError&) {
    }
    return 0;
}
