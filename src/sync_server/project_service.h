#pragma once
// Server projects and their units.
//
// Every project has one revision counter. A push is one transaction: a
// change whose base revision equals the unit's current revision (0 for a
// unit never seen) is accepted with the next revision; the same change sent
// again (same base revision, text, state and deleted flag as the one that
// made the current revision) is accepted with that revision and nothing
// new, so a client that never saw an answer can send it again; any other
// change is refused as a revision conflict with the server's revision and
// text. A pull gives every unit changed after a revision, in revision order.
//
// Only the owner and the accounts the project is shared with reach it; for
// anyone else it does not exist (ApiError 404).

#include "sync_server/api_error.h"
#include "sync_server/sql_database.h"

#include <string>
#include <vector>

namespace lumo::server {

struct ProjectView {
    std::string id;
    std::string ownerEmail;
    std::string name;
    std::string sourceLang;
    std::string targetLang;
    std::int64_t revision = 0;
    std::vector<std::string> sharedWith;  // e-mail addresses, sorted
};

struct UnitChange {
    std::string unitId;
    std::string targetText;
    std::string state;
    std::int64_t baseRevision = 0;
    bool deleted = false;
};

struct ChangeVerdict {
    std::string unitId;
    bool accepted = false;
    std::int64_t revision = 0;        // accepted: the unit's revision
    std::int64_t serverRevision = 0;  // refused: what the server holds
    std::string serverText;
};

struct PushVerdicts {
    std::vector<ChangeVerdict> verdicts;  // in the order of the changes
    std::int64_t projectRevision = 0;
};

struct StoredUnit {
    std::string unitId;
    std::string targetText;
    std::string state;
    std::int64_t revision = 0;
    bool deleted = false;
};

class ProjectService {
public:
    ProjectService(ConnectionPool& pool, ServerClock clock);

    ProjectView create(const std::string& ownerId, const std::string& name, const std::string& sourceLang,
                       const std::string& targetLang);
    PushVerdicts push(const std::string& accountId, const std::string& projectId, const std::vector<UnitChange>& changes);
    // Units changed after `since`, in revision order.
    std::vector<StoredUnit> pull(const std::string& accountId, const std::string& projectId, std::int64_t since);

    // Administration.
    std::vector<ProjectView> list();
    // ApiError 404 for an unknown project or address; sharing with the owner
    // or twice changes nothing.
    void share(const std::string& projectId, const std::string& email);

private:
    ConnectionPool& m_pool;
    ServerClock m_clock;
};

}  // namespace lumo::server
