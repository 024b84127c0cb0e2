// ai suggest TEXT [--base-url U] [--model M] [--tm-db PATH] [--terms-db PATH]
//            [--source L] [--target L] [--json]

#include "ai/ai_key_store.h"
#include "ai/suggestion_service.h"
#include "async/await_task.h"
#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "memory/translation_memory.h"
#include "settings/settings_store.h"
#include "terminology/terminology_store.h"

namespace lumo::cli {

namespace {

struct Args {
    std::string text;
    std::optional<std::string> baseUrl;  // replaces the settings' address
    std::optional<std::string> model;
    std::optional<std::string> tmDb;     // memory matches to give as references
    std::optional<std::string> termsDb;  // glossary terms found in the text
    std::string sourceLang = "en", targetLang = "fa";
    bool json = false;
};

// The editor's context for a segment: its best memory matches and the
// glossary terms found in it, from the databases given.
QList<AiReference> references(const Args& args, const QString& text) {
    if (!args.tmDb) return {};
    SqliteTranslationMemory memory(fromStd(*args.tmDb));
    return aiReferencesOf(memory.search(text, fromStd(args.sourceLang), fromStd(args.targetLang)));
}

QList<AiGlossaryTerm> glossary(const Args& args, const QString& text) {
    if (!args.termsDb) return {};
    SqliteTerminologyStore terms(fromStd(*args.termsDb));
    return aiGlossaryFor(text, terms.list(fromStd(args.sourceLang), fromStd(args.targetLang)));
}

void suggest(const CliContext& context, const Args& args) {
    const QString dataFolder = context.dataFolder();
    const AppSettings settings = SettingsStore(dataFolder).load();
    const AiSettings ai{(args.baseUrl ? fromStd(*args.baseUrl) : settings.aiBaseUrl).trimmed(),
                        (args.model ? fromStd(*args.model) : settings.aiModel).trimmed(),
                        effectiveAiKey(loadAiKey(dataFolder))};
    const std::unique_ptr<AiSuggester> suggester = createAiSuggester(ai, settings.aiProxy);
    const QString text = fromStd(args.text);
    const Suggestion suggestion =
        awaitTask(suggester->service->suggest(references(args, text), {makeText(text)}, text, glossary(args, text)));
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
    cmd->add_option("--tm-db", args->tmDb, "Translation memory whose best matches go into the prompt");
    cmd->add_option("--terms-db", args->termsDb, "Terminology base whose terms found in TEXT go into the prompt");
    cmd->add_option("--source", args->sourceLang, "Source language of the lookups (default en)");
    cmd->add_option("--target", args->targetLang, "Target language of the lookups (default fa)");
    cmd->add_flag("--json", args->json, "Print {\"text\"}");
    cmd->callback([ctx, args] { suggest(*ctx, *args); });
}

}  // namespace

static const VerbRegistration kRegistration{90, addAiVerbs};

}  // namespace lumo::cli
