// The editor controller at real size, as the UI thread meets it: opening a
// 50,000-segment project, moving the active segment one step (the memory
// lookup waits for the debounce), the debounced lookup itself, writing 1,000
// edits, and pre-translating all 50,000 segments from a 100,000-entry memory
// (beside one search per segment, the way it used to look up), and finding,
// replacing all and filtering over the pre-translated segments.
// The segments and the memory are drawn from the repository's corpus, so most
// segments have a fuzzy match and some an exact one. A small run
// (bench_size.h): 300 segments, 1,000 entries, 100 edits, each benchmark once.

#include "app/editor_controller.h"
#include "app/headless_file_gateway.h"
#include "async/await_task.h"
#include "bench_size.h"
#include "memory/tm_candidate_index.h"
#include "memory/tm_pairs.h"
#include "tm_corpus.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

using namespace lumo;
using namespace lumo::bench;

namespace {

const int kSegments = sized(50000, 300);
const size_t kMemoryEntries = sized<size_t>(100000, 1000);
// The edits an autosave writes, spread over the document.
const int kEdits = sized(1000, 100);
const size_t kEditStride = size_t(kSegments / kEdits);

// A data folder with a 100,000-entry memory and one 50,000-segment project.
struct Workplace {
    QTemporaryDir dir;
    std::unique_ptr<ProjectStore> projects = createProjectStore(dir.path());
    std::unique_ptr<TerminologyStore> terminology = createTerminologyStore(dir.path());
    SqliteTranslationMemory memory{dir.filePath("tm.db")};
    QString projectId;
    QByteArray xliff;  // the project's source

    Workplace() {
        const std::vector<BasePair> bases = loadBasePairs();
        memory.addMany(generateMemory(bases, kMemoryEntries, 1));
        const QStringList sources = generateQueries(bases, kSegments, 2);
        std::vector<XliffSourceItem> items;
        items.reserve(kSegments);
        for (int i = 0; i < kSegments; ++i) items.push_back({QStringLiteral("u%1").arg(i), {makeText(sources[i])}});
        xliff = buildXliffFromSegments(items, "guide.xlf").toUtf8();
        projectId =
            projects
                ->create(XliffCodec::import(xliff, "guide.xlf"), "Guide", xliff, QStringLiteral("guide.xlf"), "xliff")
                .summary.id;
    }

    std::unique_ptr<EditorController> controller(Clock& clock) {
        return std::make_unique<EditorController>(
            memory, *projects, *terminology, std::make_unique<HeadlessFileGateway>(std::nullopt), clock, dir.path());
    }
};

Workplace& workplace() {
    static Workplace instance;
    return instance;
}

// A controller with the big project open, on a clock that moves when told.
struct OpenEditor {
    ManualClock clock;
    std::unique_ptr<EditorController> c = workplace().controller(clock);
    OpenEditor() { c->openProject(workplace().projectId); }
    ~OpenEditor() { c->dispose(); }
};

// The floor for opening: the project store's own open (document rebuilt,
// stored rows laid over it).
void BM_StoreOpen50k(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(workplace().projects->open(workplace().projectId).document.get());
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_StoreOpen50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(5));

void BM_OpenProject50k(benchmark::State& state) {
    ManualClock clock;
    for (auto _ : state) {
        auto c = workplace().controller(clock);
        c->openProject(workplace().projectId);
        if (c->totalCount() != kSegments) {
            state.SkipWithError("project did not open");
            break;
        }
        state.PauseTiming();
        c->dispose();
        state.ResumeTiming();
    }
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_OpenProject50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(5));

// A new project from the 50,000-unit XLIFF: the file is read on a worker
// thread (BM_ReadXliff50k alone), the project written on the UI thread.
void BM_ImportXliff50k(benchmark::State& state) {
    ManualClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto store = createProjectStore(folder.path());
        EditorController c(workplace().memory, *store, *workplace().terminology,
                           std::make_unique<HeadlessFileGateway>(std::nullopt), clock, folder.path());
        state.ResumeTiming();
        awaitTask(c.createProjectFrom({"guide.xlf", workplace().xliff, "guide.xlf"}));
        if (c.totalCount() != kSegments) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        c.dispose();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportXliff50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(3))->UseRealTime();

void BM_ReadXliff50k(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(XliffCodec::import(workplace().xliff, "guide.xlf").get());
}
BENCHMARK(BM_ReadXliff50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(3));

// One step of the active segment, as an arrow key gives it: the lookup is
// only scheduled.
void BM_NextSegmentStep(benchmark::State& state) {
    OpenEditor editor;
    EditorController* c = editor.c.get();
    for (auto _ : state) {
        c->nextSegment();
        if (c->activeSegment()->ordinal() == kSegments - 1) {
            state.PauseTiming();
            c->setActiveSegment(&c->document()->segments().front());
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_NextSegmentStep)->Unit(benchmark::kMicrosecond)->Apply(onceWhenSmall);

// A step followed by the lookup the debounce then runs on the UI thread.
void BM_StepAndDebouncedLookup(benchmark::State& state) {
    OpenEditor editor;
    EditorController* c = editor.c.get();
    size_t found = 0;
    for (auto _ : state) {
        c->nextSegment();
        editor.clock.advance(180);
        found += c->tmMatches().empty() ? 0 : 1;
    }
    state.counters["with_matches"] = benchmark::Counter(double(found) / double(state.iterations()));
}
BENCHMARK(BM_StepAndDebouncedLookup)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(2000));

// The autosave of 1,000 edited segments (the edits themselves not timed).
void BM_Flush1000Edits(benchmark::State& state) {
    OpenEditor editor;
    EditorController* c = editor.c.get();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < kEdits; ++i) {
            const Segment& s = c->document()->segments()[size_t(i) * kEditStride];
            c->updateTarget(s, QStringLiteral("ترجمه\u200cی جمله\u200cی %1، دور %2").arg(i).arg(round));
        }
        state.ResumeTiming();
        c->flushAutosave(false);
    }
    if (c->error()) state.SkipWithError(c->error()->toStdString().c_str());
}
BENCHMARK(BM_Flush1000Edits)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(5));

