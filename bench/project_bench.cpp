// Projects at real size: creating a project from a 50,000-segment document,
// reopening it with every row laid over the rebuilt document, and the
// autosave of 1,000 changed segments in one transaction. A small run
// (bench_size.h): 300 segments, 100 changed, each benchmark once.

#include "bench_size.h"
#include "projects/sqlite_project_store.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

using namespace lumo;
using namespace lumo::bench;

namespace {

// Full runs use 50,000 segments and small runs 300.
const int kSegments = sized(50000, 300);
// kChanged may exceed a small document's size, because translate and pointers both stop at the end
// of the vector.
const int kChanged = sized(1000, 100);

// A 50,000-unit XLIFF file; every fifth source holds an inline tag.
const QByteArray& bigXliff() {
    // The document is built on the first call and kept in a static, so later calls and every
    // benchmark reuse the same bytes.
    static const QByteArray bytes = [] {
        std::vector<XliffSourceItem> items;
        items.reserve(kSegments);
        for (int i = 0; i < kSegments; ++i) {
            RunList runs{makeText(QStringLiteral("Sentence %1 of the user guide explains one more setting. ").arg(i))};
            // Units 0, 5, 10 and so on end with an inline g element with id 1, so 50,000 units
            // carry 10,000 tags.
            if (i % 5 == 0) runs.push_back(makeInline("g", {{"id", "1"}}, {makeText("Save")}));
            items.push_back({QStringLiteral("u%1").arg(i), std::move(runs)});
        }
        return buildXliffFromSegments(items, "guide.xlf").toUtf8();
    }();
    return bytes;
}

// These are addresses into the vector, so they stay valid only while that vector is neither
// resized nor destroyed.
std::vector<const Segment*> pointers(const std::vector<Segment>& segments, size_t count) {
    std::vector<const Segment*> out;
    for (size_t i = 0; i < count && i < segments.size(); ++i) out.push_back(&segments[i]);
    return out;
}

// Each target is tagged with its round number, so every round's text differs from the round
// before, and it repeats the source's g element with id 1.
void translate(std::vector<Segment>& segments, size_t count, int round) {
    for (size_t i = 0; i < count && i < segments.size(); ++i)
        segments[i].replaceTarget({makeText(QStringLiteral("ترجمه\u200cی جمله\u200cی %1، دور %2").arg(i).arg(round)),
                                   makeInline("g", {{"id", "1"}}, {makeText("ذخیره")})});
}

// A data folder with one 50,000-segment project whose every target is saved.
struct TranslatedProject {
    // dir is declared before store, so the folder exists when the store is constructed from its
    // path.
    QTemporaryDir dir;
    SqliteProjectStore store{dir.path()};
    QString id;
    TranslatedProject() {
        // bigXliff() is passed twice: once parsed into the document, and once as the raw bytes.
        ProjectSession session = store.create(XliffCodec::import(bigXliff(), "guide.xlf"), "Guide", bigXliff(),
                                              QStringLiteral("guide.xlf"), "xliff");
        id = session.summary.id;
        // Every target is filled and saved here, so the open benchmark can require a target even
        // on the last segment.
        translate(session.document->segments(), kSegments, 0);
        store.saveSegments(id, pointers(session.document->segments(), kSegments));
    }
};

// The floor for creating and opening: reading the document alone.
void BM_ImportOnly50k(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(XliffCodec::import(bigXliff(), "guide.xlf")->segments().size());
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_ImportOnly50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(5));

void BM_CreateProject50k(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh folder for each iteration means every create starts from an empty store, and
        // removing it falls inside the timed loop.
        QTemporaryDir dir;
        SqliteProjectStore store(dir.path());
        ProjectSession session = store.create(XliffCodec::import(bigXliff(), "guide.xlf"), "Guide", bigXliff(),
                                              QStringLiteral("guide.xlf"), "xliff");
        if (session.summary.segmentCount != kSegments) {
            state.SkipWithError("the project lost segments");
            break;
        }
    }
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_CreateProject50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(5));

void BM_OpenProject50k(benchmark::State& state) {
    TranslatedProject project;
    for (auto _ : state) {
        ProjectSession session = project.store.open(project.id);
        const std::vector<Segment>& segments = session.document->segments();
        // The last segment has a target only if the saved rows were laid over the document rebuilt
        // from the source.
        if (segments.size() != size_t(kSegments) || segments.back().target().empty()) {
            state.SkipWithError("the reopened project lost its stored targets");
            break;
        }
    }
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_OpenProject50k)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(5));

void BM_SaveSegments1000(benchmark::State& state) {
    TranslatedProject project;
    ProjectSession session = project.store.open(project.id);
    std::vector<Segment>& segments = session.document->segments();
    // Rounds start at 1 because the constructor saved round 0.
    int round = 1;
    for (auto _ : state) {
        // Only saveSegments is timed, while building the new targets and the pointer list stays
        // outside the clock.
        state.PauseTiming();
        translate(segments, size_t(kChanged), round++);
        const std::vector<const Segment*> changed = pointers(segments, size_t(kChanged));
        state.ResumeTiming();
        project.store.saveSegments(project.id, changed);
    }
    state.counters["segments"] = kChanged;
}
BENCHMARK(BM_SaveSegments1000)->Unit(benchmark::kMillisecond)->Iterations(fullOrOnce(30));

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
