#include "ui/shell/dialog_launcher.h"

#include <QDialog>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace lumo {

void DialogLauncher::add(const QString& name, Factory factory) { m_factories[name] = std::move(factory); }

bool DialogLauncher::has(const QString& request) const { return m_factories.count(request.section(u':', 0, 0)) > 0; }

QStringList DialogLauncher::names() const {
    QStringList names;
    for (const auto& [name, factory] : m_factories) names << name;
    return names;
}

QDialog* DialogLauncher::create(const QString& request) {
    const auto found = m_factories.find(request.section(u':', 0, 0));
    if (found == m_factories.end()) return nullptr;
    return found->second(m_page, request.section(u':', 1));
}

QCoro::Task<std::optional<int>> DialogLauncher::run(QString request) {
    QPointer<QDialog> dialog = create(request);
    if (!dialog) co_return std::nullopt;
    const int result = co_await showUntilFinished(dialog);
    if (dialog) dialog->deleteLater();
    co_return result;
}

namespace {

// Ends once, with the dialog's result or with "rejected" when the dialog is
// destroyed first, so an awaiting coroutine never waits for ever.
class DialogEnd : public QObject {
    Q_OBJECT
public:
    explicit DialogEnd(QDialog* dialog) {
        connect(dialog, &QDialog::finished, this, &DialogEnd::end);
        connect(dialog, &QObject::destroyed, this, [this] { end(QDialog::Rejected); });
    }
    void end(int result) {
        if (m_ended) return;
        m_ended = true;
        Q_EMIT ended(result);
    }

Q_SIGNALS:
    void ended(int result);

private:
    bool m_ended = false;
};

}  // namespace

QCoro::Task<int> showUntilFinished(QDialog* dialog) {
    if (!dialog) co_return QDialog::Rejected;
    DialogEnd end(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    co_return co_await qCoro(&end, &DialogEnd::ended);
}

}  // namespace lumo

#include "dialog_launcher.moc"
