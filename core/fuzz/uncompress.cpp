// Feeds arbitrary bytes to the blob reader: whatever it is given, it must return the stored length's worth of bytes or
// nothing, without crashing or allocating more than the blob could ever expand to.
#include "core/CompressionFunctions.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace CorvaneNerith::Compression;
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    const std::vector<std::byte> blob(bytes, bytes + size);
    const std::vector<std::byte> result = uncompress(blob);
    if (result.empty()) {
        return 0;
    }

    const std::uint32_t storedLength = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8
        | static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    if (result.size() != storedLength) {
        std::abort();
    }
    // What was read back must survive a round trip of its own.
    if (uncompress(compress(result, CompressionLevel::BestSpeed)) != result) {
        std::abort();
    }
    return 0;
}
