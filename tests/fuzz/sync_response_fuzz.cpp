// Feeds arbitrary bytes to the sync client as the server's answer to every
// call: the first byte picks the HTTP status, the rest is the body. Each
// call gives its result or raises SyncException or FormatError (both
// LumoError), and never crashes.
//   build-fuzz/tests/fuzz/sync_response_fuzz -max_total_time=120 CORPUS

#include "async/await_task.h"
#include "fuzz_application.h"
#include "sync/sync_client.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

class CannedTransport final : public lumo::SyncTransport {
public:
    lumo::SyncResponse response;
    QCoro::Task<lumo::SyncResponse> get(QString, lumo::HttpHeaders) override { co_return response; }
    QCoro::Task<lumo::SyncResponse> post(QString, lumo::HttpHeaders, QByteArray) override { co_return response; }
};

template <typename T>
void attempt(QCoro::Task<T> task) {
    try {
        lumo::awaitTask(std::move(task));
    } catch (const lumo::LumoError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumo;
    if (size == 0) return 0;
    static constexpr std::array kStatuses{200, 201, 204, 400, 401, 403, 404, 409, 422, 500};
    CannedTransport transport;
    transport.response = {kStatuses[data[0] % kStatuses.size()],
                          QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))};
    const SyncSession session{QStringLiteral("access-token-1"), QStringLiteral("refresh-token-1"), 0, {}};
    SyncClient client(QStringLiteral("https://sync.invalid/"), transport, {}, session);
    attempt(client.registerAccount(QStringLiteral("a@example.com"), QStringLiteral("passphrase1")));
    attempt(client.signIn(QStringLiteral("a@example.com"), QStringLiteral("passphrase1")));
    attempt(client.requestVerification(QStringLiteral("a@example.com")));
    attempt(client.confirmVerification(QStringLiteral("123456"), QStringLiteral("a@example.com")));
    SyncClient signedIn(QStringLiteral("https://sync.invalid/"), transport, {}, session);
    attempt(signedIn.refresh());
    attempt(signedIn.createProject(QStringLiteral("p"), QStringLiteral("en"), QStringLiteral("fa")));
    attempt(signedIn.push({SyncChange{QStringLiteral("u1"), QStringLiteral("t"), QStringLiteral("translated"), 1, false}},
                          QStringLiteral("r1")));
    attempt(signedIn.pull(QStringLiteral("r1"), 3));
    return 0;
}
