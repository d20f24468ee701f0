#pragma once

#include "talvex/TalvexExport.h"

#include <atomic>
#include <functional>
#include <memory>

namespace CorvaneNerith {

template <typename... Args> class Signal;

/// Handle of one subscription to a `Signal`. Copies share the subscription: disconnecting any of them ends it for
/// all. A Connection keeps neither the signal nor the subscriber alive, and both operations are safe at any time
/// and on any thread, also after the signal has been destroyed.
class CN_TALVEX_EXPORT Connection
{
public:
    /// What a Connection needs to find its subscription again. The subscriber table is shared state of the
    /// signal, held weakly here, so that a disconnect racing the signal's destruction never touches freed memory;
    /// the token is the subscriber's own liveness marker, which tells it apart from a later subscriber that got
    /// the same id.
    template <typename... Args> struct ConnectionData
    {
        std::weak_ptr<typename Signal<Args...>::Table> table;
        std::weak_ptr<typename Signal<Args...>::Token> token;
    };

    /// A handle that was never connected: `isConnected` is false and `disconnect` does nothing.
    Connection() = default;

    template <typename... Args> explicit Connection(std::shared_ptr<const ConnectionData<Args...>> data);

    /// Ends the subscription; does nothing when it has already ended. On the thread that is emitting the signal
    /// (from inside a subscriber) it returns at once and the subscriber is not called again. On any other thread
    /// it waits for an emission in progress to end, so that when it returns the subscriber is not running and
    /// never will again: the caller may then destroy whatever the subscriber uses. Never call it while holding a
    /// lock that a subscriber of that signal takes: the emission would wait for the lock and this call for the
    /// emission.
    void disconnect() const
    {
        if (disconnectSubscription)
            disconnectSubscription();
    }

    /// True from `connect` until the subscription is disconnected, has fired once (one-shot subscriptions) or
    /// its signal is destroyed. Never blocks.
    bool isConnected() const { return checkConnected && checkConnected(); }

private:
    std::function<void()> disconnectSubscription;
    std::function<bool()> checkConnected;
};

template <typename... Args>
Connection::Connection(std::shared_ptr<const ConnectionData<Args...>> data)
    : disconnectSubscription([data] {
        // The token first: while it is held, the id it carries cannot be handed to another subscriber.
        const auto token = data->token.lock();
        if (!token)
            return;
        if (const auto table = data->table.lock())
            table->disconnect(token);
    })
    , checkConnected([data] {
        const auto token = data->token.lock();
        return token && token->connected.load(std::memory_order_acquire);
    })
{
}

} // namespace CorvaneNerith