// The floor for the autosave: the store writing the same 1,000 segments.
void BM_StoreSave1000(benchmark::State& state) {
    ProjectSession session = workplace().projects->open(workplace().projectId);
    std::vector<const Segment*> edited;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        edited.clear();
        for (int i = 0; i < kEdits; ++i) {
            Segment& s = session.document->segments()[size_t(i) * kEditStride];
            s.replaceTarget({makeText(QStringLiteral("ترجمه\u200cی جمله\u200cی %1، دور %2").arg(i).arg(round))});
            edited.push_back(&s);
        }
        state.ResumeTiming();
        workplace().projects->saveSegments(workplace().projectId, edited);
    }
}
BENCHMARK(BM_StoreSave1000)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(5));

// Pre-translation of every segment, the project reopened untranslated for
// each run (not timed): by the controller (lookups on worker threads, exact
// matches in batches, the lookup index read into memory once), and for
// comparison in the same run by one search per segment on the calling
// thread, as pre-translation used to look up. Both write the filled segments
// to the project. The second run to finish checks that both filled every
// segment alike.
struct PretranslateRun {
    ManualClock clock;
    QTemporaryDir copy;
    std::unique_ptr<ProjectStore> store = createProjectStore(copy.path());
    EditorController c{workplace().memory,
                       *store,
                       *workplace().terminology,
                       std::make_unique<HeadlessFileGateway>(std::nullopt),
                       clock,
                       copy.path()};

    PretranslateRun() {
        const QByteArray& xliff = workplace().xliff;
        c.openProject(
            store->create(XliffCodec::import(xliff, "guide.xlf"), "Guide", xliff, QStringLiteral("guide.xlf"), "xliff")
                .summary.id);
    }
    ~PretranslateRun() { c.dispose(); }

    std::vector<QString> targets() const {
        std::vector<QString> out;
        for (const Segment& s : c.document()->segments()) out.push_back(s.targetText());
        return out;
    }

    // Fills each segment that wants a match with the first of its own search,
    // fitted to the segment's tags.
    PretranslateReport searchEachSegment() {
        PretranslateReport report;
        // The reference writes the segments itself, as the editor did before
        // its one edit path; what it costs is the searching.
        for (Segment& s : const_cast<XliffDocument*>(c.document())->segments()) {
            if (s.locked() || s.sourceText().trimmed().isEmpty() || !s.targetText().trimmed().isEmpty()) continue;
            const auto matches = workplace().memory.search(s.sourceText(), kSourceLang, kTargetLang, 1, 0.85);
            const std::optional<FittedMatch> fitted =
                matches.empty() ? std::nullopt : std::optional(fitMatch(matches.front(), s));
            if (!fitted || fitted->score < 0.85) {
                ++report.noMatch;
                continue;
            }
            s.replaceTarget(fitted->target, SegmentState::draft);
            ++report.filled;
        }
        c.flushAutosave(true);
        return report;
    }
};

