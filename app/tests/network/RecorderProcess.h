#pragma once

#include "core/testing/PipedChild.h"

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace CorvaneNerith::TalvexLumora::NetworkTesting {

using Clock = std::chrono::steady_clock;

// The recorder as a process of its own, with its reports read from a pipe.
class RecorderProcess : public CorvaneNerith::Testing::PipedChild
{
public:
    RecorderProcess(std::uint32_t serialNumber, const std::string& folder, bool compressed, int pingRate)
        : PipedChild(CN_KILLED_RECORDER,
            {std::to_string(serialNumber), folder, compressed ? "1" : "0", std::to_string(pingRate)})
    {
    }

    // Reads reports until the condition on the last one holds or the limit passes; false at the limit or when the
    // recorder ended.
    template <typename Condition> bool readReportsUntil(Condition condition, std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (!reports.empty() && condition(reports.back())) {
                return true;
            }
            const Read read = readSome(pending, 50);
            if (read == Read::Ended) {
                return false;
            }
            if (read == Read::Some) {
                parse();
            }
        }
        return false;
    }

    // Steady-clock milliseconds and pings accepted, as the recorder wrote them.
    struct Report
    {
        long long timeMs = 0;
        int accepted = 0;
    };
    const std::vector<Report>& getReports() const { return reports; }

private:
    void parse()
    {
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::istringstream line(pending.substr(0, end));
            Report report;
            if (line >> report.timeMs >> report.accepted) {
                reports.push_back(report);
            }
            pending.erase(0, end + 1);
        }
    }

    std::string pending;
    std::vector<Report> reports;
};

} // namespace CorvaneNerith::TalvexLumora::NetworkTesting
