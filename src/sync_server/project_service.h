#pragma once
// Server projects and their units.
//
// Every project has one revision counter. A change whose base revision
// equals the unit's current revision (0 for a unit never seen) is accepted
// with the next revision; the same change sent again (same base revision,
// text, state and deleted flag as the one that made the current revision) is
// accepted with that revision and nothing new, so a client that never saw an
// answer can send it again; any other change is refused as a revision
// conflict with the server's revision and text. A push is applied whole or not at all, its changes judged one after
// the other, and it is answered only once its transaction is committed.
// Pushes to one project that arrive while another is being written wait and
// are then written together, in the order they came, in one transaction: on
// a busy project many pushes share one commit and one turn on the project's
// lock. A pull gives the units changed after a revision, in revision order,
// a page at a time.
//
// Only the owner and the accounts the project is shared with reach it; for
// anyone else it does not exist (ApiError 404), and neither does an id of
// another shape than the server's own, which never reaches the database.

#include "sync_server/api_error.h"
#include "sync_server/sql_database.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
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

// How much one pull gives at most: units, and bytes of their ids, texts and
// states (a unit larger than that alone still makes a page).
struct PullLimits {
    std::size_t units = 10000;
    std::size_t bytes = 8u << 20;
};

struct PullPage {
    bool more = false;          // units changed after nextSince follow
    std::int64_t nextSince = 0;  // every unit up to this revision was given
};

class ProjectService {
public:
    ProjectService(ConnectionPool& pool, ServerClock clock);

    ProjectView create(const std::string& ownerId, const std::string& name, const std::string& sourceLang,
                       const std::string& targetLang);
    PushVerdicts push(const std::string& accountId, const std::string& projectId, const std::vector<UnitChange>& changes);
    // The units changed after `since`, in revision order, one page of them
    // within the limits, each handed to `take` and not kept: the server
    // holds no more than a page and a part of one, however long the history.
    PullPage pull(const std::string& accountId, const std::string& projectId, std::int64_t since,
                  const PullLimits& limits, const std::function<void(const StoredUnit&)>& take);

    // Administration.
    std::vector<ProjectView> list();
    // ApiError 404 for an unknown project or address; sharing with the owner
    // or twice changes nothing.
    void share(const std::string& projectId, const std::string& email);
    // Takes the account's access back; ApiError 404 for an unknown project or
    // address; an account the project is not shared with changes nothing.
    void unshare(const std::string& projectId, const std::string& email);

private:
    // The project's owner and the account of the address, for share and
    // unshare; ApiError 404 when either is unknown.
    std::pair<std::string, std::string> ownerAndAccount(SqlConnection& connection, const std::string& projectId,
                                                        const std::string& email);

    struct PendingPush;
    struct PushQueue {
        std::vector<PendingPush*> waiting;
        bool writing = false;  // a thread is writing the pushes it took
    };
    // Judges and writes the pushes, in order, in one transaction; each gets
    // its verdicts, or all get the failure.
    void writeTogether(const std::string& projectId, const std::vector<PendingPush*>& pushes);

    ConnectionPool& m_pool;
    ServerClock m_clock;
    std::mutex m_queueMutex;
    std::condition_variable m_queueMoved;
    std::unordered_map<std::string, PushQueue> m_queues;  // by project; only while pushes wait or are written
};

}  // namespace lumo::server
