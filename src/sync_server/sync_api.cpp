#include "sync_server/sync_api.h"

#include "domain/json_text.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace lumo::server {

namespace {

using Json = nlohmann::ordered_json;

// Bytes a text field may hold.
struct FieldLimit {
    const char* name;
    std::size_t maxBytes;
};
constexpr FieldLimit kEmail{"email", 254}, kPassphrase{"passphrase", 1024}, kCode{"code", 64},
    kRefresh{"refresh", 256}, kName{"name", 1024}, kLang{"source_lang", 64}, kTargetLang{"target_lang", 64},
    kProjectId{"project_id", 64}, kUnitId{"unit_id", 4096}, kTargetText{"target_text", 1 << 20}, kState{"state", 64};

Json parseBody(const std::string& body) {
    Json json = parseJsonText<Json>(body);
    if (json.is_discarded()) throw ApiError(400, "request body is not valid JSON");
    if (!json.is_object()) throw ApiError(400, "request body must be a JSON object");
    return json;
}

// A text field, present, a string, within its limit and free of NUL
// characters (which PostgreSQL cannot store, so neither engine takes them).
std::string textField(const Json& object, const FieldLimit& field) {
    const auto it = object.find(field.name);
    if (it == object.end() || it->is_null()) throw ApiError(422, std::string("field \"") + field.name + "\" is required");
    if (!it->is_string()) throw ApiError(422, std::string("field \"") + field.name + "\" must be a string");
    const std::string& value = it->get_ref<const std::string&>();
    if (value.size() > field.maxBytes)
        throw ApiError(422, std::string("field \"") + field.name + "\" is too long (at most " +
                                std::to_string(field.maxBytes) + " bytes)");
    if (value.find('\0') != std::string::npos)
        throw ApiError(422, std::string("field \"") + field.name + "\" contains a NUL character");
    return value;
}

std::int64_t revisionField(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0)
        throw ApiError(422, std::string("field \"") + name + "\" must be a non-negative integer");
    return it->get<std::int64_t>();
}

bool flagField(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return false;
    if (!it->is_boolean()) throw ApiError(422, std::string("field \"") + name + "\" must be true or false");
    return it->get<bool>();
}

// Seconds a client is asked to wait while the database is out of reach.
constexpr std::int64_t kDatabaseRetryAfter = 5;

// A pull's answer, written item by item into pieces of this size (a larger
// item takes a piece of its own), each reserved whole when it begins: no
// piece is copied or left with spare capacity as it fills, so a page takes
// about its own size.
constexpr std::size_t kPieceBytes = 64 * 1024;

class AnswerPieces {
public:
    void append(std::string_view text) {
        if (m_pieces.empty() || m_pieces.back().size() + text.size() > kPieceBytes)
            m_pieces.emplace_back().reserve(std::max(kPieceBytes, text.size()));
        m_pieces.back() += text;
    }
    std::vector<std::string> take() { return std::move(m_pieces); }

private:
    std::vector<std::string> m_pieces;
};

ApiResponse answer(const Json& json, int status = 200) { return {status, {json.dump()}, std::nullopt, {}}; }

Json sessionJson(const IssuedSession& session) {
    return {{"access", session.access},
            {"refresh", session.refresh},
            {"expires_in", session.expiresIn},
            {"token_type", "bearer"},
            {"account",
             {{"id", session.account.id}, {"email", session.account.email}, {"email_verified", session.account.emailVerified}}}};
}

std::string bearer(const std::string& authorization) {
    constexpr std::string_view prefix = "Bearer ";
    if (authorization.size() <= prefix.size() || authorization.compare(0, prefix.size(), prefix) != 0) return {};
    return authorization.substr(prefix.size());
}

std::vector<UnitChange> changesFrom(const Json& body) {
    const auto list = body.find("changes");
    if (list == body.end() || !list->is_array()) throw ApiError(422, "field \"changes\" must be an array");
    if (list->size() > kMaxChangesPerPush)
        throw ApiError(422, "too many changes in one push (at most " + std::to_string(kMaxChangesPerPush) + ")");
    std::vector<UnitChange> out;
    out.reserve(list->size());
    for (const Json& item : *list) {
        if (!item.is_object()) throw ApiError(422, "every change must be a JSON object");
        out.push_back({textField(item, kUnitId), textField(item, kTargetText), textField(item, kState),
                       revisionField(item, "base_revision"), flagField(item, "deleted")});
    }
    return out;
}

Json verdictJson(const ChangeVerdict& verdict) {
    if (verdict.accepted) return {{"unit_id", verdict.unitId}, {"accepted", true}, {"revision", verdict.revision}};
    return {{"unit_id", verdict.unitId},
            {"accepted", false},
            {"reason", "revision conflict"},
            {"server_revision", verdict.serverRevision},
            {"server_text", verdict.serverText}};
}

std::int64_t sinceParameter(const ApiRequest& request) {
    const auto it = request.query.find("since");
    if (it == request.query.end()) return 0;
    try {
        std::size_t used = 0;
        const long long value = std::stoll(it->second, &used);
        if (used == it->second.size() && value >= 0) return value;
    } catch (const std::exception&) {
    }
    throw ApiError(422, "query parameter \"since\" must be a non-negative integer");
}

}  // namespace

std::string ApiResponse::wholeBody() const {
    std::string out;
    out.reserve(bodySize());
    for (const std::string& piece : body) out += piece;
    return out;
}

