#pragma once
// Helpers for work the controller hands to a worker thread: carrying the
// worker's failure back intact, and telling how far a read has come.

#include <QBuffer>
#include <QCoroSignal>
#include <QFutureWatcher>
#include <QCoroTask>
#include <QtConcurrent>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lumo {

// What a worker produced, or the exception it raised. QFuture would wrap an
// exception that is not a QException and lose its type; this keeps it.
template <typename T>
class WorkerOutcome {
public:
    static WorkerOutcome of(T value) {
        WorkerOutcome out;
        out.m_value = std::move(value);
        return out;
    }
    static WorkerOutcome failed(std::exception_ptr failure) {
        WorkerOutcome out;
        out.m_failure = std::move(failure);
        return out;
    }
    // The value; raises the worker's exception again when there is none.
    T take() {
        if (m_failure) std::rethrow_exception(m_failure);
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

// Runs work and keeps what it returns or raises.
template <typename Work>
auto runCatching(Work&& work) -> WorkerOutcome<decltype(work())> {
    using T = decltype(work());
    try {
        return WorkerOutcome<T>::of(work());
    } catch (...) {
        return WorkerOutcome<T>::failed(std::current_exception());
    }
}

// Runs pure work (nothing the UI thread uses meanwhile) on a worker thread
// and resumes with its result here; its exception, whatever its type, is
// raised here. The result may be move-only.
//
// The caller always resumes from the event loop, even when the worker ended
// before the await: whatever the threads' timing, the command has handed
// control back to its caller first, so an owner that ends meanwhile is seen.
template <typename Work>
auto runOnWorker(Work work) -> QCoro::Task<decltype(work())> {
    using T = decltype(work());
    using Outcome = std::shared_ptr<WorkerOutcome<T>>;
    QFutureWatcher<Outcome> watcher;
    // The finished signal is posted to this thread even for a future that has
    // already ended, and only delivered once the await below is connected.
    watcher.setFuture(QtConcurrent::run(
        [work = std::move(work)]() mutable { return std::make_shared<WorkerOutcome<T>>(runCatching(work)); }));
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    co_return watcher.result()->take();
}

// A read-only buffer over bytes that tells, on the reading thread, how many
// bytes have been read so far, whenever another percent of them has been.
class ReadCountingBuffer final : public QBuffer {
public:
    ReadCountingBuffer(const QByteArray& bytes, std::function<void(qint64 done)> onProgress)
        : m_onProgress(std::move(onProgress)), m_step(qMax<qint64>(1, bytes.size() / 100)) {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = QBuffer::readData(data, maxSize);
        if (n > 0) {
            m_done += n;
            if (m_done - m_told >= m_step || m_done == size()) {
                m_told = m_done;
                m_onProgress(m_done);
            }
        }
        return n;
    }

private:
    std::function<void(qint64)> m_onProgress;
    qint64 m_step;
    qint64 m_done = 0;
    qint64 m_told = 0;
};

}  // namespace lumo
