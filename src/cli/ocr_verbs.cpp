// ocr FILE.pdf [--lang L] [--json]

#include "async/await_task.h"
#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "domain/file_io.h"
#include "ocr/ocr_pipeline.h"
#include "settings/settings_store.h"

namespace lumo::cli {

namespace {

struct Args {
    std::string file;
    std::string language;  // empty: the settings' OCR language
    bool json = false;
};

void ocr(const CliContext& context, const Args& args) {
    const QString dataFolder = context.dataFolder();
    const QString language =
        args.language.empty() ? SettingsStore(dataFolder).load().ocrLanguage : fromStd(args.language);
    const QByteArray pdf = readWholeFile(fromStd(args.file));
    const OcrRunner runner(locateOcrModules(dataFolder));
    const QStringList lines = awaitTask(
        runner.extract(pdf, language, [](int done, int total) { printProgress(QStringLiteral("OCR page"), done, total); }));
    if (args.json) {
        Json out;
        out["lines"] = Json::array();
        for (const QString& line : lines) out["lines"].push_back(toStd(line));
        printJson(out);
        return;
    }
    for (const QString& line : lines) printLine(line);
}

void addOcrVerbs(CLI::App& app, CliContext& context) {
    auto args = std::make_shared<Args>();
    const CliContext* ctx = &context;
    CLI::App* cmd = app.add_subcommand("ocr", "Recognise the text of a scanned PDF (first 50 pages)");
    cmd->add_option("FILE", args->file, "The PDF")->required()->check(CLI::ExistingFile);
    cmd->add_option("--lang", args->language, "Tesseract language code, e.g. eng, fas (default: the settings')");
    cmd->add_flag("--json", args->json, "Print {\"lines\":[...]}");
    cmd->callback([ctx, args] { ocr(*ctx, *args); });
}

}  // namespace

static const VerbRegistration kRegistration{80, addOcrVerbs};

}  // namespace lumo::cli
