#pragma once
// Shared plumbing of velmora-cli's verbs: the context every verb gets, JSON
// and text output, TSV escapes and the exit-code contract.

#include "domain/segment.h"

#include <QString>
#include <QStringList>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lumo::cli {

using Json = nlohmann::ordered_json;

// Exit codes of the command-line contract.
enum ExitCode { kOk = 0, kUsage = 1, kFailed = 2, kInternal = 3 };

// Thrown by a verb that finished its work but must end with a non-zero code
// (for example some rows of a batch failed and were reported already).
struct CliExit {
    int code;
};

struct CliContext {
    std::string dataDirOption;  // --data-dir, empty when not given
    // The data folder: --data-dir, else $VELMORA_DATA_DIR, else the per-user folder.
    QString dataFolder() const;
};

std::string toStd(const QString& text);
QString fromStd(const std::string& text);
Json jsonText(const std::optional<QString>& text);  // null when absent

// One JSON document (or one line of JSON lines) on stdout.
void printJson(const Json& json);
// A line of text on stdout, UTF-8.
void printLine(const QString& line);
// A line on stderr.
void printError(const QString& line);
// Progress on stderr, only when stderr is a terminal.
void printProgress(const QString& what, qint64 done, qint64 total);

// Reverses the TSV escapes \t, \n and \\ (any other backslash stays).
QString unescapeTsv(const QString& field);
QString escapeTsv(const QString& field);

// One row of a CHANGES.tsv file: unit_id TAB mid (empty: none) TAB text,
// each field unescaped.
struct ChangeRow {
    int line = 0;  // from 1
    QString unitId;
    std::optional<QString> mid;
    QString text;
    std::optional<QString> problem;  // set for a malformed line, which has no fields
};

// Reports a row that could not be applied, as "line N: message" on stderr.
void reportRowFailure(int line, const QString& message, int& failures);

// The rows of a CHANGES.tsv file in file order; blank lines are skipped.
std::vector<ChangeRow> readChangeRows(const QString& path);

// The first segment with the row's unit id and mid. When the row is malformed
// or names no segment, the failure is reported and null returned.
const Segment* findRowSegment(const std::vector<Segment>& segments, const ChangeRow& row, int& failures);

// A verb group adds its subcommands to the app; the callbacks run the verb.
using VerbGroup = void (*)(CLI::App& app, CliContext& context);

}  // namespace lumo::cli
