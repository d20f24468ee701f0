#pragma once

#include "talvex/Connection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__has_builtin)
#if __has_builtin(__builtin_thread_pointer)
#define CN_SIGNAL_HAS_THREAD_POINTER
#endif
#endif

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
/// around each emission, so that a failing subscriber never ends the process. An empty subscriber is refused when
/// it connects, on the caller's thread.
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
    void operator()(Args... args) const { table->emit(args...); }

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
/// subscriber is no longer running. Entries are never taken out while an emission is in progress (the emitting
/// loop walks them); removals are marked and carried out when the outermost emission ends.
template <typename... Args> class Signal<Args...>::Table
{
public:
    std::shared_ptr<Token> connect(Slot slot, bool oneShot)
    {
        if (!slot)
            throw std::invalid_argument("A signal cannot call an empty subscriber.");
        auto entry = std::make_unique<Entry>(std::move(slot), oneShot);
        Hold hold(*this);
        if (entries.size() > std::numeric_limits<std::uint8_t>::max())
            throw std::length_error("Every subscriber id of this signal is in use.");
        do {
            ++nextId; // wraps from 255 to 0
        } while (find(nextId) != entries.end());
        entry->token = std::make_shared<Token>(nextId);
        auto token = entry->token;
        entries.insert(std::lower_bound(entries.begin(), entries.end(), nextId, IdBefore()), std::move(entry));
        ++insertions;
        return token;
    }

    void disconnect(const std::shared_ptr<Token>& token)
    {
        Removed removed;
        Hold hold(*this);
        const auto it = find(token->id);
        if (it == entries.end() || (*it)->token != token)
            return;
        markForRemoval(**it);
        if (emitDepth == 0)
            takeRemovals(removed);
    }

    void emit(Args&... args)
    {
        acquire();
        ++emitDepth;
        try {
            callSubscribers(args...);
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
        for (auto& entry : entries) {
            entry->token->connected.store(false, std::memory_order_release);
            removed.add(std::move(entry));
        }
        entries.clear();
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
            : slot(std::move(slot))
            , state(oneShot ? State::oneShot : State::lasting)
        {
        }

        std::shared_ptr<Token> token;
        Slot slot;
        State state;
        std::unique_ptr<Entry> nextRemoved; // chains entries taken out of the table until they are destroyed
    };

    struct IdBefore
    {
        bool operator()(const std::unique_ptr<Entry>& entry, std::uint8_t id) const { return entry->token->id < id; }
        bool operator()(std::uint8_t id, const std::unique_ptr<Entry>& entry) const { return id < entry->token->id; }
    };

    // Entries taken out of the table, destroyed only after the lock is released: destroying a slot runs the
    // destructors of whatever it captured, which may in turn use this signal. Chained through the entries
    // themselves, so that taking them out never allocates (it also runs when an emission ends by an exception).
    class Removed
    {
    public:
        Removed() = default;
        Removed(const Removed&) = delete;
        Removed& operator=(const Removed&) = delete;
        ~Removed()
        {
            while (head)
                head = std::move(head->nextRemoved);
        }

        void add(std::unique_ptr<Entry> entry)
        {
            entry->nextRemoved = std::move(head);
            head = std::move(entry);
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

    using Entries = std::vector<std::unique_ptr<Entry>>;

    typename Entries::iterator find(std::uint8_t id)
    {
        const auto it = std::lower_bound(entries.begin(), entries.end(), id, IdBefore());
        return it != entries.end() && (*it)->token->id == id ? it : entries.end();
    }

    void callSubscribers(Args&... args)
    {
        // By index: a subscriber may connect, and so grow the table, while it runs. Entries stay where they are in
        // memory, and none is taken out before the emission ends.
        auto count = entries.size();
        for (std::size_t index = 0; index < count; ++index) {
            Entry& entry = *entries[index];
            if (entry.state != Entry::State::lasting) {
                if (entry.state == Entry::State::removePending)
                    continue;
                markForRemoval(entry); // a one-shot entry is called by this emission only
            }
            const auto insertionsBefore = insertions;
            entry.slot(args...);
            if (insertions != insertionsBefore) {
                index = std::upper_bound(entries.begin(), entries.end(), entry.token->id, IdBefore()) - entries.begin()
                    - 1;
                count = entries.size();
            }
        }
    }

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
        for (auto& entry : entries) {
            if (entry->state == Entry::State::removePending)
                removed.add(std::move(entry));
        }
        entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
        removalsPending = false;
    }

    // The lock word is the holding thread's identity, so that the uncontended path is one compare-and-swap to take
    // the lock and one plain store to give it back: an emission stays within a few nanoseconds of calling its
    // subscribers directly. Waiters queue by ticket, so that a thread emitting in a tight loop cannot starve a
    // disconnect on another thread.
    void acquire()
    {
        const void* const self = callingThread();
        const void* holder = nullptr;
        if (waiting.load(std::memory_order_relaxed) == 0) {
            if (owner.compare_exchange_strong(holder, self, std::memory_order_acquire, std::memory_order_relaxed))
                return;
        } else {
            holder = owner.load(std::memory_order_relaxed);
        }
        // Only this thread ever stores its own identity, so seeing it means this thread holds the lock.
        if (holder == self) {
            ++nestedHolds;
            return;
        }
        acquireAfterOthers(self);
    }

    // Asked on every emission, so read straight from the thread register where the compiler can: a call into the C
    // library for the thread id would cost a sizeable part of an emission.
    static const void* callingThread()
    {
#ifdef CN_SIGNAL_HAS_THREAD_POINTER
        return __builtin_thread_pointer();
#else
        static thread_local const char marker = 0;
        return &marker;
#endif
    }

    void acquireAfterOthers(const void* self)
    {
        std::unique_lock<std::mutex> lock(waitMutex);
        const auto ticket = nextTicket++;
        waiting.fetch_add(1);
        while (!(ticket == servedTicket && tryTakeSoon(self))) {
            // Never asleep for long: a release can still slip past a waiter now and then (see tryTakeSoon).
            released.wait_for(lock, std::chrono::milliseconds(1));
        }
        ++servedTicket;
        waiting.fetch_sub(1, std::memory_order_relaxed);
    }

    // Releasing is a plain store followed by a look at `waiting`, without a fence between them: a release may read
    // `waiting` before a waiter's registration reaches it while its own store has not yet reached the waiter, and
    // then wakes nobody. Such a store arrives within a moment, so the waiter whose turn it is watches the lock
    // briefly before it goes to sleep.
    bool tryTakeSoon(const void* self)
    {
        for (int attempt = 0; attempt < 256; ++attempt) {
            const void* holder = nullptr;
            if (owner.load(std::memory_order_relaxed) == nullptr
                && owner.compare_exchange_strong(holder, self, std::memory_order_acquire, std::memory_order_relaxed))
                return true;
            pauseBriefly();
        }
        return false;
    }

    static void pauseBriefly()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    void release()
    {
        if (nestedHolds > 0) {
            --nestedHolds;
            return;
        }
        owner.store(nullptr, std::memory_order_release);
        if (waiting.load(std::memory_order_relaxed) != 0) {
            std::lock_guard<std::mutex> lock(waitMutex);
            released.notify_all();
        }
    }

    // Guarded by the table lock. Sorted by id.
    Entries entries;
    std::uint8_t nextId = 0;
    unsigned insertions = 0; // tells an emission that the table grew under it
    unsigned emitDepth = 0;
    bool removalsPending = false;
    unsigned nestedHolds = 0; // holds taken again by the holding thread

    // The table lock: the identity of the holding thread, or null.
    std::atomic<const void*> owner {nullptr};
    std::atomic<unsigned> waiting {0};
    std::mutex waitMutex;
    std::condition_variable released;
    std::uint64_t nextTicket = 0; // guarded by waitMutex
    std::uint64_t servedTicket = 0; // guarded by waitMutex
};

} // namespace CorvaneNerith
