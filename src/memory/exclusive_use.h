#pragma once
// One call at a time on a connection opened without SQLite's own mutex.
//
// Each public call of a store claims its connection for the call's length; a
// call that comes while another holds it, from any thread, is refused with
// MemoryBusyError before it touches the connection. Claiming and letting go
// order the calls, so the thread that claims next sees everything the last
// one wrote.

#include "domain/errors.h"
#include "domain/messages.h"

#include <atomic>

namespace lumo {

// The memory is in use by another call (a TMX import on a worker thread, as a
// rule); nothing was done. message() says so in Persian.
LUMO_DECLARE_ERROR(MemoryBusyError, StateError)

class ExclusiveUse {
public:
    class [[nodiscard]] Claim {
    public:
        explicit Claim(std::atomic<bool>& held) : m_held(held) {}
        ~Claim() { m_held.store(false, std::memory_order_release); }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

    private:
        std::atomic<bool>& m_held;
    };

    // Held until the claim is destroyed; MemoryBusyError while another call holds it.
    Claim claim() {
        if (m_held.exchange(true, std::memory_order_acquire)) throw MemoryBusyError(messages::memoryBusy());
        return Claim(m_held);
    }

private:
    std::atomic<bool> m_held{false};
};

}  // namespace lumo
