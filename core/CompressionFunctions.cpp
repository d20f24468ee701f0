#include "core/CompressionFunctions.h"

#include <cstdint>
#include <limits>
#include <zlib.h>

namespace CorvaneNerith::Compression {

namespace {

constexpr std::size_t lengthFieldSize = 4;

// A zlib stream alone (header and Adler-32) takes 6 bytes; 8 bytes or fewer hold no data.
constexpr std::size_t largestBlobWithoutData = 8;

// Deflate expands at most 1032-fold: a 258-byte match needs at least a 1-bit length code and a 1-bit distance
// code. A stored length beyond that for the stream's size can only come from damage.
constexpr std::uint64_t maximumExpansion = 1032;

} // namespace

std::vector<std::byte> compress(const std::vector<std::byte>& data, CompressionLevel level)
{
    if (data.empty() || data.size() > std::numeric_limits<std::uint32_t>::max()) {
        return {};
    }

    uLongf streamLength = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::byte> blob(lengthFieldSize + streamLength);
    const int result = compress2(reinterpret_cast<Bytef*>(blob.data() + lengthFieldSize), &streamLength,
        reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), static_cast<int>(level));
    if (result != Z_OK) {
        return {};
    }
    blob.resize(lengthFieldSize + streamLength);

    const auto length = static_cast<std::uint32_t>(data.size());
    for (std::size_t i = 0; i < lengthFieldSize; ++i) {
        blob[i] = static_cast<std::byte>(length >> (8 * i));
    }
    return blob;
}

std::vector<std::byte> uncompress(const std::vector<std::byte>& blob)
{
    if (blob.size() <= largestBlobWithoutData) {
        return {};
    }

    std::uint32_t storedLength = 0;
    for (std::size_t i = 0; i < lengthFieldSize; ++i) {
        storedLength |= static_cast<std::uint32_t>(blob[i]) << (8 * i);
    }
    const std::size_t streamLength = blob.size() - lengthFieldSize;
    if (storedLength == 0 || storedLength > maximumExpansion * streamLength) {
        return {};
    }

    std::vector<std::byte> data(storedLength);
    uLongf producedLength = storedLength;
    const int result = ::uncompress(reinterpret_cast<Bytef*>(data.data()), &producedLength,
        reinterpret_cast<const Bytef*>(blob.data() + lengthFieldSize), static_cast<uLong>(streamLength));
    // A stream that ends before the stored length is as damaged as one that runs past it.
    if (result != Z_OK || producedLength != storedLength) {
        return {};
    }
    return data;
}

} // namespace CorvaneNerith::Compression