std::size_t ApiResponse::bodySize() const {
    std::size_t size = 0;
    for (const std::string& piece : body) size += piece.size();
    return size;
}

ApiResponse SyncApi::refusal(int status, const std::string& detail) { return answer({{"detail", detail}}, status); }

ApiResponse SyncApi::handle(const ApiRequest& request, std::string* internalFailure) {
    for (bool retried = false;; retried = true) {
        try {
            return route(request);
        } catch (const ApiError& e) {
            ApiResponse response = refusal(e.status(), e.what());
            response.retryAfter = e.retryAfter();
            return response;
        } catch (const DatabaseUnavailable& e) {
            // A connection that broke under the request (its server restarted)
            // is gone from the pool now; when nothing was written the request
            // runs once more on another.
            if (!retried && e.nothingWritten()) continue;
            if (internalFailure) *internalFailure = e.what();
            ApiResponse response = refusal(503, "the database is not reachable; try again shortly");
            response.retryAfter = kDatabaseRetryAfter;
            return response;
        } catch (const std::exception& e) {
            if (internalFailure) *internalFailure = e.what();
            return refusal(500, "internal server error");
        }
    }
}

ApiResponse SyncApi::account(const std::string& path, const Json& body, const std::string& client) {
    if (path == "/auth/register") {
        const std::string email = textField(body, kEmail);
        m_accounts.registerAccount(email, textField(body, kPassphrase), client);
        return answer({{"verification_required", true}, {"email", normalisedEmail(email)}});
    }
    if (path == "/auth/login")
        return answer(sessionJson(m_accounts.signIn(textField(body, kEmail), textField(body, kPassphrase), client)));
    if (path == "/auth/verify/request")
        return answer({{"expires_in", m_accounts.requestCode(textField(body, kEmail), client)}});
    if (path == "/auth/verify/confirm")
        return answer({{"verified", m_accounts.confirmCode(textField(body, kEmail), textField(body, kCode), client)}});
    if (path == "/auth/reset/request")
        return answer({{"expires_in", m_accounts.requestReset(textField(body, kEmail), client)}});
    if (path == "/auth/reset/confirm")
        return answer({{"reset", m_accounts.confirmReset(textField(body, kEmail), textField(body, kCode),
                                                         textField(body, kPassphrase), client)}});
    if (path == "/auth/logout") {
        m_accounts.signOut(textField(body, kRefresh), client);
        return answer({{"signed_out", true}});
    }
    return answer(sessionJson(m_accounts.refresh(textField(body, kRefresh), client)));
}

ApiResponse SyncApi::route(const ApiRequest& request) {
    static const std::map<std::string, std::string> routes{
        {"/auth/register", "POST"},      {"/auth/login", "POST"},         {"/auth/verify/request", "POST"},
        {"/auth/verify/confirm", "POST"}, {"/auth/reset/request", "POST"}, {"/auth/reset/confirm", "POST"},
        {"/auth/refresh", "POST"},       {"/auth/logout", "POST"},        {"/projects", "POST"},
        {"/sync/push", "POST"},          {"/sync/pull", "GET"}};
    const auto known = routes.find(request.path);
    if (known == routes.end()) throw ApiError(404, "Not Found");
    if (known->second != request.method) throw ApiError(405, "Method Not Allowed");
    const std::string& path = request.path;
    if (path.rfind("/auth/", 0) == 0) return account(path, parseBody(request.body), request.client);

    // Signed-in routes: the token is checked before anything of the request is read.
    const AccountView account = m_accounts.authenticate(bearer(request.authorization));
    ApiResponse response;
    if (path == "/sync/pull") {
        const auto project = request.query.find("project_id");
        if (project == request.query.end()) throw ApiError(422, "query parameter \"project_id\" is required");
        // Written unit by unit into pieces of the answer, without a tree of the page.
        AnswerPieces body;
        body.append(R"({"changes":[)");
        bool first = true;
        const PullPage page =
            m_projects.pull(account.id, project->second, sinceParameter(request), m_pullLimits, [&](const StoredUnit& unit) {
                if (!std::exchange(first, false)) body.append(",");
                body.append(Json{{"unit_id", unit.unitId},
                                 {"target_text", unit.targetText},
                                 {"state", unit.state},
                                 {"revision", unit.revision},
                                 {"deleted", unit.deleted}}
                                .dump());
            });
        // The last page has the shape every pull had before pages.
        body.append(page.more ? R"(],"more":true,"next_since":)" + std::to_string(page.nextSince) + '}' : std::string("]}"));
        response = {200, body.take(), std::nullopt, {}};
    } else if (path == "/projects") {
        const Json body = parseBody(request.body);
        const ProjectView project =
            m_projects.create(account.id, textField(body, kName), textField(body, kLang), textField(body, kTargetLang));
        response = answer({{"id", project.id},
                           {"name", project.name},
                           {"source_lang", project.sourceLang},
                           {"target_lang", project.targetLang},
                           {"revision", project.revision}},
                          201);
    } else {
        const Json body = parseBody(request.body);
        const std::string projectId = textField(body, kProjectId);
        const PushVerdicts verdicts = m_projects.push(account.id, projectId, changesFrom(body));
        Json results = Json::array();
        for (const ChangeVerdict& verdict : verdicts.verdicts) results.push_back(verdictJson(verdict));
        response = answer({{"results", std::move(results)}, {"project_revision", verdicts.projectRevision}});
    }
    response.accountId = account.id;
    return response;
}

}  // namespace lumo::server
