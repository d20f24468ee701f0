#pragma once

#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

// Carries values from a library thread (a sonar's channel, a player) to the thread of a context object (the GUI
// thread), the latest one only. A value put while an earlier one still waits replaces it, so however fast values
// come and however long the receiving thread is busy, at most one waits: the receiver gets the values in the order
// they were put, skipping those that were overtaken, and never falls behind. Unlike a queued Qt signal, which keeps
// every value in the event queue until it is delivered, this never holds more than one.
//
// A newer value may take over what it needs of the one it replaces (`Merge`, called under the lock: keep it short).
// The replaced value is destroyed outside the lock, so a large one is never freed while the other thread waits.
//
// Threads: put on any thread; the receiver runs on the context object's thread, as do deliverWaiting and dropWaiting.
// Destroying the hand-over on the context's thread ends it: nothing put before is delivered afterwards. Nothing may be
// put while or after it is destroyed. An exception from the receiver is reported on the debug output and goes no
// further (it would otherwise reach the event loop).
template <typename T> class LatestHandOver
{
public:
    using Receiver = std::function<void(T&&)>;
    using Merge = std::function<void(T& newer, T&& replaced)>;

    LatestHandOver(QObject& context, Receiver receiver, Merge merge = {})
        : context(context)
        , shared(std::make_shared<Shared>())
    {
        shared->receiver = std::move(receiver);
        shared->merge = std::move(merge);
    }

    LatestHandOver(const LatestHandOver&) = delete;
    LatestHandOver& operator=(const LatestHandOver&) = delete;

    // Any thread. Asks the context's thread to take the value, unless a request is still on its way.
    void put(T value)
    {
        std::optional<T> replaced;
        bool request = false;
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->waiting) {
                if (shared->merge) {
                    shared->merge(value, std::move(*shared->waiting));
                }
                replaced = std::move(shared->waiting);
            }
            shared->waiting = std::move(value);
            request = !std::exchange(shared->requested, true);
        }
        if (!request) {
            return;
        }
        try {
            // The request holds the hand-over weakly: one still queued when the hand-over goes finds nothing.
            QMetaObject::invokeMethod(
                &context,
                [weak = std::weak_ptr<Shared>(shared)] {
                    if (const std::shared_ptr<Shared> alive = weak.lock()) {
                        deliver(alive);
                    }
                },
                Qt::QueuedConnection);
        } catch (...) {
            // Not asked: the next value asks again.
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->requested = false;
            throw;
        }
    }

    // Context thread: hands over what waits now, for a value put on this thread that must reach the receiver before
    // the caller goes on. A request still on its way then finds nothing. Called while the receiver runs (a receiver
    // that leads to a value put on this thread), it hands the value over once the receiver has returned, so that
    // every receiver of a value is done with it before the next value begins.
    void deliverWaiting() { deliver(shared); }

    // Context thread: what waits is never delivered.
    void dropWaiting()
    {
        std::optional<T> dropped;
        const std::lock_guard<std::mutex> lock(shared->mutex);
        dropped = std::exchange(shared->waiting, std::nullopt);
    }

    // Any thread: whether a value waits for the receiver (at most one ever does).
    bool isWaiting() const
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        return shared->waiting.has_value();
    }

private:
    struct Shared
    {
        mutable std::mutex mutex;
        std::optional<T> waiting; // guarded by mutex, as is requested
        bool requested = false;
        Receiver receiver;
        Merge merge;
        // The context thread's own: a receiver runs, and a value was asked for meanwhile.
        bool delivering = false;
        bool deliverAgain = false;
    };

    // Keeps the shared part alive while the receiver runs, should the receiver end the hand-over.
    static void deliver(std::shared_ptr<Shared> from)
    {
        if (from->delivering) {
            from->deliverAgain = true;
            return;
        }
        from->delivering = true;
        do {
            from->deliverAgain = false;
            std::optional<T> taken;
            {
                const std::lock_guard<std::mutex> lock(from->mutex);
                taken = std::exchange(from->waiting, std::nullopt);
                from->requested = false;
            }
            if (!taken) {
                continue;
            }
            try {
                from->receiver(std::move(*taken));
            } catch (const std::exception& failure) {
                qWarning() << "Handing a value over to the GUI thread failed:" << failure.what();
            } catch (...) {
                qWarning() << "Handing a value over to the GUI thread failed.";
            }
        } while (from->deliverAgain);
        from->delivering = false;
    }

    QObject& context;
    std::shared_ptr<Shared> shared;
};

} // namespace CorvaneNerith::TalvexLumora
