/*
 * Draws a 270-degree arc that turns by 12 degrees every 33 ms, about one turn a second; the timer
 * runs only between show and hide.
 */
#include "ui/widgets/spinner.h"

#include "ui/theme/design_tokens.h"

#include <QPainter>
#include <QTimerEvent>

namespace lumo {

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Tokens::colors().brand, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt angles are in sixteenths of a degree; the negated start turns the arc clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent*) {
    if (!m_timer) m_timer = startTimer(33);
}

void Spinner::hideEvent(QHideEvent*) {
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
}

void Spinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer) return;
    m_angle = (m_angle + 12) % 360;
    update();
}

}  // namespace lumo
