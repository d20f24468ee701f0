#pragma once

#include "talvex/Connection.h"
#include "talvex/Signal.h"
#include "talvex/TalvexExport.h"

#include <forward_list>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace CorvaneNerith {

/// Base of objects that subscribe to signals: it keeps every Connection made through it and ends them all when the
/// object is destroyed, so a signal never calls into a destroyed observer.
///
/// The list of connections belongs to the thread that owns the object. The base's destructor runs after the
/// derived class's members are gone: a derived class whose subscribers run on other threads must call
/// `disconnectAll()` first thing in its own destructor, before the members its subscribers use are destroyed.
/// Like any disconnect, that waits for an emission in progress on another thread, so it must not run while holding
/// a lock that one of those subscribers takes.
class CN_TALVEX_EXPORT Observer
{
public:
    Observer() = default;
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    virtual ~Observer();

    /// Subscribes `handler`, a member function of the derived class T, called on this object.
    /// Throws std::invalid_argument for a null handler, and what `Signal::connect` throws.
    template <typename T, typename... SignalArgs, typename... HandlerArgs>
    Connection connect(const Signal<SignalArgs...>& signal, void (T::*handler)(HandlerArgs...), bool oneShot = false)
    {
        static_assert(std::is_base_of<Observer, T>::value, "the handler must be a member of the observing class");
        if (!handler)
            throw std::invalid_argument("A signal cannot call a null member function.");
        T* const self = static_cast<T*>(this);
        purgeConnections();
        return keep(signal.connect(
            [self, handler](SignalArgs... args) { (self->*handler)(std::forward<SignalArgs>(args)...); }, oneShot));
    }

    /// Subscribes any callable.
    template <typename... Args>
    Connection connectLambda(const Signal<Args...>& signal, typename Signal<Args...>::Slot slot, bool oneShot = false)
    {
        purgeConnections();
        return keep(signal.connect(std::move(slot), oneShot));
    }

protected:
    /// Ends every subscription made through this observer. On another thread than the emitting one it returns once
    /// none of them is running.
    void disconnectAll();

private:
    Connection keep(const Connection& connection)
    {
        connections.push_front(connection);
        return connection;
    }

    void purgeConnections();

    std::forward_list<Connection> connections; // newest first
};

} // namespace CorvaneNerith
