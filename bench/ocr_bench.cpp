// OCR of an A4 scan at 300 dpi (English text from the corpus, drawn into an
// image, written as PDF pages without a text layer) with the real Poppler and
// Tesseract, page by page with one engine per run.
//
//   build/bench/ocr_bench                        seconds per page, 1- and 10-page runs; the
//                                                cost of starting an engine (model load)
//   build/bench/ocr_bench --memory               resident memory per page and peak, 1 and 10 pages
//   build/bench/ocr_bench --write-fixtures DIR   scan1.pdf (the first page), scan.pdf (all 10),
//                                                the pages as the engine sees them (page-NN.png,
//                                                300 dpi) and pages.txt listing them, for
//                                                bench/ocr_compare.sh
//
// A small run (bench_size.h) makes 1- and 2-page scans of A6 pages at 300 dpi
// with two paragraphs each, and runs each benchmark once.

#include "bench_size.h"
#include "domain/file_io.h"
#include "ocr/ocr_pipeline.h"
#include "ocr/poppler_rasterizer.h"
#include "ocr/tesseract_engine.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using namespace lumo::bench;

constexpr int kDpi = 300;
// The pages of the longer scan, and the paragraphs on a page at most.
const int kPages = sized(10, 2);
const int kParagraphs = sized(1000, 2);
const QPageSize kPageSize(sized(QPageSize::A4, QPageSize::A6));
const double kWidthInches = kPageSize.size(QPageSize::Inch).width();
const double kHeightInches = kPageSize.size(QPageSize::Inch).height();

// Longer English sentences of the corpus (plain ASCII prose), so pages look
// like a scanned English document.
QStringList sentences() {
    QStringList out;
    const QStringList lines = QString::fromUtf8(lumo::readWholeFile(LUMO_CORPUS_DIR "/pairs.tsv")).split(u'\n');
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 2 || fields[1].size() <= 40) continue;
        const QString& sentence = fields[1];
        if (std::all_of(sentence.begin(), sentence.end(), [](QChar c) { return c >= u' ' && c < u'~' && c != u'<'; }))
            out << sentence;
    }
    return out;
}

// One page of prose at 11 pt with 1-inch margins.
QImage page(const QStringList& text, qsizetype& next) {
    QImage scan(int(kWidthInches * kDpi), int(kHeightInches * kDpi), QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter painter(&scan);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(11 * kDpi / 72);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect area = scan.rect().adjusted(kDpi, kDpi, -kDpi, -kDpi);
    const QFontMetrics metrics(font);
    int y = area.top();
    for (int paragraphs = 0; paragraphs < kParagraphs && y + metrics.height() * 4 < area.bottom(); ++paragraphs) {
        QString paragraph = text[next++ % text.size()];
        paragraph += u' ' + text[next++ % text.size()];
        const QRect used =
            painter.boundingRect(QRect(area.left(), y, area.width(), area.bottom() - y), Qt::TextWordWrap, paragraph);
        if (used.bottom() > area.bottom()) break;
        painter.drawText(used, Qt::TextWordWrap, paragraph);
        y = used.bottom() + metrics.height();
    }
    return scan;
}

QByteArray scanPdf(int pages) {
    static const QStringList text = sentences();
    qsizetype next = 0;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDpi);
    writer.setPageSize(kPageSize);
    writer.setPageMargins(QMarginsF());
    QPainter pdf(&writer);
    for (int p = 0; p < pages; ++p) {
        if (p > 0) writer.newPage();
        const QImage image = page(text, next);
        pdf.drawImage(QRect(QPoint(0, 0), image.size()), image);
    }
    pdf.end();
    return bytes;
}

// The 1-page or the kPages-page scan.
const QByteArray& scan(int pages) {
    static const QByteArray one = scanPdf(1), all = scanPdf(kPages);
    return pages == 1 ? one : all;
}

void BM_OcrPipeline(benchmark::State& state) {
    const int pages = int(state.range(0));
    const lumo::OcrModules modules = lumo::locateOcrModules(QString());
    const lumo::PopplerRasterizer rasterizer;
    const lumo::TesseractEngine engine(modules.tesseractLibrary, modules.tessdataFolder);
    const lumo::OcrPipeline pipeline(rasterizer, engine);
    const QByteArray& pdf = scan(pages);  // drawn before the clock starts
    qsizetype characters = 0;
    for (auto _ : state) characters = pipeline.run(pdf, QStringLiteral("eng")).text.size();
    if (characters == 0) state.SkipWithError("no text was recognised");
    state.counters["s_per_page"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["characters"] = double(characters);
}

BENCHMARK(BM_OcrPipeline)->Arg(1)->Arg(kPages)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Starting an engine for "eng" and ending it: what a fresh engine for every
// page would add to each page.
void BM_TesseractStart(benchmark::State& state) {
    const lumo::OcrModules modules = lumo::locateOcrModules(QString());
    const lumo::TesseractEngine engine(modules.tesseractLibrary, modules.tessdataFolder);
    for (auto _ : state) benchmark::DoNotOptimize(engine.start(QStringLiteral("eng")));
}
BENCHMARK(BM_TesseractStart)->Unit(benchmark::kMillisecond)->Apply(minTimeOrOnce<2>)->UseRealTime();

// A memory figure of this process in kB ("VmRSS:", "VmHWM:").
long statusKb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// Resident memory after each page and the run's peak, for a 1- and a 10-page
// scan, each in a child process of its own so one run does not colour the other.
int measureMemory() {
    for (const int pages : {1, kPages}) {
        const QByteArray& pdf = scan(pages);
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            const lumo::OcrModules modules = lumo::locateOcrModules(QString());
            const lumo::PopplerRasterizer rasterizer;
            const lumo::TesseractEngine engine(modules.tesseractLibrary, modules.tessdataFolder);
            FILE* clear = std::fopen("/proc/self/clear_refs", "w");
            if (clear) {
                std::fputs("5", clear);
                std::fclose(clear);
            }
            const long before = statusKb("VmRSS:");
            std::printf("%2d page(s): resident after each page / peak (MB):", pages);
            lumo::OcrPipeline(rasterizer, engine).run(pdf, QStringLiteral("eng"), [](int, int) {
                std::printf(" %.0f/%.0f", statusKb("VmRSS:") / 1e3, statusKb("VmHWM:") / 1e3);
            });
            std::printf("\n            peak above the start: %.0f MB\n", (statusKb("VmHWM:") - before) / 1e3);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}

int writeFixtures(const QString& folder) {
    QDir().mkpath(folder);
    const QDir dir(folder);
    lumo::writeFileAtomically(dir.filePath(QStringLiteral("scan1.pdf")), scan(1));
    lumo::writeFileAtomically(dir.filePath(QStringLiteral("scan.pdf")), scan(kPages));
    // The very pixels the engine is given, with their resolution recorded.
    const auto document = lumo::PopplerRasterizer().open(scan(kPages));
    QStringList list;
    for (int i = 0; i < document->pageCount(); ++i) {
        const QString path = dir.filePath(QStringLiteral("page-%1.png").arg(i + 1, 2, 10, QChar(u'0')));
        if (!document->renderPage(i, kDpi)->image().save(path)) return 1;
        list << path;
    }
    lumo::writeFileAtomically(dir.filePath(QStringLiteral("pages.txt")), list.join(u'\n').toUtf8() + '\n');
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for drawing the scans
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory") == 0) return measureMemory();
        if (std::strcmp(argv[i], "--write-fixtures") == 0 && i + 1 < argc)
            return writeFixtures(QString::fromLocal8Bit(argv[i + 1]));
    }
    return runBenchmarks(argc, argv);
}
