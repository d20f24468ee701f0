#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

// Resident memory of this process as the kernel counts it, for benchmarks that report how much a piece of work grows.
namespace CorvaneNerith::Testing {

// A value of /proc/self/status in kB ("VmRSS", "VmHWM", …); -1 when the field is missing.
inline std::int64_t statusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atoll(line.c_str() + field.size() + 1);
        }
    }
    return -1;
}

// Sets the peak resident size to the current one, so that the next peak is the following work's own.
inline void resetPeakResidentSize()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace CorvaneNerith::Testing
