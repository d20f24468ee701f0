#pragma once

#include "core/CoreExport.h"

#include <string>

namespace CorvaneNerith::Process::ProcessFunctions {

// Whether a process of this name runs. Only meaningful where process names are wide texts; on Linux the answer is
// always false and the name is not examined.
CN_CORE_EXPORT bool processExists(const std::wstring& processName);

} // namespace CorvaneNerith::Process::ProcessFunctions
