/*
 * Keeps named dialog factories and builds a dialog from a spec written as name:rest, where the
 * text before the first colon picks the factory and the rest goes to it with the page. exec shows
 * the dialog modally, then deletes it.
 */
#include "ui/dialog_launcher.h"

#include <QDialog>
#include <QPointer>

namespace lumo {

void DialogLauncher::add(const QString& name, Factory factory) { m_factories[name] = std::move(factory); }

bool DialogLauncher::has(const QString& spec) const { return m_factories.count(spec.section(u':', 0, 0)) > 0; }

QStringList DialogLauncher::names() const {
    QStringList names;
    for (const auto& [name, factory] : m_factories) names << name;
    return names;
}

QDialog* DialogLauncher::create(const QString& spec) {
    const auto found = m_factories.find(spec.section(u':', 0, 0));
    if (found == m_factories.end()) return nullptr;
    return found->second(m_page, spec.section(u':', 1));
}

std::optional<int> DialogLauncher::exec(const QString& spec) {
    QPointer<QDialog> dialog = create(spec);
    if (!dialog) return std::nullopt;
    const int result = dialog->exec();
    // The QPointer becomes null if the dialog was destroyed during exec, so the delete then does
    // nothing.
    delete dialog.data();
    return result;
}

}  // namespace lumo
