// velmora-cli: every capability of the core as a scriptable verb.
// Exit codes: 0 success, 1 wrong usage, 2 refused input or failed operation,
// 3 unexpected internal failure.

#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "domain/errors.h"

#include <QCoreApplication>
#include <iostream>

using namespace lumo::cli;

int main(int argc, char** argv) {
    QCoreApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));

    CLI::App app{"Lumo: English to Persian translation workstation, from the command line", "velmora-cli"};
    app.require_subcommand(1);
    CliContext context;
    app.add_option("--data-dir", context.dataDirOption, "Data folder (default: $VELMORA_DATA_DIR or the per-user folder)");
    for (const RegisteredGroup& group : allVerbGroups()) group.add(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e, std::cerr, std::cerr);
        return kUsage;
    } catch (const CliExit& e) {
        return e.code;
    } catch (const lumo::LumoError& e) {
        printError(QStringLiteral("error: ") + e.message());
        return kFailed;
    } catch (const std::exception& e) {
        printError(QStringLiteral("internal error: ") + lumo::userMessage(e));
        return kInternal;
    }
    return kOk;
}
