#pragma once

#include "talvex/AsymmetricFence.h"
#include "talvex/Connection.h"

#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

namespace CorvaneNerith {

/// A notification with subscribers. Emitting calls every subscriber, on the emitting thread, in ascending order of
/// subscriber ids, which is the order of subscription until the one-byte ids wrap. Arguments pass through exactly
/// as declared: declare large records as `const T&`, and no emission copies them.
///
/// Threads. `connect`, `Connection::disconnect`, `Connection::isConnected` and emission may be used from any
/// thread at the same time:
/// - emissions of one signal never overlap: an emission waits for another thread's emission of the same signal
///   to end; a subscriber may emit the same signal again on its own thread (nested emission);
/// - a subscriber may connect to or disconnect from the signal that is calling it without blocking; an entry
///   connected that way is called by the same emission when its id sorts after the running one, an entry
///   disconnected that way is not called again;
/// - a disconnect on another thread waits for an emission in progress to end and then removes the subscriber, so
///   after it returns the subscriber is not running and never runs again. Hence the rule for every user: never
///   disconnect, or destroy the object that owns a signal, while holding a lock that a subscriber of that signal
///   takes: the emission waits for the lock and the disconnect for the emission, for ever.
///
/// Failures. A subscriber that throws ends the emission: later subscribers are not called and the exception
/// reaches the emitter. Code that emits on a thread of its own (socket and status threads, players) must catch
/// around each emission (`emitSafely`), so that a failing subscriber never ends the process. An empty subscriber is
/// refused when it connects, on the caller's thread.
///
/// A signal must outlive its own emissions: a subscriber must not destroy the signal that is calling it.
template <typename... Args> class Signal
{
    static_assert(!(std::is_rvalue_reference<Args>::value || ...),
        "every subscriber receives the same arguments, so none can be handed over as an rvalue");

public:
    using Slot = std::function<void(Args...)>;

    Signal()
        : table(std::make_shared<Table>())
    {
    }

    /// Ends every subscription: their Connections report not connected and ignore `disconnect` from now on.
    ~Signal() { table->clear(); }

    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    /// Subscribes `slot`. A one-shot subscription is called by the next emission only and then ends. Works on a
    /// read-only signal, so that owners can expose their signals as const members.
    /// Throws std::invalid_argument for an empty slot and std::length_error when all 256 subscriber ids are taken.
    Connection connect(Slot slot, bool oneShot = false) const
    {
        auto token = table->connect(std::move(slot), oneShot);
        return Connection(std::make_shared<const Connection::ConnectionData<Args...>>(
            Connection::ConnectionData<Args...> {table, std::move(token)}));
    }

    /// Emits: calls every subscriber with `args`.
    void operator()(Args... args) const { table->callSubscribers(args...); }

private:
    friend class Connection;

    // Lives as long as its subscriber's entry; Connections hold it weakly.
    struct Token
    {
        explicit Token(std::uint8_t id)
            : id(id)
        {
        }

        const std::uint8_t id;
        // Cleared as soon as the subscriber may no longer be called, before the entry itself goes, so that
        // isConnected needs no lock.
        std::atomic<bool> connected {true};
    };

    class Table;

    std::shared_ptr<Table> table;
};

/// The subscribers of one signal and the lock that serialises everything done to them. Shared with the
/// Connections, which hold it weakly, so that they never reach freed memory.
///
/// The lock is held for a whole emission and is re-entrant on the holding thread: that is what lets a subscriber
/// connect, disconnect or emit on its own signal, and what makes a disconnect on another thread wait until the
/// subscriber is no longer running. The subscribers form a list in ascending id order, which an emission walks link
/// by link: an entry linked in behind the running one is reached by the same emission, one linked in before it is
/// not. Entries are never unlinked while an emission is in progress; removals are marked and carried out when the
/// outermost emission ends.
template <typename... Args> class Signal<Args...>::Table
{
public:
    Table() = default;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table() { Removed removed(std::move(first)); }

    std::shared_ptr<Token> connect(Slot slot, bool oneShot)
    {
        if (!slot)
            throw std::invalid_argument("A signal cannot call an empty subscriber.");
        auto entry = std::make_unique<Entry>(std::move(slot), oneShot);
        Hold hold(*this);
        if (idsInUse.all())
            throw std::length_error("Every subscriber id of this signal is in use.");
        do {
            ++nextId; // wraps from 255 to 0
        } while (idsInUse.test(nextId));
        entry->token = std::make_shared<Token>(nextId);
        auto token = entry->token;
        auto* link = &first;
        while (*link && (*link)->token->id < nextId)
            link = &(*link)->next;
        entry->next = std::move(*link);
        *link = std::move(entry);
        idsInUse.set(nextId);
        return token;
    }

    void disconnect(const std::shared_ptr<Token>& token)
    {
        Removed removed;
        Hold hold(*this);
        Entry* entry = first.get();
        while (entry && entry->token != token)
            entry = entry->next.get();
        if (!entry)
            return;
        markForRemoval(*entry);
        if (emitDepth == 0)
            takeRemovals(removed);
    }

    void callSubscribers(Args&... args)
    {
        acquire();
        ++emitDepth;
        try {
            for (Entry* entry = first.get(); entry; entry = entry->next.get()) {
                if (entry->state != Entry::State::lasting) {
                    if (entry->state == Entry::State::removePending)
                        continue;
                    markForRemoval(*entry); // a one-shot entry is called by this emission only
                }
                entry->slot(args...);
            }
        } catch (...) {
            endEmission();
            throw;
        }
        endEmission();
    }

    void clear()
    {
        Removed removed;
        Hold hold(*this);
        for (Entry* entry = first.get(); entry; entry = entry->next.get())
            entry->token->connected.store(false, std::memory_order_release);
        removed.adopt(std::move(first));
        idsInUse.reset();
    }

private:
    struct Entry
    {
        enum class State : std::uint8_t
        {
            lasting,
            oneShot,
            removePending
        };

        Entry(Slot slot, bool oneShot)
            : state(oneShot ? State::oneShot : State::lasting)
            , slot(std::move(slot))
        {
        }

        State state;
        Slot slot;
        std::shared_ptr<Token> token;
        std::unique_ptr<Entry> next; // in the table, or among removed entries
    };

    // Entries taken out of the table, destroyed only after the lock is released: destroying a slot runs the
    // destructors of whatever it captured, which may in turn use this signal. Linked through the entries
    // themselves, so that taking them out never allocates (it also runs when an emission ends by an exception),
    // and destroyed one by one rather than down a recursion as deep as the list.
    class Removed
    {
    public:
        Removed() = default;
        explicit Removed(std::unique_ptr<Entry> list)
            : head(std::move(list))
        {
        }
        Removed(const Removed&) = delete;
        Removed& operator=(const Removed&) = delete;
        ~Removed()
        {
            while (head)
                head = std::move(head->next);
        }

        void add(std::unique_ptr<Entry> entry)
        {
            entry->next = std::move(head);
            head = std::move(entry);
        }

        void adopt(std::unique_ptr<Entry> list)
        {
            while (list) {
                auto entry = std::move(list);
                list = std::move(entry->next);
                add(std::move(entry));
            }
        }

    private:
        std::unique_ptr<Entry> head;
    };

    // Scoped hold of the table lock.
    class Hold
    {
    public:
        explicit Hold(Table& table)
            : table(table)
        {
            table.acquire();
        }
        ~Hold() { table.release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Table& table;
    };

    void endEmission()
    {
        if (--emitDepth == 0 && removalsPending) {
            Removed removed;
            takeRemovals(removed);
            release();
            return;
        }
        release();
    }

    void markForRemoval(Entry& entry)
    {
        entry.state = Entry::State::removePending;
        entry.token->connected.store(false, std::memory_order_release);
        removalsPending = true;
    }

    void takeRemovals(Removed& removed)
    {
        auto* link = &first;
        while (*link) {
            if ((*link)->state == Entry::State::removePending) {
                auto entry = std::move(*link);
                *link = std::move(entry->next);
                idsInUse.reset(entry->token->id);
                removed.add(std::move(entry));
            } else {
                link = &(*link)->next;
            }
        }
        removalsPending = false;
    }

    // The table lock. Re-entrant for the holding thread, and fair: once a thread waits, every later arrival queues
    // behind it, so that a thread emitting in a tight loop cannot starve a disconnect on another thread.
    //
    // Free of contention it costs one compare-and-swap to take and a plain store to give back: emissions must stay
    // close to calling their subscribers directly, which a standard mutex (taken twice over for the re-entrance
    // check) does not: it triples the cost of an emission to three subscribers. Threads that find the lock held queue
    // by ticket on a standard mutex and condition variable. A release looks for waiters after its store, and a new
    // waiter looks at the lock after registering, across an asymmetric fence (light on the releasing side, heavy on
    // the rare waiting one): either the release sees the waiter and wakes it, or the waiter sees the lock free. No
    // wake-up is lost, and nobody polls.
    void acquire()
    {
        const void* const self = callingThread();
        if (owner.load(std::memory_order_relaxed) == self) {
            ++nestedHolds; // only this thread ever stores its own identity
            return;
        }
        const void* free = nullptr;
        if (waiting.load(std::memory_order_relaxed) == 0
            && owner.compare_exchange_strong(free, self, std::memory_order_seq_cst, std::memory_order_relaxed))
            return;
        acquireInTurn(self);
    }

    void acquireInTurn(const void* self)
    {
        std::unique_lock<std::mutex> lock(waitMutex);
        const std::uint64_t ticket = nextTicket++;
        waiting.fetch_add(1, std::memory_order_seq_cst);
        if (AsymmetricFence::processWideFenceAvailable)
            AsymmetricFence::heavy();
        for (;;) {
            const void* free = nullptr;
            if (ticket == servedTicket
                && owner.compare_exchange_strong(free, self, std::memory_order_seq_cst, std::memory_order_relaxed))
                break;
            turn.wait(lock);
        }
        ++servedTicket;
        waiting.fetch_sub(1, std::memory_order_relaxed);
    }

    void release()
    {
        if (nestedHolds > 0) {
            --nestedHolds;
            return;
        }
        if (giveBackAndLookForWaiters()) {
            std::lock_guard<std::mutex> lock(waitMutex);
            turn.notify_all();
        }
    }

    // The store that frees the lock, then the look for waiters. With the process-wide fence the waiters pay for the
    // order of the two (acquireInTurn); without it, both sides are sequentially consistent.
    bool giveBackAndLookForWaiters()
    {
        if (AsymmetricFence::processWideFenceAvailable) {
            owner.store(nullptr, std::memory_order_release);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            return waiting.load(std::memory_order_relaxed) != 0;
        }
        owner.store(nullptr, std::memory_order_seq_cst);
        return waiting.load(std::memory_order_seq_cst) != 0;
    }

    // The calling thread's identity, read from the thread register where the compiler can: asking the C library
    // would cost a sizeable part of an emission.
    static const void* callingThread()
    {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
        return __builtin_thread_pointer();
#else
        static thread_local const char marker = 0;
        return &marker;
#endif
    }

    // Guarded by the table lock.
    std::unique_ptr<Entry> first; // in ascending id order
    std::bitset<256> idsInUse;
    std::uint8_t nextId = 0;
    unsigned emitDepth = 0;
    bool removalsPending = false;
    unsigned nestedHolds = 0; // holds taken again by the holding thread

    // The table lock: the identity of the holding thread, or null, and the queue of threads waiting for it.
    std::atomic<const void*> owner {nullptr};
    std::atomic<unsigned> waiting {0};
    std::mutex waitMutex;
    std::condition_variable turn;
    std::uint64_t nextTicket = 0; // guarded by waitMutex
    std::uint64_t servedTicket = 0; // guarded by waitMutex
};

/// Emits on a thread of the library's own (socket, status and watchdog threads): a subscriber that throws loses that
/// one notification, and the thread and the other notifications go on.
template <typename... Args, typename... Values> void emitSafely(const Signal<Args...>& signal, Values&&... values)
{
    try {
        signal(std::forward<Values>(values)...);
    } catch (...) {
    }
}

} // namespace CorvaneNerith
