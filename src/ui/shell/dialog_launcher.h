#pragma once
// Every dialog of the window by name, so the page's handlers and the
// screenshot mode (--dialog NAME) open the same dialog the same way. A dialog
// class registers one factory in registerDialogs (dialog_registry.cpp); the
// part after a colon ("wizard:2", "settings:ai") reaches the factory as its
// argument.

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

class QDialog;

namespace lumo {

class EditorPage;

class DialogLauncher {
public:
    // Builds the dialog, parented to the page, in the state the page's
    // controller gives it; null when the argument names nothing it knows.
    using Factory = std::function<QDialog*(EditorPage& page, const QString& argument)>;

    explicit DialogLauncher(EditorPage& page) : m_page(page) {}
    void add(const QString& name, Factory factory);
    bool has(const QString& request) const;
    QStringList names() const;
    // The dialog of "NAME" or "NAME:ARGUMENT", or null when unknown. The
    // caller owns it (it is also a child of the page).
    QDialog* create(const QString& request);
    // Builds the dialog, shows it window-modally and completes when it is
    // finished, without a nested event loop; the dialog is deleted then. Its
    // result code, or absent when the name is unknown.
    QCoro::Task<std::optional<int>> run(QString request);

private:
    EditorPage& m_page;
    std::map<QString, Factory> m_factories;
};

// Shows `dialog` window-modally and completes with its result code once it
// is finished; a dialog deleted before that counts as rejected. No nested
// event loop runs meanwhile.
QCoro::Task<int> showUntilFinished(QDialog* dialog);

// Registers every dialog the window has.
void registerDialogs(DialogLauncher& launcher);

}  // namespace lumo
