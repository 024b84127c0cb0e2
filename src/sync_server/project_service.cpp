#include "sync_server/project_service.h"

#include "sync_server/account_service.h"
#include "sync_server/server_secrets.h"

#include <map>

namespace lumo::server {

namespace {

// The condition that the project $1 is reachable by the account $2.
constexpr const char* kReachable =
    "p.id = $1 AND (p.owner_id = $2 OR EXISTS (SELECT 1 FROM project_members m WHERE m.project_id = p.id AND "
    "m.account_id = $2))";

[[noreturn]] void notFound() { throw ApiError(404, "project not found"); }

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

PushVerdicts ProjectService::push(const std::string& accountId, const std::string& projectId,
                                  const std::vector<UnitChange>& changes) {
    ConnectionPool::Lease connection = m_pool.acquire();
    SqlTransaction transaction(*connection);
    // Touching the project's row locks it, so pushes to one project take
    // turns on every engine while other projects go on.
    const SqlRows project = connection->query(
        std::string("UPDATE projects SET revision = revision WHERE id IN (SELECT p.id FROM projects p WHERE ") +
            kReachable + ") RETURNING revision",
        {projectId, accountId});
    if (project.empty()) notFound();
    std::int64_t revision = project.front().integer(0);

    PushVerdicts out;
    out.verdicts.reserve(changes.size());
    for (const UnitChange& change : changes) {
        const SqlRows rows = connection->query(
            "SELECT revision, base_revision, target_text, state, deleted FROM units WHERE project_id = $1 AND unit_id = $2",
            {projectId, change.unitId});
        const std::int64_t current = rows.empty() ? 0 : rows.front().integer(0);
        if (change.baseRevision == current) {
            ++revision;
            connection->query(
                "INSERT INTO units (project_id, unit_id, target_text, state, deleted, revision, base_revision) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (project_id, unit_id) DO UPDATE SET "
                "target_text = excluded.target_text, state = excluded.state, deleted = excluded.deleted, "
                "revision = excluded.revision, base_revision = excluded.base_revision",
                {projectId, change.unitId, change.targetText, change.state, std::int64_t(change.deleted), revision,
                 change.baseRevision});
            out.verdicts.push_back({change.unitId, true, revision, 0, {}});
            continue;
        }
        if (!rows.empty()) {
            const SqlRow& unit = rows.front();
            const bool repeated = unit.integer(1) == change.baseRevision && unit.text(2) == change.targetText &&
                                  unit.text(3) == change.state && unit.flag(4) == change.deleted;
            if (repeated) {
                out.verdicts.push_back({change.unitId, true, current, 0, {}});
                continue;
            }
        }
        out.verdicts.push_back({change.unitId, false, 0, current, rows.empty() ? std::string() : rows.front().text(2)});
    }
    connection->query("UPDATE projects SET revision = $2 WHERE id = $1", {projectId, revision});
    transaction.commit();
    out.projectRevision = revision;
    return out;
}

std::vector<StoredUnit> ProjectService::pull(const std::string& accountId, const std::string& projectId,
                                             std::int64_t since) {
    ConnectionPool::Lease connection = m_pool.acquire();
    if (connection->query(std::string("SELECT p.id FROM projects p WHERE ") + kReachable, {projectId, accountId}).empty())
        notFound();
    std::vector<StoredUnit> out;
    const SqlRows rows = connection->query(
        "SELECT unit_id, target_text, state, revision, deleted FROM units WHERE project_id = $1 AND revision > $2 "
        "ORDER BY revision",
        {projectId, since});
    out.reserve(rows.size());
    for (const SqlRow& row : rows)
        out.push_back({row.text(0), row.text(1), row.text(2), row.integer(3), row.flag(4)});
    return out;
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

void ProjectService::share(const std::string& projectId, const std::string& email) {
    ConnectionPool::Lease connection = m_pool.acquire();
    SqlTransaction transaction(*connection);
    const SqlRows project = connection->query("SELECT owner_id FROM projects WHERE id = $1", {projectId});
    if (project.empty()) notFound();
    const SqlRows account = connection->query("SELECT id FROM accounts WHERE email = $1", {normalisedEmail(email)});
    if (account.empty()) throw ApiError(404, "no account has the address " + email);
    const std::string accountId = account.front().text(0);
    if (accountId != project.front().text(0))
        connection->query(
            "INSERT INTO project_members (project_id, account_id) VALUES ($1, $2) ON CONFLICT (project_id, account_id) "
            "DO NOTHING",
            {projectId, accountId});
    transaction.commit();
}

}  // namespace lumo::server
