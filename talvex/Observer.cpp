#include "talvex/Observer.h"

namespace CorvaneNerith {

// Out of line so that the vtable and typeinfo of this base, which classes in other modules derive from, live in
// the library once.
Observer::~Observer()
{
    disconnectAll();
}

void Observer::disconnectAll()
{
    // Taken out first: a subscriber's captures, destroyed by the disconnect, may reach back into this observer.
    const auto held = std::move(connections);
    connections.clear();
    for (const auto& connection : held)
        connection.disconnect();
}

void Observer::purgeConnections()
{
    connections.remove_if([](const Connection& connection) { return !connection.isConnected(); });
}

} // namespace CorvaneNerith
