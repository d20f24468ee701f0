/*
 * Tests subscriptions made through an Observer, whose lifetime bounds them. The tests emit on a
 * Producer's signals and look at what a Listener, or a lambda subscribed through it, wrote to a
 * shared list. The list is held by shared_ptr so that it can still be read after the listener is
 * gone. Both orders of destruction are covered: observer before signals, and signals before
 * observer.
 */
#include "talvex/Observer.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using CorvaneNerith::Connection;
using CorvaneNerith::Observer;
using CorvaneNerith::Signal;

namespace {

// The signals differ in their arguments: one value, a reference plus a value, and none, so connect
// is tried with each shape.
struct Producer
{
    Signal<int> number;
    Signal<const std::string&, int> labelled;
    Signal<> tick;
};

// Records what reaches it in a list that outlives it.
class Listener : public Observer
{
public:
    explicit Listener(std::shared_ptr<std::vector<std::string>> received)
        : received(std::move(received))
    {
    }

    using Observer::disconnectAll;

    void onNumber(int value) { received->push_back("number " + std::to_string(value)); }
    void onLabelled(std::string label, int value) { received->push_back(label + " " + std::to_string(value)); }
    void onTick() { received->push_back("tick"); }

private:
    std::shared_ptr<std::vector<std::string>> received;
};

using Names = std::vector<std::string>;

TEST(ObserverTest, MemberFunctionAndLambdaSubscriptionsReachTheObserver)
{
    Producer producer;
    auto received = std::make_shared<Names>();
    Listener listener(received);

    const Connection number = listener.connect(producer.number, &Listener::onNumber);
    // The handler takes by value what the signal passes by reference.
    listener.connect(producer.labelled, &Listener::onLabelled);
    listener.connectLambda(producer.tick, [&received] { received->push_back("lambda tick"); });

    producer.number(3);
    producer.labelled("range", 30);
    producer.tick();
    producer.number(4);

    EXPECT_EQ(*received, (Names {"number 3", "range 30", "lambda tick", "number 4"}));
    EXPECT_TRUE(number.isConnected());
}

TEST(ObserverTest, OneShotSubscriptionThroughTheObserverFiresOnce)
{
    Producer producer;
    auto received = std::make_shared<Names>();
    Listener listener(received);
    listener.connect(producer.tick, &Listener::onTick, true);
    // The trailing true asks for a one-shot subscription, so the second tick and number(2) must
    // leave no entry.
    listener.connectLambda(
        producer.number, [&received](int) { received->push_back("lambda once"); }, true);

    producer.tick();
    producer.tick();
    producer.number(1);
    producer.number(2);

    EXPECT_EQ(*received, (Names {"tick", "lambda once"}));
}

TEST(ObserverTest, DestroyingTheObserverEndsEverySubscriptionItMade)
{
    Producer producer;
    auto received = std::make_shared<Names>();
    auto listener = std::make_unique<Listener>(received);
    const Connection number = listener->connect(producer.number, &Listener::onNumber);
    // The lambda holds its own shared_ptr copy and does not touch the listener, so it would still
    // add an entry if destroying the listener failed to end it.
    const Connection tick = listener->connectLambda(producer.tick, [received] { received->push_back("tick"); });

    listener.reset();
    producer.number(1);
    producer.tick();

    EXPECT_TRUE(received->empty());
    EXPECT_FALSE(number.isConnected());
    EXPECT_FALSE(tick.isConnected());
}

TEST(ObserverTest, DisconnectAllEndsTheSubscriptionsBeforeTheObserverGoes)
{
    Producer producer;
    auto received = std::make_shared<Names>();
    Listener listener(received);
    listener.connect(producer.number, &Listener::onNumber);
    listener.connect(producer.tick, &Listener::onTick);

    // Both handles were dropped, so the observer has to end these subscriptions itself; the
    // listener lives on and would otherwise record the emissions.
    listener.disconnectAll();
    producer.number(1);
    producer.tick();
    EXPECT_TRUE(received->empty());

    // The observer can subscribe again afterwards.
    listener.connect(producer.tick, &Listener::onTick);
    producer.tick();
    EXPECT_EQ(*received, (Names {"tick"}));
}

TEST(ObserverTest, ObserverOutlivingItsSignalsConnectsAgainAndGoesQuietly)
{
    auto received = std::make_shared<Names>();
    auto listener = std::make_unique<Listener>(received);
    {
        // gone is destroyed at the end of this block while the listener lives on, so these
        // subscriptions end from the signals' side first.
        Producer gone;
        listener->connect(gone.number, &Listener::onNumber);
        listener->connect(gone.tick, &Listener::onTick);
    }

    Producer producer;
    const Connection fresh = listener->connect(producer.number, &Listener::onNumber);
    producer.number(5);
    EXPECT_EQ(*received, (Names {"number 5"}));

    // Of the three subscriptions the listener made, two belonged to signals that no longer exist;
    // its destruction has to end the third and get past those two without throwing.
    EXPECT_NO_THROW(listener.reset());
    EXPECT_FALSE(fresh.isConnected());
}

TEST(ObserverTest, RefusesNullHandlers)
{
    Producer producer;
    Listener listener(std::make_shared<Names>());
    void (Listener::*none)(int) = nullptr;

    EXPECT_THROW(listener.connect(producer.number, none), std::invalid_argument);
    EXPECT_THROW(listener.connectLambda(producer.number, nullptr), std::invalid_argument);
    // Had a refused handler been stored, this emission would try to call it.
    EXPECT_NO_THROW(producer.number(1));
}

} // namespace
