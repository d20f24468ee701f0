#include "app/Application/OffGuiThread.h"

#include <QEventLoop>
#include <exception>
#include <thread>

namespace CorvaneNerith::TalvexLumora {

void runOffGuiThread(const std::function<void()>& work)
{
    std::exception_ptr thrown;
    QEventLoop waiting;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
        // Queued: reaches the loop once it runs, also when the work was done before it started.
        QMetaObject::invokeMethod(&waiting, "quit", Qt::QueuedConnection);
    });
    // Returns early only when the program quits; the join below still waits for the work.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (thrown) {
        std::rethrow_exception(thrown);
    }
}

} // namespace CorvaneNerith::TalvexLumora
