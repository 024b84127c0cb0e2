/*
 * Floats one label over a host widget, centred and raised above the status bar's height. A
 * single-shot timer hides it again. Each show replaces the text, restarts the timer and appends
 * the text to the history. An event filter on the host re-centres a visible notice whenever the
 * host is resized.
 */
#include "ui/shell/notice.h"

#include "ui/theme/design_tokens.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace lumo {

NoticeHost::NoticeHost(QWidget* host) : QObject(host), m_host(host) {
    m_label = new QLabel(host);
    m_label->setObjectName(QStringLiteral("notice"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFixedWidth(metrics::noticeWidth);
    m_label->hide();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(metrics::noticeMillis);
    connect(m_timer, &QTimer::timeout, m_label, &QLabel::hide);
    host->installEventFilter(this);
}

void NoticeHost::show(const QString& text) {
    m_history << text;
    m_label->setText(text);
    m_label->adjustSize();
    place();
    m_label->show();
    m_label->raise();
    m_timer->start();
}

QString NoticeHost::current() const { return m_label->isVisible() ? m_label->text() : QString(); }

void NoticeHost::place() {
    // A host 1000 wide with a 320 label gives x = 340. qMax pins a label wider or taller than its
    // host to the top-left edge.
    const int x = (m_host->width() - m_label->width()) / 2;
    const int y = m_host->height() - m_label->height() - metrics::spaceXl - metrics::statusBarHeight;
    m_label->move(qMax(0, x), qMax(0, y));
}

bool NoticeHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize && m_label->isVisible()) place();
    return QObject::eventFilter(watched, event);
}

}  // namespace lumo
