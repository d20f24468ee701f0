#include "talvex/AsymmetricFence.h"

#include <cstdlib>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace CorvaneNerith::AsymmetricFence {

namespace {

bool registerProcessWideFence()
{
#if defined(__linux__) && defined(SYS_membarrier)
    const long commands = ::syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0
        && ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

} // namespace

const bool processWideFenceAvailable = registerProcessWideFence();

void heavy()
{
#if defined(__linux__) && defined(SYS_membarrier)
    // Registered, the call cannot fail; the other side relies on it, so going on without it is no option.
    if (::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) {
        return;
    }
#endif
    std::abort();
}

} // namespace CorvaneNerith::AsymmetricFence
