// DOCX import and merge on a document whose word/document.xml is about 20 MB,
// shaped like what Word writes (paragraph and run properties, revision ids,
// a third of the paragraphs in several formatted runs). Rates are MB (10^6
// bytes) of uncompressed document.xml per second; the target is 50 MB/s for
// import and at least as much for merge.
//
//   build/bench/docx_bench --benchmark_min_time=2
//
// A small run (bench_size.h) builds a document.xml of about 60 kB (some 300
// paragraphs) and runs each benchmark once.

#include "bench_size.h"
#include "filters/document_import.h"
#include "filters/docx_filter.h"
#include "filters/zip_package.h"
#include "xliff/xliff_document.h"

#include <benchmark/benchmark.h>

namespace {

using namespace lumo;
using namespace lumo::bench;

const QByteArray kRunProperties = R"(<w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/><w:sz w:val="22"/></w:rPr>)";

QByteArray paragraph(int i) {
    const QByteArray number = QByteArray::number(i);
    QByteArray p =
        R"(<w:p w:rsidR="00A1)" + number.right(4).rightJustified(4, '0') +
        R"(" w:rsidRDefault="00B2C3D4"><w:pPr><w:pStyle w:val="Normal"/><w:spacing w:after="120"/><w:jc w:val="both"/></w:pPr>)";
    if (i % 3 == 0) {
        p += "<w:r>" + kRunProperties + R"(<w:t xml:space="preserve">Paragraph )" + number +
             " begins here, </w:t></w:r>";
        p += R"(<w:r><w:rPr><w:b/><w:sz w:val="22"/></w:rPr><w:t>with bold words</w:t></w:r>)";
        p += "<w:r>" + kRunProperties +
             R"(<w:t xml:space="preserve"> and ends after a plain stretch of text.</w:t></w:r>)";
    } else {
        p += "<w:r>" + kRunProperties + "<w:t>Paragraph " + number +
             " holds one sentence of ordinary body text, long enough to look like a real document.</w:t></w:r>";
    }
    return p + "</w:p>";
}

struct BigDocx {
    QByteArray package;
    qsizetype documentXmlSize = 0;
};

const BigDocx& bigDocx() {
    static const BigDocx docx = [] {
        QByteArray xml =
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
        for (int i = 0; xml.size() < sized(20'000'000, 60'000); ++i) xml += paragraph(i);
        xml += R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)";
        const QByteArray styles = "<w:styles/>";
        return BigDocx{ZipPackage::create({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                           {QStringLiteral("word/document.xml"), xml},
                                           {QStringLiteral("word/styles.xml"), styles}}),
                       xml.size()};
    }();
    return docx;
}

void reportRate(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * bigDocx().documentXmlSize);
    state.counters["MB/s"] = benchmark::Counter(double(state.iterations()) * double(bigDocx().documentXmlSize) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// Runs the import and frees its result outside the measured time: freeing
// happens when the document is closed, not while the translator waits.
template <typename Import>
void measureImport(benchmark::State& state, Import import) {
    for (auto _ : state) {
        auto result = import();
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
    reportRate(state);
}

// The filter alone: unzip, parse, paragraphs and their tagged runs.
void BM_DocxFilterImport(benchmark::State& state) {
    measureImport(state, [] { return DocxFilter().import(bigDocx().package); });
}
BENCHMARK(BM_DocxFilterImport)->Unit(benchmark::kMillisecond)->Apply(onceWhenSmall);

// What opening the file does: the filter, the XLIFF built from its segments
// and read back into the document the editor holds.
void BM_DocxImportToXliff(benchmark::State& state) {
    measureImport(state, [] { return importDocumentBytes(bigDocx().package, QStringLiteral("big.docx")); });
}
BENCHMARK(BM_DocxImportToXliff)->Unit(benchmark::kMillisecond)->Apply(onceWhenSmall);

// Every paragraph translated (tags kept) and written back into the package,
// which is read again from the original bytes on every merge.
void BM_DocxMerge(benchmark::State& state) {
    ImportedDocument original = importDocumentBytes(bigDocx().package, QStringLiteral("big.docx"));
    for (Segment& s : original.document->segments()) {
        RunList target;
        for (const RunPtr& run : s.source()) {
            if (run->isText()) {
                target.push_back(makeText(QStringLiteral("متن ترجمه‌شده‌ی بند")));
            } else {
                const auto& tag = static_cast<const InlineRun&>(*run);
                target.push_back(makeInline(tag.tag(), tag.attributes(), {makeText(QStringLiteral("ترجمه "))}));
            }
        }
        s.replaceTarget(std::move(target));
    }
    const auto translated =
        XliffCodec::import(XliffCodec::exportDocument(*original.document, original.document->changedSegments()),
                           QStringLiteral("big.xlf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            mergeTranslation(original.format, original.sourceBytes, *translated, QStringLiteral("big.docx")));
    reportRate(state);
}
BENCHMARK(BM_DocxMerge)->Unit(benchmark::kMillisecond)->Apply(onceWhenSmall);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