// The targets the other pre-translation left, when it ran first.
std::optional<std::vector<QString>>& pretranslatedTargets() {
    static std::optional<std::vector<QString>> targets;
    return targets;
}

template <typename Pretranslate>
void runPretranslation(benchmark::State& state, Pretranslate&& pretranslate) {
    PretranslateReport report;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<PretranslateRun>();
        state.ResumeTiming();
        report = pretranslate(*run);
        state.PauseTiming();
        std::vector<QString> targets = run->targets();
        if (!pretranslatedTargets()) {
            pretranslatedTargets() = std::move(targets);
        } else {
            size_t differing = 0;
            for (size_t i = 0; i < targets.size(); ++i) differing += targets[i] != (*pretranslatedTargets())[i];
            state.counters["differing"] = double(differing);
            if (differing > 0) {
                state.SkipWithError("the two pre-translations filled segments differently");
                break;
            }
        }
        run.reset();
        state.ResumeTiming();
    }
    state.counters["filled"] = report.filled;
    state.counters["no_match"] = report.noMatch;
    state.counters["segments_per_s"] =
        benchmark::Counter(double(kSegments) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// What pre-translation reads before its first lookup: the language pair's
// lookup index of the 100,000-entry memory, into memory.
void BM_IndexSnapshot100k(benchmark::State& state) {
    const std::unique_ptr<TmLookup> lookup = workplace().memory.openLookup();
    size_t footprint = 0;
    for (auto _ : state) footprint = lookup->indexSnapshot(kSourceLang, kTargetLang)->footprint();
    state.counters["footprint_MB"] = double(footprint) / 1e6;
}
BENCHMARK(BM_IndexSnapshot100k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(3));

void BM_Pretranslate50k(benchmark::State& state) {
    runPretranslation(state, [](PretranslateRun& run) { return awaitTask(run.c.pretranslateFromTm()); });
}
BENCHMARK(BM_Pretranslate50k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Pretranslate50kPerSegment(benchmark::State& state) {
    runPretranslation(state, [](PretranslateRun& run) { return run.searchEachSegment(); });
}
BENCHMARK(BM_Pretranslate50kPerSegment)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Find, replace all and the grid's filter over every segment, the project
// pre-translated first (not timed). The reference in the same run is one find
// over both sides: the scan replace all and the text filter start with.
// Replace all swaps the targets' most frequent word for a marked form and
// back, so each run replaces as many hits and writes as many segments (one
// history step each).
struct SearchedProject {
    PretranslateRun run;
    QString word;    // the targets' most frequent word of three letters or more
    QString marked;  // the word in a form no target has

    SearchedProject() {
        awaitTask(run.c.pretranslateFromTm());
        QHash<QString, int> counts;
        for (const Segment& s : run.c.document()->segments())
            for (const QString& token : s.targetText().split(u' ', Qt::SkipEmptyParts))
                if (token.size() >= 3) ++counts[token];
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (word.isEmpty() || it.value() > counts.value(word)) word = it.key();
        marked = u'«' + word + u'»';
    }
};
SearchedProject& searched() {
    static SearchedProject project;
    return project;
}

void BM_Find50k(benchmark::State& state) {
    const TextFinder finder(searched().word, {});
    size_t hits = 0;
    for (auto _ : state) hits = searched().run.c.find(finder, SearchField::both).size();
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_Find50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(5));

void BM_ReplaceAll50k(benchmark::State& state) {
    EditorController& c = searched().run.c;
    int replaced = -1;
    bool marked = false;
    for (auto _ : state) {
        const ReplaceReport report = marked ? c.replaceAll(TextFinder(searched().marked, {}), searched().word)
                                            : c.replaceAll(TextFinder(searched().word, {}), searched().marked);
        marked = !marked;
        if (replaced >= 0 && report.replaced != replaced) state.SkipWithError("a swap back replaced another count");
        replaced = report.replaced;
        if (replaced == 0) state.SkipWithError("nothing to replace");
    }
    state.counters["replaced"] = replaced;
}
BENCHMARK(BM_ReplaceAll50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(4));

void BM_Filter50k(benchmark::State& state) {
    const SegmentFilter filter{.state = StateFilter::notConfirmed, .text = searched().word, .textIn = SearchField::target};
    size_t rows = 0;
    for (auto _ : state) rows = searched().run.c.filterRows(filter).size();
    if (rows == 0) state.SkipWithError("the filter let nothing through");
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Filter50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(20));

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    workplace();  // made before any timing starts
    return runBenchmarks(argc, argv);
}
