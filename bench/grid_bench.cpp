// The translation grid's speed on a 50,000-segment document of the corpus's
// text, offscreen, each figure beside a reference measured in the same run:
// - import to the grid's first paint, against reading the same file and
//   painting its sources in a plain word-wrapped QListView;
// - scrolling from top to bottom a page at a time (scroll bar value plus its
//   page step, then the frame painted), each frame timed, median and p99,
//   against the plain QListView of the same 50,000 sources, same size and
//   font, scrolled the same way;
// - one jump from the top to the end, to painted, against the same view;
// - 1,000 steps of Ctrl+Down (the next-segment command), the memory lookup
//   each step schedules run before the frame, against the lookups alone;
// - resident memory after opening and after scrolling the whole document,
//   and the live target editors left, against the rows the view shows.
// A document that does not open, or anything that throws, ends the run with
// exit code 1. A small run (bench_size.h): 300 segments, a memory of 1,000
// entries, 20 steps.

#include "app/clock.h"
#include "app/editor_controller.h"
#include "app/headless_file_gateway.h"
#include "async/await_task.h"
#include "bench_size.h"
#include "domain/file_io.h"
#include "longest_gap.h"
#include "tm_corpus.h"
#include "ui/shell/app_frame.h"
#include "ui/shell/editor_commands.h"
#include "ui/shell/editor_page.h"
#include "ui/grid/segment_grid.h"
#include "ui/grid/target_editor.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <stdexcept>

using namespace lumo;
using namespace lumo::bench;

