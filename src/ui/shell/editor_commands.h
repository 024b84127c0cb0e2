#pragma once
// The editor's commands as actions: the ribbon's buttons, the menus and the
// keyboard shortcuts trigger the same QAction, so each command has one
// enabled state. Commands that need a document are disabled without one,
// which also makes their shortcuts inert.

#include "domain/segment.h"
#include "ui/theme/icons.h"

#include <QList>

#include <QObject>

class QAction;
class QWidget;

namespace lumo {

class EditorController;

class EditorCommands : public QObject {
    Q_OBJECT
public:
    // The actions are added to `owner`, whose window their shortcuts serve.
    explicit EditorCommands(QWidget* owner);

    QAction* importFile;       // always
    QAction* openProjectFile;  // always
    QAction* saveProjectFile;  // with a document
    QAction* aiSuggestion;     // always; emphasised
    QAction* bilingualExport;  // always
    QAction* save;             // with a document; Ctrl+S; labelled with what it writes
    QAction* saveAs;           // with a document; Ctrl+Shift+S; always asks where
    QAction* exportXliff;      // shown for a non-XLIFF project; its XLIFF for other tools
    QAction* newProject;       // always; Ctrl+O
    QAction* nextSegment;      // with a document; Ctrl+Down, Ctrl+Enter
    QAction* previousSegment;  // with a document; Ctrl+Up
    QAction* copySource;       // with a document; Ctrl+Shift+C: the source, tags included, into the target
    // With an edit to undo (redo): Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y. A focused
    // target field undoes its own typing first and passes these on after.
    QAction* undo;
    QAction* redo;
    QAction* find;          // with a document; Ctrl+F
    QAction* replace;       // with a document; Ctrl+H
    QAction* findNext;      // with a document; F3
    QAction* findPrevious;  // with a document; Shift+F3
    // With a document; checked while confirming a segment fills its repetitions.
    QAction* fillRepetitions;
    // With a document; Ctrl+Alt+1 to 4: the active segment becomes draft,
    // translated, reviewed or approved, in that order.
    QList<QAction*> setState;

    void update(const EditorController& controller);
    void refreshIcons();
    IconName iconOf(const QAction* action) const;

private:
    QAction* make(QWidget* owner, const QString& text, IconName icon);
    QList<QPair<QAction*, IconName>> m_icons;
};

}  // namespace lumo
