#include "cli/cli_common.h"

#include "app/startup.h"
#include "cli/verbs.h"
#include "domain/file_io.h"
#include "domain/messages.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace lumo::cli {

namespace {
std::vector<RegisteredGroup>& registry() {
    static std::vector<RegisteredGroup> groups;
    return groups;
}
}  // namespace

VerbRegistration::VerbRegistration(int rank, VerbGroup add) { registry().push_back({rank, add}); }

std::vector<RegisteredGroup> allVerbGroups() {
    std::vector<RegisteredGroup> groups = registry();
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.rank < b.rank; });
    return groups;
}

QString CliContext::dataFolder() const {
    if (!dataDirOption.empty()) return QDir(fromStd(dataDirOption)).absolutePath();
    return defaultDataFolder();
}

std::string toStd(const QString& text) { return text.toStdString(); }
QString fromStd(const std::string& text) { return QString::fromStdString(text); }

Json jsonText(const std::optional<QString>& text) { return text ? Json(toStd(*text)) : Json(nullptr); }

void printJson(const Json& json) {
    std::cout << json.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void printLine(const QString& line) { std::cout << line.toStdString() << '\n'; }

void printError(const QString& line) { std::cerr << line.toStdString() << '\n'; }

void printProgress(const QString& what, qint64 done, qint64 total) {
    static const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (!terminal) return;
    std::cerr << '\r' << what.toStdString() << ' ' << done;
    if (total > 0) std::cerr << '/' << total;
    if (done >= total) std::cerr << '\n';
    std::cerr.flush();
}

QString unescapeTsv(const QString& field) {
    if (!field.contains(u'\\')) return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c == u'\\' && i + 1 < field.size()) {
            const QChar next = field[i + 1];
            if (next == u't') { out += u'\t'; ++i; continue; }
            if (next == u'n') { out += u'\n'; ++i; continue; }
            if (next == u'\\') { out += u'\\'; ++i; continue; }
        }
        out += c;
    }
    return out;
}

QString escapeTsv(const QString& field) {
    QString out = field;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\t', QStringLiteral("\\t"));
    out.replace(u'\n', QStringLiteral("\\n"));
    return out;
}

void reportRowFailure(int line, const QString& message, int& failures) {
    printError(messages::changeRowFailed(line, message));
    ++failures;
}

std::vector<ChangeRow> readChangeRows(const QString& path) {
    const QStringList lines = QString::fromUtf8(readWholeFile(path)).split(u'\n');
    std::vector<ChangeRow> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3) {
            ChangeRow bad;
            bad.line = int(i + 1);
            bad.problem = messages::changeRowFieldCount(fields.size());
            rows.push_back(std::move(bad));
            continue;
        }
        const QString mid = unescapeTsv(fields[1]);
        rows.push_back({int(i + 1), unescapeTsv(fields[0]),
                        mid.isEmpty() ? std::nullopt : std::optional<QString>(mid), unescapeTsv(fields[2]),
                        std::nullopt});
    }
    return rows;
}

const Segment* findRowSegment(const std::vector<Segment>& segments, const ChangeRow& row, int& failures) {
    if (row.problem) {
        reportRowFailure(row.line, *row.problem, failures);
        return nullptr;
    }
    for (const Segment& s : segments)
        if (s.ref().unitId == row.unitId && s.ref().mid == row.mid) return &s;
    reportRowFailure(
        row.line,
        row.mid ? messages::changeRowNoSegmentWithMid(row.unitId, *row.mid) : messages::changeRowNoSegment(row.unitId),
        failures);
    return nullptr;
}

}  // namespace lumo::cli