namespace {

const int kSegments = sized(50000, 300);
const size_t kMemoryEntries = sized<size_t>(20000, 1000);
constexpr int kLookupDebounceMs = 180;  // the controller's wait before it looks up

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(p * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

std::string summary(const std::vector<double>& ms) {
    return "median " + std::to_string(percentile(ms, 0.5)) + " ms, p99 " + std::to_string(percentile(ms, 0.99)) +
           " ms over " + std::to_string(ms.size());
}

// Resident memory of this process, in MiB.
double residentMib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) throw std::runtime_error("no /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    throw std::runtime_error("no VmRSS in /proc/self/status");
}

// Milliseconds from now until `view`'s viewport is first painted after `ready`
// returns true (the content is in), the event loop turning meanwhile.
class FirstPaint : public QObject {
public:
    FirstPaint(QAbstractScrollArea& view, std::function<bool()> ready) : m_ready(std::move(ready)) {
        view.viewport()->installEventFilter(this);
        m_clock.start();
    }
    // Waits for that paint, or until `failed` returns true (the content will
    // never come): then -1.
    double waitMs(const std::function<bool()>& failed = [] { return false; }) {
        while (m_ms < 0 && !failed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return m_ms;
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_ms < 0 && m_ready()) m_ms = m_clock.nsecsElapsed() / 1e6;
        return false;
    }

private:
    std::function<bool()> m_ready;
    QElapsedTimer m_clock;
    double m_ms = -1;
};

// One frame: `change`, the events it posted (layouts, placing widgets), then
// the viewport painted.
double frameMs(QAbstractScrollArea& view, const std::function<void()>& change) {
    QElapsedTimer clock;
    clock.start();
    change();
    QApplication::processEvents();
    // What the event loop does between frames: widgets let go of are deleted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

void toTop(QAbstractScrollArea& view) {
    view.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    view.viewport()->repaint();
}

// Each frame of scrolling from the top to the bottom, a page at a time.
std::vector<double> scrollPages(QAbstractScrollArea& view) {
    toTop(view);
    QScrollBar* bar = view.verticalScrollBar();
    std::vector<double> frames;
    while (bar->value() < bar->maximum())
        frames.push_back(frameMs(view, [bar] { bar->setValue(bar->value() + bar->pageStep()); }));
    return frames;
}

double jumpToEndMs(QAbstractScrollArea& view) {
    toTop(view);
    QScrollBar* bar = view.verticalScrollBar();
    return frameMs(view, [bar] { bar->setValue(bar->maximum()); });
}

// Rows at least partly inside the grid's viewport.
int visibleRows(const SegmentGrid& grid) {
    const int height = grid.viewport()->height();
    int rows = 0;
    for (int row = grid.rowAt(0); row >= 0 && grid.rowRect(row).top() < height && grid.segmentAt(row); ++row) ++rows;
    return rows;
}

// The document's sources: corpus English sentences, most with a few changes,
// so the memory holds a fuzzy match for most and an exact one for some.
QStringList documentSources(const std::vector<BasePair>& bases) {
    std::vector<BasePair> english;
    for (size_t i = 0; i < bases.size(); i += 2) english.push_back(bases[i]);  // loadBasePairs: English first
    return generateQueries(english, kSegments, 2);
}

QByteArray xliffOf(const QStringList& sources) {
    std::vector<XliffSourceItem> items;
    items.reserve(size_t(sources.size()));
    for (int i = 0; i < sources.size(); ++i) items.push_back({QStringLiteral("u%1").arg(i), {makeText(sources[i])}});
    return buildXliffFromSegments(items, QStringLiteral("guide.xlf")).toUtf8();
}

}  // namespace

// grid_bench [steps]: Ctrl+Down is pressed `steps` times, 1,000 unless given
// (20 in a small run), at most once for each segment after the first.
int run(int argc, char** argv) {
    const int kSteps = std::min(argc > 1 ? std::max(1, atoi(argv[1])) : sized(1000, 20), kSegments - 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VELMORA_SYSTEM_THEME", "light");
    QApplication app(argc, argv);
    prepareApplication(app);

    QTemporaryDir dir;
    const std::vector<BasePair> bases = loadBasePairs();
    const QString path = dir.filePath("guide.xlf");
    writeFileFlushed(path, xliffOf(documentSources(bases)));
    auto projects = createProjectStore(dir.path());
    auto memory = createTranslationMemory(dir.path());
    memory->addMany(generateMemory(bases, kMemoryEntries, 1));
    auto terms = createTerminologyStore(dir.path());
    ManualClock clock;  // the lookups' debounce runs when a step says
    EditorPage page({*memory, *projects, *terms}, dir.path(), std::make_unique<HeadlessFileGateway>(), clock);
    page.resize(1440, 900);
    page.show();
    QApplication::processEvents();
    // The page makes its document part on first use (or when idle after its
    // first paint): asking for the grid makes it now, before the import.
    SegmentGrid* grid = page.grid();
    if (!grid) throw std::runtime_error("the page has no grid");

    // 1. Opening.
    double openMs = 0;
    {
        FirstPaint painted(*grid, [&] { return page.controller().totalCount() == kSegments; });
        auto import = page.importPath(path);
        openMs = painted.waitMs([&] { return import.isReady() && page.controller().totalCount() != kSegments; });
        awaitTask(std::move(import));
    }
    if (page.controller().totalCount() != kSegments)
        throw std::runtime_error("the import opened " + std::to_string(page.controller().totalCount()) + " of " +
                                 std::to_string(kSegments) +
                                 " segments: " + page.controller().error().value_or(QString()).toStdString());
    const double openedMib = residentMib();
    QListView plain;
    plain.setWordWrap(true);
    plain.setUniformItemSizes(false);
    plain.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    plain.setFont(grid->font());
    plain.resize(grid->size());
    QStringListModel plainModel;
    double plainOpenMs = 0;
    {
        FirstPaint painted(plain, [&] { return plainModel.rowCount() == kSegments; });
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the document is gone");
        const auto document = XliffCodec::import(file.readAll(), QStringLiteral("guide.xlf"));
        QStringList sources;
        for (const Segment& s : document->segments()) sources << s.sourceText();
        plainModel.setStringList(sources);
        plain.setModel(&plainModel);
        plain.show();
        plainOpenMs = painted.waitMs();
    }
    std::cout << "import to first painted grid: " << openMs << " ms; reading the file into a plain QListView "
              << plainOpenMs << " ms (" << page.controller().totalCount() << " segments, grid viewport "
              << grid->viewport()->width() << "x" << grid->viewport()->height() << ")" << std::endl;

    // 2. Scrolling a page at a time, and what it leaves behind (5).
    const std::vector<double> gridFrames = scrollPages(*grid);
    const double scrolledMib = residentMib();
    const qsizetype editors = page.findChildren<TargetEditor*>().size();
    const int gridRows = visibleRows(*grid);
    const std::vector<double> plainFrames = scrollPages(plain);
    std::cout << "scrolling a page at a time, frame: grid " << summary(gridFrames) << "; plain QListView "
              << summary(plainFrames) << "; p99 ratio " << percentile(gridFrames, 0.99) / percentile(plainFrames, 0.99)
              << std::endl;

    // 3. One jump to the end.
    const double gridJump = jumpToEndMs(*grid);
    const double plainJump = jumpToEndMs(plain);
    std::cout << "jump from top to end, to painted: grid " << gridJump << " ms; plain QListView " << plainJump << " ms"
              << std::endl;

    // 4. Ctrl+Down with the memory looked up at each step.
    EditorController& controller = page.controller();
    controller.setActiveSegment(&controller.document()->segments().front());
    toTop(*grid);
    QAction* next = page.commands().nextSegment;
    std::vector<double> steps;
    size_t withMatches = 0;
    for (int i = 0; i < kSteps; ++i) {
        steps.push_back(frameMs(*grid, [&] {
            next->trigger();
            clock.advance(kLookupDebounceMs);
        }));
        withMatches += controller.tmMatches().empty() ? 0 : 1;
    }
    if (controller.activeSegment() != &controller.document()->segments()[size_t(kSteps)])
        throw std::runtime_error("Ctrl+Down did not move one segment a step");
    std::vector<double> lookups;
    for (int i = 1; i <= kSteps; ++i) {
        const QString source = controller.document()->segments()[size_t(i)].sourceText();
        QElapsedTimer lookup;
        lookup.start();
        const auto matches = memory->search(source, kSourceLang, kTargetLang);
        lookups.push_back(lookup.nsecsElapsed() / 1e6);
    }
    std::cout << "Ctrl+Down x" << kSteps << " with the memory lookup (" << memory->count() << " entries, "
              << withMatches << " steps with matches), step: " << summary(steps) << "; the lookup alone "
              << summary(lookups) << " (active row " << grid->activeRow() << ")" << std::endl;

    // 5. Pre-translating the whole document with the grid open: the rows in
    // view are measured again, not the document's.
    const double quietFrame = frameMs(*grid, [] {});
    std::optional<PretranslateReport> report;
    const double pretranslateGap = longestGapMs([&] { report = awaitTask(controller.pretranslateFromTm()); });
    const double frameAfter = frameMs(*grid, [] {});
    std::cout << "pre-translating " << kSegments << " segments with the grid open: " << report->filled
              << " filled; longest gap between 16 ms ticks " << pretranslateGap << " ms; the first frame after "
              << frameAfter << " ms, a quiet frame " << quietFrame << " ms" << std::endl;

    // 6. Memory.
    std::cout << "resident memory: " << openedMib << " MiB opened, " << scrolledMib << " MiB after scrolling the whole "
              << "document (+" << scrolledMib - openedMib << " MiB); live target editors after scrolling " << editors
              << ", rows in view " << gridRows << std::endl;
    return 0;
}

int main(int argc, char** argv) { return lumo::bench::runChecked(run, argc, argv); }
