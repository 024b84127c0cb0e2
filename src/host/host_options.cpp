/*
 * Builds a QCommandLineParser that knows every option of the desktop host, then parses an argument
 * list into HostOptions and checks each option that takes a value against its allowed forms. When
 * parsing itself fails, only the parser's message is set and every field keeps its default. Each
 * later check that fails overwrites error, so the last bad option's message is the one kept, while
 * the other fields are still filled. hostHelpText builds a new parser only to print its help text.
 */
#include "host/host_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace lumo {

namespace {

// The options are kept as members so that isSet and value are asked with the same objects that
// were added to the parser.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the version and exit.")};
    QCommandLineOption project{QStringLiteral("project"), QStringLiteral("Open the stored project with this id."),
                               QStringLiteral("ID")};
    QCommandLineOption dataDir{QStringLiteral("data-dir"),
                               QStringLiteral("Use this data folder (default: $VELMORA_DATA_DIR or the user's)."),
                               QStringLiteral("DIR")};
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                  QStringLiteral("Render the window to a PNG file and exit."), QStringLiteral("OUT.png")};
    QCommandLineOption size{QStringLiteral("size"), QStringLiteral("Screenshot: window size (default 1440x900)."),
                            QStringLiteral("WxH")};
    QCommandLineOption theme{QStringLiteral("theme"), QStringLiteral("Screenshot: light, dark or system."),
                             QStringLiteral("MODE")};
    QCommandLineOption systemTheme{QStringLiteral("system-theme"),
                                   QStringLiteral("The desktop's preference to assume: light or dark."),
                                   QStringLiteral("MODE")};
    QCommandLineOption view{QStringLiteral("view"), QStringLiteral("Screenshot: edit, preview or quality."),
                            QStringLiteral("VIEW")};
    QCommandLineOption select{QStringLiteral("select"),
                              QStringLiteral("Screenshot: make segment N (as numbered in the grid) active."),
                              QStringLiteral("N")};
    QCommandLineOption dialog{QStringLiteral("dialog"), QStringLiteral("Screenshot: open this dialog over the window."),
                              QStringLiteral("NAME")};
    QCommandLineOption demo{QStringLiteral("demo"), QStringLiteral("Screenshot: open the sample document.")};
    QCommandLineOption ai{QStringLiteral("ai"),
                          QStringLiteral("Screenshot: ask the configured AI service for the active segment first.")};

    Parser() {
        parser.setApplicationDescription(QStringLiteral("Lumo, the English to Persian translation workstation."));
        // help and version are ordinary options here: parsing only records them, and the caller
        // decides what to print.
        parser.addOptions({help, version, project, dataDir, screenshot, size, theme, systemTheme, view, select, dialog,
                           demo, ai});
        parser.addPositionalArgument(QStringLiteral("FILE"),
                                     QStringLiteral("A file to open as a new project (XLIFF, DOCX, PPTX, XLSX, PDF, "
                                                    "TXT, MD) or a .lumo package."),
                                     QStringLiteral("[FILE]"));
    }
};

// The comparison is exact and case-sensitive, so "Dark" is rejected.
bool oneOf(const QString& value, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (value == QLatin1String(a)) return true;
    return false;
}

}  // namespace

QStringList HostOptions::startArguments() const {
    QStringList arguments;
    // A first argument that names no file yields no path, as at any start.
    arguments << file.value_or(QString());
    // Each id becomes its own --project= argument, in the order given.
    for (const QString& id : projectIds) arguments << QStringLiteral("--project=") + id;
    return arguments;
}

HostOptions parseHostOptions(const QStringList& arguments) {
    Parser p;
    HostOptions o;
    // An unknown option or a missing value ends parsing here, with only error set.
    if (!p.parser.parse(arguments)) {
        o.error = p.parser.errorText();
        return o;
    }
    o.help = p.parser.isSet(p.help);
    o.version = p.parser.isSet(p.version);
    const QStringList positional = p.parser.positionalArguments();
    // Only the first positional argument is used; any further ones are ignored.
    if (!positional.isEmpty()) o.file = positional.first();
    // values returns every occurrence, so repeated --project options are all kept.
    o.projectIds = p.parser.values(p.project);
    if (p.parser.isSet(p.dataDir)) o.dataDir = p.parser.value(p.dataDir);
    if (p.parser.isSet(p.screenshot)) o.screenshot = p.parser.value(p.screenshot);
    o.demo = p.parser.isSet(p.demo);
    o.ai = p.parser.isSet(p.ai);
    if (p.parser.isSet(p.size)) {
        // Each side takes two to five digits: "1440x900" gives QSize(1440, 900), while "1x1" or
        // "800X600" sets the error and leaves the default size.
        static const QRegularExpression kSize(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
        const auto match = kSize.match(p.parser.value(p.size));
        if (!match.hasMatch()) o.error = QStringLiteral("--size takes WxH, for example 1440x900");
        else o.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    if (p.parser.isSet(p.theme)) {
        o.theme = p.parser.value(p.theme);
        // The value is stored even when it is rejected.
        if (!oneOf(*o.theme, {"light", "dark", "system"})) o.error = QStringLiteral("--theme takes light, dark or system");
    }
    if (p.parser.isSet(p.systemTheme)) {
        o.systemTheme = p.parser.value(p.systemTheme);
        if (!oneOf(*o.systemTheme, {"light", "dark"})) o.error = QStringLiteral("--system-theme takes light or dark");
    }
    if (p.parser.isSet(p.view)) {
        o.view = p.parser.value(p.view);
        if (!oneOf(*o.view, {"edit", "preview", "quality"})) o.error = QStringLiteral("--view takes edit, preview or quality");
    }
    if (p.parser.isSet(p.select)) {
        bool ok = false;
        // "0", "-2" and "abc" are rejected; "3" selects segment 3.
        const int n = p.parser.value(p.select).toInt(&ok);
        if (!ok || n < 1) o.error = QStringLiteral("--select takes a segment number from 1");
        else o.select = n;
    }
    // Any dialog name is accepted here without a check.
    if (p.parser.isSet(p.dialog)) o.dialog = p.parser.value(p.dialog);
    return o;
}

// A new parser is built each time, only for its help text.
QString hostHelpText() { return Parser().parser.helpText(); }

}  // namespace lumo
