#include "ui/shell/ribbon.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/shell/editor_commands.h"
#include "ui/widgets/widget_state.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

namespace lumo {

Ribbon::Ribbon(EditorCommands& commands, QWidget* parent) : FittedScrollArea(parent) {
    setObjectName(QStringLiteral("ribbonScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalScrollBar()->installEventFilter(this);
    // Placed while still empty: the scroll area sizes what it is given at
    // once, and the buttons are measured only when the window lays them out,
    // styled.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("ribbon"));
    setWidget(content);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(metrics::spaceS, 4, metrics::spaceS, 2);
    row->setSpacing(metrics::spaceS);
    const struct {
        QString caption;
        QList<QAction*> actions;
    } groups[] = {
        {messages::ribbonFile(), {commands.importFile, commands.openProjectFile, commands.saveProjectFile}},
        {messages::ribbonEdit(), {commands.undo, commands.redo, commands.find}},
        {messages::ribbonTranslate(), {commands.aiSuggestion, commands.bilingualExport, commands.fillRepetitions}},
        {messages::ribbonExport(), {commands.save, commands.saveAs, commands.exportXliff}},
    };
    bool first = true;
    for (const auto& group : groups) {
        if (!first) {
            auto* line = new QFrame(content);
            line->setProperty("vdivider", true);
            row->addWidget(line);
        }
        first = false;
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(2);
        for (QAction* action : group.actions) {
            auto* button = new QToolButton(content);
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setProperty("emphasised", action->property("emphasised"));
            button->setFocusPolicy(Qt::TabFocus);
            // A command that does not apply to the open document is hidden with its action.
            setShown(button, action->isVisible());
            connect(action, &QAction::visibleChanged, button, [button, action] { button->setVisible(action->isVisible()); });
            m_buttons << button;
            buttons->addWidget(button);
        }
        column->addLayout(buttons);
        auto* caption = new QLabel(group.caption, content);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(caption);
        row->addLayout(column);
    }
    row->addStretch();
    setNarrow(false);
}

QSize Ribbon::sizeHint() const {
    // Taller by the scroll bar while it shows, so it never covers the captions.
    const QScrollBar* bar = horizontalScrollBar();
    const int barHeight = bar->isVisibleTo(this) ? bar->sizeHint().height() : 0;
    return QSize(QScrollArea::sizeHint().width(), widget()->sizeHint().height() + (m_narrow ? 10 : 4) + barHeight);
}

bool Ribbon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateGeometry();
    return FittedScrollArea::eventFilter(watched, event);
}

QSize Ribbon::minimumSizeHint() const { return QSize(QScrollArea::minimumSizeHint().width(), sizeHint().height()); }

QToolButton* Ribbon::button(const QAction* action) const {
    for (QToolButton* b : m_buttons)
        if (b->defaultAction() == action) return b;
    return nullptr;
}

void Ribbon::setNarrow(bool narrow) {
    m_narrow = narrow;
    // Narrow windows show the icons alone, each label its tooltip: a label
    // squeezed into a narrow button is cut in the middle of a word.
    for (QToolButton* b : m_buttons) {
        b->setToolButtonStyle(narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        b->setIconSize(narrow ? QSize(26, 26) : QSize(20, 20));
        b->setFixedWidth(narrow ? 44 : 84);
    }
    updateGeometry();  // the margin under the captions follows the width class
}

}  // namespace lumo
