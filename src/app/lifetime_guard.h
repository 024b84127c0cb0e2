#pragma once
// Keeps a coroutine from resuming into an object that ended while it waited.
//
// The owner keeps a LifetimeGuard and ends it when it goes away (dispose or
// destructor). Each co_await of work that can outlive the owner (a worker
// thread, a network request, a pass of the event loop) goes through
// guard(task): when the work comes back after the end, the coroutine gets
// OwnerEnded raised at that co_await instead of the work's value or failure,
// and unwinds without touching its owner. Whoever awaits the command sees
// OwnerEnded too, so a screen awaiting it stops as well.
//
// Objects of the coroutine's frame that touch the owner when they are
// destroyed keep a Watch and do nothing once it reports the end.
// UI thread only: the work's own thread never reads the guard.

#include <QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace lumo {

// Raised into a coroutine whose owner ended while it waited. Not a
// std::exception on purpose: the handlers that turn a failure into the
// owner's error line catch std::exception and must let this one pass.
struct OwnerEnded {};

class LifetimeGuard {
public:
    // Whether the owner still lives, asked from places that may outlive it.
    class Watch {
    public:
        bool alive() const { return *m_alive; }

    private:
        friend class LifetimeGuard;
        explicit Watch(std::shared_ptr<const bool> alive) : m_alive(std::move(alive)) {}
        std::shared_ptr<const bool> m_alive;
    };

    LifetimeGuard() = default;
    ~LifetimeGuard() { end(); }
    LifetimeGuard(const LifetimeGuard&) = delete;
    LifetimeGuard& operator=(const LifetimeGuard&) = delete;

    void end() { *m_alive = false; }
    bool ended() const { return !*m_alive; }
    Watch watch() const { return Watch(m_alive); }

    // Awaits work; raises OwnerEnded when the owner ended meanwhile, else
    // gives the work's value or raises its failure.
    template <typename T>
    QCoro::Task<T> guard(QCoro::Task<T> work) const {
        return _awaitWhileAlive(watch(), std::move(work));
    }

private:
    template <typename T>
    static QCoro::Task<T> _awaitWhileAlive(Watch owner, QCoro::Task<T> work) {
        std::exception_ptr failure;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(work);
                value.emplace(true);
            } else {
                value.emplace(co_await std::move(work));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Checked before the failure too: a handler of the failure would
        // write to the owner as well.
        if (!owner.alive()) throw OwnerEnded{};
        if (failure) std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<T>) co_return std::move(*value);
    }

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace lumo
