#include "ui/shell/editor_commands.h"

#include "app/editor_controller.h"
#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/shell/page_state.h"

#include <QAction>
#include <QWidget>

namespace lumo {

EditorCommands::EditorCommands(QWidget* owner) : QObject(owner) {
    importFile = make(owner, messages::addFile(), IconName::addFile);
    openProjectFile = make(owner, messages::openProjectFile(), IconName::openFolder);
    saveProjectFile = make(owner, messages::saveProjectFile(), IconName::save);
    aiSuggestion = make(owner, messages::aiSuggestion(), IconName::sparkle);
    aiSuggestion->setProperty("emphasised", true);
    bilingualExport = make(owner, messages::bilingual(), IconName::twoArrows);
    save = make(owner, QStringLiteral("XLIFF"), IconName::download);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAs = make(owner, messages::saveAsNew(), IconName::share);
    saveAs->setToolTip(messages::saveAsNewTooltip());
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    exportXliff = make(owner, messages::exportXliffAction(), IconName::download);
    exportXliff->setToolTip(messages::exportXliffTooltip());
    newProject = make(owner, messages::newProject(), IconName::addFile);
    newProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    nextSegment = make(owner, QString(), IconName::arrow);
    nextSegment->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Down), QKeySequence(Qt::CTRL | Qt::Key_Return),
                               QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    previousSegment = make(owner, QString(), IconName::arrow);
    previousSegment->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    copySource = make(owner, messages::copySourceToTarget(), IconName::twoArrows);
    copySource->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    undo = make(owner, messages::commandUndo(), IconName::undo);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo = make(owner, messages::commandRedo(), IconName::redo);
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    find = make(owner, messages::commandFind(), IconName::search);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    replace = make(owner, messages::commandReplace(), IconName::search);
    replace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    findNext = make(owner, messages::findNext(), IconName::arrow);
    findNext->setShortcut(QKeySequence(Qt::Key_F3));
    findPrevious = make(owner, messages::findPrevious(), IconName::arrow);
    findPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    fillRepetitions = make(owner, messages::commandFillRepetitions(), IconName::copy);
    fillRepetitions->setToolTip(messages::commandFillRepetitionsTooltip());
    fillRepetitions->setCheckable(true);
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    for (const SegmentState state : kConfirmableStates) {
        QAction* action = make(owner, messages::setStateAction(displayName(state)), IconName::arrow);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | digits[setState.size()]));
        action->setData(int(state));
        setState.append(action);
    }
    for (QAction* action : owner->actions()) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setAutoRepeat(true);
    }
}

QAction* EditorCommands::make(QWidget* owner, const QString& text, IconName icon) {
    auto* action = new QAction(text, this);
    m_icons.append({action, icon});
    owner->addAction(action);
    return action;
}

IconName EditorCommands::iconOf(const QAction* action) const {
    for (const auto& [a, icon] : m_icons)
        if (a == action) return icon;
    return IconName::addFile;
}

void EditorCommands::update(const EditorController& controller) {
    const bool document = controller.document() != nullptr;
    for (QAction* action : {saveProjectFile, save, saveAs, exportXliff, nextSegment, previousSegment, copySource, find,
                            replace, findNext, findPrevious, fillRepetitions})
        action->setEnabled(document);
    fillRepetitions->setChecked(controller.propagatesRepetitions());
    undo->setEnabled(controller.canUndo());
    redo->setEnabled(controller.canRedo());
    for (QAction* action : setState) action->setEnabled(document);
    // An XLIFF project's own save already writes XLIFF.
    exportXliff->setVisible(document && controller.sourceFormat() != DocumentFormat::xliff);
    const QString format = exportFormatLabel(controller);
    save->setText(format);
    save->setToolTip(messages::saveTooltip(format));
}

void EditorCommands::refreshIcons() {
    const Palette& p = Tokens::colors();
    for (const auto& [action, icon] : m_icons)
        action->setIcon(lumoIcon(icon, action->property("emphasised").toBool() ? p.brand : p.textMuted));
}

}  // namespace lumo
