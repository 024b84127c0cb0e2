// ai suggest TEXT [--base-url U] [--model M] [--json]

#include "ai/ai_key_store.h"
#include "ai/ai_transport.h"
#include "ai/suggestion_service.h"
#include "cli/await_task.h"
#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "settings/settings_store.h"

namespace lumo::cli {

namespace {

struct Args {
    std::string text;
    std::optional<std::string> baseUrl;  // replaces the settings' address
    std::optional<std::string> model;
    bool json = false;
};

void suggest(const CliContext& context, const Args& args) {
    const QString dataFolder = context.dataFolder();
    const AppSettings settings = SettingsStore(dataFolder).load();
    const AiSettings ai{(args.baseUrl ? fromStd(*args.baseUrl) : settings.aiBaseUrl).trimmed(),
                        (args.model ? fromStd(*args.model) : settings.aiModel).trimmed(),
                        effectiveAiKey(loadAiKey(dataFolder))};
    const std::unique_ptr<AiTransport> transport = createAiTransport(settings.aiProxy);
    OpenAiCompatibleProvider provider(ai, *transport);
    SuggestionService service(provider);
    const QString text = fromStd(args.text);
    const Suggestion suggestion = awaitTask(service.suggest({}, {makeText(text)}, text, {}));
    if (args.json)
        printJson({{"text", toStd(suggestion.text)}});
    else
        printLine(suggestion.text);
}

void addAiVerbs(CLI::App& app, CliContext& context) {
    auto args = std::make_shared<Args>();
    const CliContext* ctx = &context;
    CLI::App* ai = app.add_subcommand("ai", "AI translation suggestions");
    ai->require_subcommand(1);
    CLI::App* cmd = ai->add_subcommand("suggest", "One English to Persian suggestion through the configured provider");
    cmd->add_option("TEXT", args->text, "The source text")->required();
    cmd->add_option("--base-url", args->baseUrl, "The provider's API root (default: the settings')");
    cmd->add_option("--model", args->model, "Model name (default: the settings')");
    cmd->add_flag("--json", args->json, "Print {\"text\"}");
    cmd->callback([ctx, args] { suggest(*ctx, *args); });
}

}  // namespace

static const VerbRegistration kRegistration{90, addAiVerbs};

}  // namespace lumo::cli
