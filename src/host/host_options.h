#pragma once
// The desktop program's command line, read before anything else starts:
//   velmora [FILE] [--project=ID] [--data-dir DIR]
//   velmora --screenshot OUT.png [--size WxH] [--theme light|dark|system]
//           [--system-theme light|dark] [--view edit|preview|quality]
//           [--select N] [--dialog NAME] [--data-dir DIR] [FILE|--project=ID|--demo]

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumo {

struct HostOptions {
    bool help = false;
    bool version = false;
    QString error;  // a malformed option: the line to print before exiting 2
    std::optional<QString> file;       // the first positional argument, as given
    QStringList projectIds;            // every --project= value, in order
    std::optional<QString> dataDir;
    // Screenshot mode.
    std::optional<QString> screenshot;  // where the PNG goes
    QSize size{1440, 900};
    std::optional<QString> theme;        // light, dark or system
    std::optional<QString> systemTheme;  // light or dark
    std::optional<QString> view;         // edit, preview or quality
    std::optional<int> select;           // the segment number shown in the grid (1-based)
    std::optional<QString> dialog;
    bool demo = false;
    bool ai = false;  // the page's AI command run for the active segment

    // The arguments createVelmoraApp reads: the file first, then --project= values.
    QStringList startArguments() const;
};

// `arguments` includes the program name first, as QCoreApplication gives it.
HostOptions parseHostOptions(const QStringList& arguments);
QString hostHelpText();

}  // namespace lumo
