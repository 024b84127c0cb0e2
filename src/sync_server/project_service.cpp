#include "sync_server/project_service.h"

#include "sync_server/account_service.h"
#include "sync_server/server_secrets.h"

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

namespace lumo::server {

namespace {

// The condition that the project $1 is reachable by the account $2.
constexpr const char* kReachable =
    "p.id = $1 AND (p.owner_id = $2 OR EXISTS (SELECT 1 FROM project_members m WHERE m.project_id = p.id AND "
    "m.account_id = $2))";

[[noreturn]] void notFound() { throw ApiError(404, "project not found"); }

// An id the server cannot have made (bytes PostgreSQL would refuse as text,
// a NUL that would cut it short) names no project, and no query sees it.
void requireProjectId(const std::string& projectId) {
    if (!isId(projectId)) notFound();
}

// A unit as a push finds it and leaves it.
struct UnitRow {
    std::int64_t revision = 0;
    std::int64_t baseRevision = 0;
    std::string targetText;
    std::string state;
    bool deleted = false;
    bool written = false;  // changed by this push
};

// Units by id.
using UnitRows = std::unordered_map<std::string, UnitRow>;

// Judges the changes one after the other against `units` and `revision`
// (the project's), moving both on for each accepted change; the units it
// changes are added to `written`, each once.
PushVerdicts judge(const std::vector<UnitChange>& changes, UnitRows& units, std::vector<std::string>& written,
                   std::int64_t& revision) {
    PushVerdicts out;
    out.verdicts.reserve(changes.size());
    for (const UnitChange& change : changes) {
        const auto found = units.find(change.unitId);
        const std::int64_t current = found == units.end() ? 0 : found->second.revision;
        if (change.baseRevision == current) {
            ++revision;
            if (found == units.end() || !found->second.written) written.push_back(change.unitId);
            units[change.unitId] = {revision, change.baseRevision, change.targetText, change.state, change.deleted, true};
            out.verdicts.push_back({change.unitId, true, revision, 0, {}});
            continue;
        }
        if (found != units.end()) {
            const UnitRow& unit = found->second;
            const bool repeated = unit.baseRevision == change.baseRevision && unit.targetText == change.targetText &&
                                  unit.state == change.state && unit.deleted == change.deleted;
            if (repeated) {
                out.verdicts.push_back({change.unitId, true, current, 0, {}});
                continue;
            }
        }
        out.verdicts.push_back(
            {change.unitId, false, 0, current, found == units.end() ? std::string() : found->second.targetText});
    }
    out.projectRevision = revision;
    return out;
}

// Units per statement when a push reads or writes many: well under either
// engine's limit of parameters.
constexpr std::size_t kUnitsPerStatement = 500;

// A pull reads a page's units in this many groups (by characters).
constexpr std::size_t kGroupsPerPage = 16;

// "$first, $first+1, …": `count` placeholders.
std::string parameterList(std::size_t first, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? ", $" : "$") + std::to_string(first + i);
    return out;
}

// The stored units of the project among `unitIds`, by id.
UnitRows storedUnits(SqlConnection& connection, const std::string& projectId, std::vector<std::string> unitIds) {
    std::sort(unitIds.begin(), unitIds.end());
    unitIds.erase(std::unique(unitIds.begin(), unitIds.end()), unitIds.end());
    UnitRows out;
    for (std::size_t at = 0; at < unitIds.size(); at += kUnitsPerStatement) {
        const std::size_t count = std::min(kUnitsPerStatement, unitIds.size() - at);
        SqlParams params{projectId};
        params.insert(params.end(), unitIds.begin() + std::ptrdiff_t(at), unitIds.begin() + std::ptrdiff_t(at + count));
        const SqlRows rows = connection.query(
            "SELECT unit_id, revision, base_revision, target_text, state, deleted FROM units WHERE project_id = $1 AND "
            "unit_id IN (" + parameterList(2, count) + ')',
            params);
        for (const SqlRow& row : rows)
            out[row.text(0)] = {row.integer(1), row.integer(2), row.text(3), row.text(4), row.flag(5), false};
    }
    return out;
}

// Writes the units named in `unitIds` as `units` holds them.
void storeUnits(SqlConnection& connection, const std::string& projectId, const std::vector<std::string>& unitIds,
                const UnitRows& units) {
    constexpr std::size_t kColumns = 6;
    for (std::size_t at = 0; at < unitIds.size(); at += kUnitsPerStatement) {
        const std::size_t count = std::min(kUnitsPerStatement, unitIds.size() - at);
        SqlParams params{projectId};
        params.reserve(1 + count * kColumns);
        std::string rows;
        for (std::size_t i = at; i < at + count; ++i) {
            const UnitRow& unit = units.at(unitIds[i]);
            rows += (i == at ? "($1, " : ", ($1, ") + parameterList(2 + (i - at) * kColumns, kColumns) + ')';
            params.insert(params.end(), {unitIds[i], unit.targetText, unit.state, std::int64_t(unit.deleted),
                                         unit.revision, unit.baseRevision});
        }
        connection.query(
            "INSERT INTO units (project_id, unit_id, target_text, state, deleted, revision, base_revision) VALUES " + rows +
                " ON CONFLICT (project_id, unit_id) DO UPDATE SET target_text = excluded.target_text, "
                "state = excluded.state, deleted = excluded.deleted, revision = excluded.revision, "
                "base_revision = excluded.base_revision",
            params);
    }
}

}  // namespace

