/*
 * Builds small widgets the dialogs reuse. Each function creates its widgets under the given
 * parent, which then owns them, and returns the outer widget or label for the caller to place.
 * Appearance is chosen through object names and dynamic properties that the theme's style sheet
 * matches.
 */
#include "ui/dialogs/dialog_parts.h"

#include "ui/theme/design_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumo {

QWidget* dialogTitleRow(IconName icon, const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::spaceS);
    auto* picture = new QLabel(row);
    // The icon is drawn at the row's device pixel ratio so it stays sharp on high-density screens;
    // 20 is its logical size.
    picture->setPixmap(iconPixmap(icon, Tokens::colors().brand, 20, row->devicePixelRatioF()));
    auto* text = new QLabel(title, row);
    text->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(picture);
    layout->addWidget(text);
    layout->addStretch();
    return row;
}

QLabel* noteLabel(const QString& text, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    return note;
}

QLabel* errorLine(QWidget* parent) {
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("errorLine"));
    line->setWordWrap(true);
    // Starts hidden; showError is what reveals it.
    line->hide();
    return line;
}

// An empty optional clears the text and hides the line; any value, even an empty string, shows it.
void showError(QLabel* line, const std::optional<QString>& text) {
    line->setText(text.value_or(QString()));
    line->setVisible(text.has_value());
}

QPushButton* variantButton(const QString& text, const char* variant, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", QString::fromLatin1(variant));
    // Off, so pressing Return in a dialog field does not press whichever button last had focus.
    button->setAutoDefault(false);
    return button;
}

QWidget* labelled(const QString& label, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::spaceXs);
    auto* caption = new QLabel(label, box);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    // The buddy lets a mnemonic in the caption move focus to the field.
    caption->setBuddy(field);
    field->setAccessibleName(label);
    layout->addWidget(caption);
    layout->addWidget(field);
    return box;
}

QWidget* readOnlyRow(const QString& label, const QString& value, int labelWidth, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, row);
    caption->setObjectName(QStringLiteral("muted"));
    // A fixed caption width lines values up across rows built with the same labelWidth.
    caption->setFixedWidth(labelWidth);
    auto* shown = new QLabel(value, row);
    // The value keeps left-to-right layout even in a right-to-left interface, and can be selected
    // with the mouse.
    shown->setLayoutDirection(Qt::LeftToRight);
    shown->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setWordWrap(true);
    layout->addWidget(caption);
    layout->addWidget(shown, 1);
    return row;
}

}  // namespace lumo
