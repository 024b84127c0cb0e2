#pragma once
// What the shell, the status bar and the ribbon show, read from the
// controller in one place so the widgets only draw and the rules can be
// tested without a window.

#include "app/editor_controller.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lumo {

enum class ShellSection { projects, memory, glossary, settings };
enum class DocumentView { editor, preview, quality };

// Width classes of the window, in logical pixels.
enum class WidthClass { compact, wide, expanded };
WidthClass widthClassOf(int windowWidth);  // compact < 900 ≤ wide < 1180 ≤ expanded

struct ShellState {
    std::optional<ShellSection> section;  // projects with no document, none otherwise
    QString title;
    QString subtitle;
    std::optional<double> progress;  // 0..1, only with a document
    QString progressText;
    std::optional<bool> unsaved;  // only with a document: exportPending
    bool signedIn = false;
    QString accountEmail;
    bool operator==(const ShellState&) const = default;
};

struct StatusBarState {
    QStringList info;
    std::optional<QString> error;
    std::optional<QString> path;
    bool busy = false;
    QString syncLabel;
    QString syncTooltip;
    bool syncEnabled = false;
    bool syncing = false;
    int conflicts = 0;
    bool compact = false;
    bool operator==(const StatusBarState&) const = default;
};

ShellState shellStateOf(const EditorController& controller);
StatusBarState statusBarStateOf(EditorController& controller, int windowWidth);

// What saving into the project's own format writes: "DOCX" for a DOCX or PDF
// project, "PPTX", "XLSX", else "XLIFF".
QString exportFormatLabel(const EditorController& controller);

// "UTF-8", "UTF-16 LE" or "UTF-16 BE".
QString encodingLabel(XliffEncoding encoding);

}  // namespace lumo
