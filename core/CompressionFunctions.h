#pragma once

#include "core/CoreExport.h"

#include <cstddef>
#include <vector>

// The compressed blob: the uncompressed length as an unsigned 32-bit little-endian number, then the zlib stream
// (zlib header, deflate data, Adler-32) of the bytes. Any zlib reads the stream from offset 4 and any zlib stream
// behind such a length is a blob. An empty byte array is never a blob: it stands for no data and for a failure.
namespace CorvaneNerith::Compression {

// zlib's compression levels, passed to zlib unchanged; stored 8-bit levels are cast to it.
enum class CompressionLevel : int
{
    DefaultCompression = -1,
    NoCompression = 0,
    BestSpeed = 1,
    BestCompression = 9,
};

// The blob of data, or empty for empty data, a level outside -1 to 9, data of 4 GiB or more, or a zlib failure.
CN_CORE_EXPORT std::vector<std::byte> compress(const std::vector<std::byte>& data, CompressionLevel level);

// The bytes the blob holds, or empty when the blob is damaged: too short, a stored length of 0, a stream that fails
// zlib's checks, or a stream that holds more or fewer bytes than the stored length. A stored length that no stream of
// the blob's size can reach is refused before anything is allocated for it.
CN_CORE_EXPORT std::vector<std::byte> uncompress(const std::vector<std::byte>& blob);

} // namespace CorvaneNerith::Compression
