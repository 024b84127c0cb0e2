#include "cli/cli_common.h"

#include "app/startup.h"
#include "cli/verbs.h"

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

}  // namespace lumo::cli
