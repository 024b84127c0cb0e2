#pragma once
// Short floating messages at the bottom of a widget: 320 pixels wide, two
// seconds, a new one replacing the one on screen.

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

namespace lumo {

class NoticeHost : public QObject {
    Q_OBJECT
public:
    explicit NoticeHost(QWidget* host);
    void show(const QString& text);
    // The notice on screen, or empty.
    QString current() const;
    // Every notice shown so far, oldest first (the page's tests read it).
    const QStringList& history() const { return m_history; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QWidget* m_host;
    QLabel* m_label;
    QTimer* m_timer;
    QStringList m_history;
};

}  // namespace lumo
