#pragma once
// The JSON API the client speaks, apart from any HTTP library: a request in,
// a status and a JSON body out.
//
//   POST /auth/register       {email, passphrase} -> {verification_required: true, email}
//   POST /auth/login          {email, passphrase} -> session
//   POST /auth/verify/request {email}             -> {expires_in}
//   POST /auth/verify/confirm {email, code}       -> {verified}
//   POST /auth/reset/request  {email}             -> {expires_in}
//   POST /auth/reset/confirm  {email, code, passphrase} -> {reset}
//   POST /auth/refresh        {refresh}           -> session
//   POST /auth/logout         {refresh}           -> {signed_out: true}
//   POST /projects            {name, source_lang, target_lang} -> 201 {id, name, source_lang, target_lang, revision}
//   POST /sync/push           {project_id, changes: [{unit_id, target_text, state, base_revision, deleted}]}
//                             -> {results: [{unit_id, accepted, revision | reason, server_revision, server_text}],
//                                 project_revision}
//   GET  /sync/pull?project_id=…&since=N -> {changes: [{unit_id, target_text, state, revision, deleted}]}
//                             in revision order, a page (PullLimits) at a time: a page with more after
//                             it adds "more": true and "next_since", the since of the next; the last
//                             page has no more keys, as every pull had before pages.
//
// A session is {access, refresh, expires_in, account: {id, email,
// email_verified}}. Every refusal is {"detail": text}: 400 for a body that is
// not a JSON object, 401 without a live access token, 404 for unknown routes
// and projects, 405 for a known route with another method, 413 (from the
// HTTP layer) for a body over the limit, 422 for a missing, mistyped or
// oversized field, 429 with Retry-After when attempts come too fast, 503
// with Retry-After while the database is out of reach.

#include "sync_server/account_service.h"
#include "sync_server/project_service.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace lumo::server {

struct ApiRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;  // decoded
    std::string body;
    std::string authorization;  // the header as sent
    std::string client;         // the peer's address
};

struct ApiResponse {
    int status = 200;
    // The JSON answer in pieces, sent one after another and never joined:
    // one for most answers, many for a pull's page, so no page is copied
    // whole while it grows or leaves.
    std::vector<std::string> body;
    std::optional<std::int64_t> retryAfter;
    std::string accountId;  // the signed-in account, for the log

    std::string wholeBody() const;
    std::size_t bodySize() const;
};

// The largest number of changes one push may carry.
inline constexpr std::size_t kMaxChangesPerPush = 10000;

class SyncApi {
public:
    SyncApi(AccountService& accounts, ProjectService& projects, PullLimits pullLimits = {})
        : m_accounts(accounts), m_projects(projects), m_pullLimits(pullLimits) {}

    // Never throws: unexpected failures answer 500 without their details,
    // which go to the log through `internalFailure`. A request that met a
    // broken database connection runs once more when nothing was written;
    // a database out of reach answers 503 with Retry-After.
    ApiResponse handle(const ApiRequest& request, std::string* internalFailure = nullptr);

    // {"detail": text} with the status.
    static ApiResponse refusal(int status, const std::string& detail);

private:
    ApiResponse route(const ApiRequest& request);
    // The /auth/ routes, which need no token.
    ApiResponse account(const std::string& path, const nlohmann::ordered_json& body, const std::string& client);

    AccountService& m_accounts;
    ProjectService& m_projects;
    const PullLimits m_pullLimits;
};

}  // namespace lumo::server
