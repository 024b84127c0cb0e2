#pragma once
// Small pieces the dialogs share: the title row, notes, the error line and
// buttons in the theme's variants. Colours come from the theme's style sheet
// through object names and properties, never written inline.

#include "ui/theme/icons.h"

#include <QString>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace lumo {

// An icon in the brand colour and the title in bold.
QWidget* dialogTitleRow(IconName icon, const QString& title, QWidget* parent);
// Small muted text that wraps.
QLabel* noteLabel(const QString& text, QWidget* parent);
// Text in the error colour, hidden while there is none.
QLabel* errorLine(QWidget* parent);
void showError(QLabel* line, const std::optional<QString>& text);
// variant: "filled", "outlined", "text" or "danger".
QPushButton* variantButton(const QString& text, const char* variant, QWidget* parent);
// A label above its field, with the field's accessible name set to the label.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent);
// A read-only row: a muted label of `labelWidth` pixels and a left-to-right value.
QWidget* readOnlyRow(const QString& label, const QString& value, int labelWidth, QWidget* parent);

}  // namespace lumo
