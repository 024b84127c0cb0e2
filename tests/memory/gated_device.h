#pragma once
// A device that stops its reader at the first read until the test opens the
// gate: a TMX import reading it is then known to be under way, on whatever
// thread it runs, for as long as the test needs.

#include <QIODevice>
#include <latch>

namespace lumo::test {

class ImportGate {
public:
    // Blocks until a reader has reached the gate.
    void waitUntilReached() { m_reached.wait(); }
    void open() {
        if (!m_opened.try_wait()) m_opened.count_down();
    }

    // Called by the reader; waits there until open().
    void pass() {
        if (m_passedOnce) return;
        m_passedOnce = true;
        m_reached.count_down();
        m_opened.wait();
    }

private:
    std::latch m_reached{1};
    std::latch m_opened{1};
    bool m_passedOnce = false;  // read on the reading thread only
};

// Reads another device, passing the gate first.
class GatedDevice final : public QIODevice {
public:
    GatedDevice(QIODevice& inner, ImportGate& gate) : m_inner(inner), m_gate(gate) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        m_gate.pass();
        return m_inner.read(data, maxSize);
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }

private:
    QIODevice& m_inner;
    ImportGate& m_gate;
};

}  // namespace lumo::test