ProjectService::ProjectService(ConnectionPool& pool, ServerClock clock) : m_pool(pool), m_clock(std::move(clock)) {}

ProjectView ProjectService::create(const std::string& ownerId, const std::string& name, const std::string& sourceLang,
                                   const std::string& targetLang) {
    const std::string id = newId();
    ConnectionPool::Lease connection = m_pool.acquire();
    connection->query(
        "INSERT INTO projects (id, owner_id, name, source_lang, target_lang, revision, created_at) "
        "VALUES ($1, $2, $3, $4, $5, 0, $6)",
        {id, ownerId, name, sourceLang, targetLang, m_clock()});
    return {id, {}, name, sourceLang, targetLang, 0, {}};
}

struct ProjectService::PendingPush {
    const std::vector<UnitChange>& changes;
    PushVerdicts verdicts;
    std::exception_ptr failure;
    bool done = false;
};

PushVerdicts ProjectService::push(const std::string& accountId, const std::string& projectId,
                                  const std::vector<UnitChange>& changes) {
    requireProjectId(projectId);
    {
        ConnectionPool::Lease connection = m_pool.acquire();
        if (connection->query(std::string("SELECT p.id FROM projects p WHERE ") + kReachable, {projectId, accountId}).empty())
            notFound();
    }
    // The first push to find nobody writing takes every push waiting, its
    // own among them, and writes them; the others wait for their answer.
    PendingPush mine{changes, {}, {}, false};
    std::unique_lock lock(m_queueMutex);
    PushQueue& queue = m_queues[projectId];
    queue.waiting.push_back(&mine);
    while (!mine.done) {
        if (queue.writing) {
            m_queueMoved.wait(lock);
            continue;
        }
        queue.writing = true;
        const std::vector<PendingPush*> pushes = std::exchange(queue.waiting, {});
        lock.unlock();
        writeTogether(projectId, pushes);
        lock.lock();
        for (PendingPush* push : pushes) push->done = true;
        queue.writing = false;
        m_queueMoved.notify_all();
    }
    // Whoever finds the queue idle last removes it (another may have done so).
    if (const auto it = m_queues.find(projectId); it != m_queues.end() && it->second.waiting.empty() && !it->second.writing)
        m_queues.erase(it);
    lock.unlock();
    if (mine.failure) std::rethrow_exception(mine.failure);
    return std::move(mine.verdicts);
}

void ProjectService::writeTogether(const std::string& projectId, const std::vector<PendingPush*>& pushes) {
    try {
        ConnectionPool::Lease connection = m_pool.acquire();
        SqlTransaction transaction(*connection);
        // Touching the project's row locks it, so pushes to one project take
        // turns on every engine, and across server processes, while other
        // projects go on. Every round trip to the database from here to the
        // commit keeps the others waiting, so the units are read in one go,
        // judged here and written in one go.
        const SqlRows project =
            connection->query("UPDATE projects SET revision = revision WHERE id = $1 RETURNING revision", {projectId});
        if (project.empty()) notFound();
        const std::int64_t before = project.front().integer(0);
        std::int64_t revision = before;
        std::vector<std::string> unitIds;
        for (const PendingPush* push : pushes)
            for (const UnitChange& change : push->changes) unitIds.push_back(change.unitId);
        UnitRows units = storedUnits(*connection, projectId, unitIds);
        std::vector<std::string> written;
        for (PendingPush* push : pushes) push->verdicts = judge(push->changes, units, written, revision);
        storeUnits(*connection, projectId, written, units);
        if (revision != before) connection->query("UPDATE projects SET revision = $2 WHERE id = $1", {projectId, revision});
        transaction.commit();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        for (PendingPush* push : pushes) push->failure = failure;
    }
}

