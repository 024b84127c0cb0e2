// Feeds arbitrary bytes to the AI suggestion path for a tagged segment, once
// as the provider's whole HTTP answer and once as the answer's text inside a
// well-formed chat-completions reply: reading, cleaning and tag decoding give
// a suggestion or raise AiException, and never crash.
//   build-fuzz/tests/fuzz/ai_answer_fuzz -max_total_time=120 CORPUS

#include "ai/suggestion_service.h"
#include "async/await_task.h"
#include "fuzz_application.h"
#include "domain/errors.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace {

class CannedTransport final : public lumo::AiTransport {
public:
    QString body;
    QCoro::Task<lumo::AiHttpResponse> postJson(QString, lumo::HttpHeaders, QByteArray) override {
        co_return lumo::AiHttpResponse{200, body};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumo;
    static const RunList runs = {makeText("Press "), makeInline("g", {{"id", "1"}}, {makeText("Save")}),
                                 makeInline("x", {{"id", "2"}}, {}, true), makeText(" now.")};
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const nlohmann::json wrapped = {{"choices", {{{"message", {{"content", answer}}}}}}};
    CannedTransport transport;
    OpenAiCompatibleProvider provider({QStringLiteral("http://ai.invalid/v1"), QStringLiteral("m"), {}}, transport);
    SuggestionService service(provider);
    for (const QString& body : {QString::fromStdString(answer),
                                QString::fromStdString(wrapped.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))}) {
        transport.body = body;
        try {
            awaitTask(service.suggest({}, runs, plainText(runs), {}));
        } catch (const AiException&) {
        }
    }
    return 0;
}
