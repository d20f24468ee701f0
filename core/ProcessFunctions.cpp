/*
 * Returns a constant false without querying the system.
 */
#include "core/ProcessFunctions.h"

namespace CorvaneNerith::Process::ProcessFunctions {

bool processExists(const std::wstring& /*processName*/)
{
    return false;
}

} // namespace CorvaneNerith::Process::ProcessFunctions