PullPage ProjectService::pull(const std::string& accountId, const std::string& projectId, std::int64_t since,
                              const PullLimits& limits, const std::function<void(const StoredUnit&)>& take) {
    requireProjectId(projectId);
    ConnectionPool::Lease connection = m_pool.acquire();
    if (connection->query(std::string("SELECT p.id FROM projects p WHERE ") + kReachable, {projectId, accountId}).empty())
        notFound();
    // The page's extent from the sizes alone (in characters, which both
    // engines count), then the units in groups of a sixteenth of a page in
    // characters: at most a quarter of a page in bytes (an eighth for Persian
    // text), so what is read at once stays a small part of a page whatever
    // the texts hold.
    const SqlRows sizes = connection->query(
        "SELECT revision, length(unit_id) + length(target_text) + length(state) FROM units "
        "WHERE project_id = $1 AND revision > $2 ORDER BY revision LIMIT $3",
        {projectId, since, std::int64_t(limits.units + 1)});
    PullPage page{sizes.size() > limits.units, since};
    const std::size_t count = std::min(sizes.size(), limits.units);
    std::size_t bytes = 0, given = 0;
    for (std::size_t first = 0; first < count;) {
        std::size_t last = first, groupChars = std::size_t(sizes[first].integer(1));
        while (last + 1 < count && groupChars + std::size_t(sizes[last + 1].integer(1)) <= limits.bytes / kGroupsPerPage)
            groupChars += std::size_t(sizes[++last].integer(1));
        const SqlRows rows = connection->query(
            "SELECT unit_id, target_text, state, revision, deleted FROM units WHERE project_id = $1 AND revision > $2 "
            "AND revision <= $3 ORDER BY revision",
            {projectId, page.nextSince, sizes[last].integer(0)});
        for (const SqlRow& row : rows) {
            const StoredUnit unit{row.text(0), row.text(1), row.text(2), row.integer(3), row.flag(4)};
            const std::size_t size = unit.unitId.size() + unit.targetText.size() + unit.state.size();
            if (given > 0 && bytes + size > limits.bytes) {
                page.more = true;
                return page;
            }
            take(unit);
            bytes += size;
            ++given;
            page.nextSince = unit.revision;
        }
        // Units of the range that moved on since the sizes were read come later, past it.
        page.nextSince = std::max(page.nextSince, sizes[last].integer(0));
        first = last + 1;
    }
    return page;
}

std::vector<ProjectView> ProjectService::list() {
    ConnectionPool::Lease connection = m_pool.acquire();
    std::map<std::string, std::vector<std::string>> members;
    for (const SqlRow& row : connection->query(
             "SELECT m.project_id, a.email FROM project_members m JOIN accounts a ON a.id = m.account_id ORDER BY a.email"))
        members[row.text(0)].push_back(row.text(1));
    std::vector<ProjectView> out;
    for (const SqlRow& row : connection->query(
             "SELECT p.id, a.email, p.name, p.source_lang, p.target_lang, p.revision FROM projects p "
             "JOIN accounts a ON a.id = p.owner_id ORDER BY p.created_at, p.id"))
        out.push_back({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.integer(5), members[row.text(0)]});
    return out;
}

std::pair<std::string, std::string> ProjectService::ownerAndAccount(SqlConnection& connection,
                                                                   const std::string& projectId,
                                                                   const std::string& email) {
    requireProjectId(projectId);
    const SqlRows project = connection.query("SELECT owner_id FROM projects WHERE id = $1", {projectId});
    if (project.empty()) notFound();
    const SqlRows account = connection.query("SELECT id FROM accounts WHERE email = $1", {normalisedEmail(email)});
    if (account.empty()) throw ApiError(404, "no account has the address " + email);
    return {project.front().text(0), account.front().text(0)};
}

void ProjectService::share(const std::string& projectId, const std::string& email) {
    ConnectionPool::Lease connection = m_pool.acquire();
    SqlTransaction transaction(*connection);
    const auto [ownerId, accountId] = ownerAndAccount(*connection, projectId, email);
    if (accountId != ownerId)
        connection->query(
            "INSERT INTO project_members (project_id, account_id) VALUES ($1, $2) ON CONFLICT (project_id, account_id) "
            "DO NOTHING",
            {projectId, accountId});
    transaction.commit();
}

void ProjectService::unshare(const std::string& projectId, const std::string& email) {
    ConnectionPool::Lease connection = m_pool.acquire();
    const std::string accountId = ownerAndAccount(*connection, projectId, email).second;
    connection->query("DELETE FROM project_members WHERE project_id = $1 AND account_id = $2", {projectId, accountId});
}

}  // namespace lumo::server
