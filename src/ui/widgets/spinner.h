#pragma once
// A small spinning arc in the brand colour, turning only while shown.

#include <QWidget>

namespace lumo {

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    int m_angle = 0;
    int m_timer = 0;
};

}  // namespace lumo
