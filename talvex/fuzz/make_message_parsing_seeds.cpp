// Writes well-formed messages of every kind the readers handle into the folder given as the only argument.
#include "talvex/MessageBuilding/BuildingFunctions.h"
#include "talvex/testing/PingResultWriter.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace CorvaneNerith::Talvex;
using Testing::PingLayout;

namespace {

bool write(const std::string& folder, const std::string& name, const std::vector<std::byte>& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;

    TalvexSonar::OperationParameters parameters;
    ok &= write(folder, "fire-default", MessageBuilding::buildFireMessage(parameters, 12345, true));
    parameters.gainAssist = parameters.lowPowerMode = parameters.fullBeams = true;
    parameters.gainBoost = false;
    ok &= write(folder, "fire-all-flags", MessageBuilding::buildFireMessage(parameters, 12345, false));
    ok &= write(folder, "network-config-request", MessageBuilding::buildNetworkConfigRequest(12345));
    ok &= write(folder, "network-config-change",
        MessageBuilding::buildNetworkConfigChange(12345, true, 0xC0A8010A, 0xFFFFFF00));

    const struct
    {
        const char* name;
        PingLayout layout;
        bool fourBit;
        std::uint16_t headerVersion;
    } pings[] = {
        {"ping-v1-8bit", PingLayout::Version1, false, 1},
        {"ping-v1-4bit", PingLayout::Version1, true, 1},
        {"ping-v1-version7", PingLayout::Version1, false, 7},
        {"ping-v2-8bit", PingLayout::Version2, false, 2},
        {"ping-v2-4bit", PingLayout::Version2, true, 2},
        {"full-fire-8bit", PingLayout::FullFire, false, 1},
        {"full-fire-4bit", PingLayout::FullFire, true, 1},
    };
    for (const auto& ping : pings) {
        auto content = Testing::makePingContent(ping.layout, 8, 16, ping.fourBit);
        content.headerVersion = ping.headerVersion;
        ok &= write(folder, ping.name, Testing::writePingResult(ping.layout, content));
    }
    return ok ? 0 : 1;
}
