// The sync server's memory while it answers pulls of a big project, on both
// engines, over loopback HTTPS against the real program: a project of
// 200 MiB (SYNC_BENCH_PROJECT_MIB) of unit ids and texts of 2 KiB is pushed
// through one process; a fresh process on the same database answers a small
// pull (its peak then is the base), one pull of the whole project following
// its pages, then four such pulls at once. Prints each peak above the base
// against the page limit (8 MiB). Target: one pull's peak at most 1.5 times
// the page limit above the base. Exits 1 when a pull does not give back
// every unit, anything throws, or (full runs only) the target is missed.
// A small run: a project of 4 MiB.

#include "sync_server/project_service.h"
#include "sync_server_site.h"

using namespace lumo::bench;

namespace {

constexpr std::size_t kTextBytes = 2048;
constexpr std::size_t kUnitsPerPush = 10000;

std::string unitId(std::size_t index) { return "unit-" + std::to_string(index); }

// A unit's text of kTextBytes bytes: Persian words after the unit's number,
// so no two texts are alike.
std::string unitText(std::size_t index) {
    std::string text = std::to_string(index) + ' ';
    const std::string words = "ترجمه\u200cی یک جمله\u200cی متوسط از راهنمای کاربر ";
    while (text.size() + words.size() <= kTextBytes) text += words;
    return text.append(kTextBytes - text.size(), '.');
}

// Pushes `units` new units to a new project; its id.
std::string pushProject(Api& api, std::size_t units) {
    const std::string project = api.newProject("big");
    for (std::size_t first = 0; first < units; first += kUnitsPerPush) {
        Json changes = Json::array();
        for (std::size_t i = first; i < std::min(units, first + kUnitsPerPush); ++i)
            changes.push_back({{"unit_id", unitId(i)},
                               {"target_text", unitText(i)},
                               {"state", "translated"},
                               {"base_revision", 0},
                               {"deleted", false}});
        api.post("/sync/push", {{"project_id", project}, {"changes", changes}});
    }
    return project;
}

// Whether a pull gave back every unit with its text.
bool complete(const Json& pulled, std::size_t units) {
    if (pulled.size() != units) {
        std::cout << "FAIL a pull gave " << pulled.size() << " of " << units << " units\n";
        return false;
    }
    for (const Json& change : pulled) {
        const std::size_t index = std::stoul(change["unit_id"].get<std::string>().substr(5));
        if (change["target_text"] != unitText(index)) {
            std::cout << "FAIL " << change["unit_id"] << " came back with another text\n";
            return false;
        }
    }
    return true;
}

bool measure(const std::string& engine) {
    const std::size_t mebibytes = std::size_t(envInt("SYNC_BENCH_PROJECT_MIB", sized(200, 4)));
    const std::size_t units = (mebibytes << 20) / kTextBytes;
    const double pageMiB = double(lumo::server::PullLimits{}.bytes) / double(1 << 20);
    const ServerSite site(engine);
    std::string token, project, small;
    BenchClock::time_point start;
    double pushSeconds = 0;
    {
        const ServerProcess writer(site);
        token = signIn(site, writer.port);
        Api api(site, writer.port, token);
        small = api.newProject("small");
        start = BenchClock::now();
        project = pushProject(api, units);
        pushSeconds = millisecondsSince(start) / 1000;
    }

    // A fresh process, so its peak is the pulls' alone (the pushes' bodies
    // and a sign-in's hash of 64 MiB stay in the writer's).
    const ServerProcess reader(site);
    Api api(site, reader.port, token);
    api.pullAll(small);
    const double base = reader.peakMiB();
    start = BenchClock::now();
    bool ok = complete(api.pullAll(project), units);
    const double pullSeconds = millisecondsSince(start) / 1000;
    const double onePull = reader.peakMiB() - base;

    std::vector<std::thread> pullers;
    std::vector<char> pulledWhole(4, 0);
    for (std::size_t i = 0; i < pulledWhole.size(); ++i)
        pullers.emplace_back(
            [&, i] { pulledWhole[i] = complete(Api(site, reader.port, token).pullAll(project), units); });
    for (std::thread& puller : pullers) puller.join();
    ok = ok && std::all_of(pulledWhole.begin(), pulledWhole.end(), [](char whole) { return whole; });
    const double fourPulls = reader.peakMiB() - base;

    const bool met = onePull <= 1.5 * pageMiB;
    std::cout << engine << " pull memory: a project of " << mebibytes << " MiB (" << units << " units, pushed in "
              << pushSeconds << " s) pulled in " << pullSeconds << " s; base " << base << " MiB; peak above it "
              << onePull << " MiB for one pull, " << fourPulls << " MiB for four at once; page limit " << pageMiB
              << " MiB (target one pull at most " << 1.5 * pageMiB << " MiB: " << (met ? "met" : "MISSED") << ")\n";
    return ok && (smallRun() || met);
}

}  // namespace

int main(int argc, char** argv) { return measureOnEngines(argc, argv, measure); }
