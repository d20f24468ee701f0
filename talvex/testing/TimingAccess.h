#pragma once

#include "talvex/ConnectionManager.h"
#include "talvex/StatusSocketThread.h"

#include <memory>

// Status listeners and connection managers with shorter intervals than the production ones, so that tests go through
// many ticks, silences and reconnections in a fraction of a second. Header-only: only programs that link the
// library use it.
namespace CorvaneNerith::Talvex::Testing {

class TimingAccess
{
public:
    using Timing = Status::StatusSocketThread::Timing;

    static std::unique_ptr<Status::StatusSocketThread> makeListener(const Timing& timing)
    {
        return std::unique_ptr<Status::StatusSocketThread>(new Status::StatusSocketThread(timing));
    }

    static std::unique_ptr<Utilities::ConnectionManager> makeConnectionManager(const Timing& timing)
    {
        return std::unique_ptr<Utilities::ConnectionManager>(new Utilities::ConnectionManager(timing));
    }
};

} // namespace CorvaneNerith::Talvex::Testing
