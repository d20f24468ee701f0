/*
 * Tests the blob format: four bytes with the uncompressed length, lowest byte first, then a zlib
 * stream. Round trips and comparisons with zlib itself fix the format in both directions. The
 * remaining tests hand over empty, damaged or impossible input and expect an empty result. The
 * helpers read and overwrite the length field separately from the stream, so a test can make the
 * two disagree.
 */
#include "core/CompressionFunctions.h"

#include "core/testing/Bytes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

using namespace CorvaneNerith::Compression;
using CorvaneNerith::Testing::bytesOf;
using CorvaneNerith::Testing::randomBytes;

namespace {

using Bytes = std::vector<std::byte>;

// Compressible like a sonar image: a slowly varying ramp with some noise.
Bytes imageLikeBytes(std::size_t size)
{
    // The fixed seed gives the same bytes in each run.
    std::mt19937 random(7);
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The largest value is 199 + 7 = 206, so the sum fits in a byte; the ramp starts again
        // every 12800 bytes.
        bytes[i] = static_cast<std::byte>((i / 64) % 200 + random() % 8);
    }
    return bytes;
}

// Needs a blob of at least four bytes, so callers check the size first.
std::uint32_t storedLength(const Bytes& blob)
{
    return static_cast<std::uint32_t>(blob[0]) | static_cast<std::uint32_t>(blob[1]) << 8
        | static_cast<std::uint32_t>(blob[2]) << 16 | static_cast<std::uint32_t>(blob[3]) << 24;
}

void setStoredLength(Bytes& blob, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i) {
        // The cast keeps the lowest eight bits: 1000 (0x3E8) is stored as E8 03 00 00.
        blob[i] = static_cast<std::byte>(length >> (8 * i));
    }
}

// A blob made with zlib alone: the length field, then compress2's stream.
Bytes blobFromPlainZlib(const Bytes& data, int level)
{
    // Goes in as the room available and comes back as the bytes written, which the resize below
    // uses to cut off the rest.
    uLongf streamLength = compressBound(data.size());
    Bytes blob(4 + streamLength);
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(blob.data() + 4), &streamLength,
                  reinterpret_cast<const Bytef*>(data.data()), data.size(), level),
        Z_OK);
    blob.resize(4 + streamLength);
    setStoredLength(blob, static_cast<std::uint32_t>(data.size()));
    return blob;
}

} // namespace

TEST(CompressionFunctionsTest, RoundTripsAtEveryLevel)
{
    const Bytes inputs[]
        = {bytesOf("abc"), bytesOf("x"), imageLikeBytes(100000), randomBytes(5000, 1), Bytes(70000, std::byte {0})};
    // -1 is zlib's default level, and 0 to 9 run from no compression to the strongest.
    for (int level = -1; level <= 9; ++level) {
        for (const auto& data : inputs) {
            SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(data.size()) + " bytes");
            const Bytes blob = compress(data, static_cast<CompressionLevel>(level));
            // Stops the test here, as storedLength would read past the end of a shorter blob.
            ASSERT_GT(blob.size(), 4u);
            EXPECT_EQ(storedLength(blob), data.size());
            EXPECT_EQ(uncompress(blob), data);
        }
    }
}

TEST(CompressionFunctionsTest, BlobIsLengthThenTheStreamThatZlibWrites)
{
    const Bytes abc = bytesOf("abc");
    const Bytes blob = compress(abc, CompressionLevel::DefaultCompression);
    ASSERT_GE(blob.size(), 4u);
    EXPECT_EQ(
        Bytes(blob.begin(), blob.begin() + 4), (Bytes {std::byte {3}, std::byte {0}, std::byte {0}, std::byte {0}}));

    // Byte for byte what compress2 writes, so that any zlib reads what the log files hold and the reverse.
    for (int level : {-1, 0, 1, 6, 9}) {
        SCOPED_TRACE(level);
        const Bytes data = imageLikeBytes(20000);
        const Bytes ours = compress(data, static_cast<CompressionLevel>(level));
        EXPECT_EQ(ours, blobFromPlainZlib(data, level));

        Bytes decoded(data.size());
        uLongf decodedLength = decoded.size();
        // The other direction: zlib alone decodes our stream once the length field is skipped.
        ASSERT_EQ(::uncompress(reinterpret_cast<Bytef*>(decoded.data()), &decodedLength,
                      reinterpret_cast<const Bytef*>(ours.data() + 4), ours.size() - 4),
            Z_OK);
        EXPECT_EQ(decoded, data);
    }
}

TEST(CompressionFunctionsTest, StoredBlocksAreStillABlob)
{
    // Noise at level 0 is stored as it is. With one stored block the blob has 4 length bytes, 2 of
    // zlib header, 5 of block header, the 1000 data bytes and 4 of Adler-32: 1015, within the
    // bounds below.
    const Bytes data = randomBytes(1000, 2);
    const Bytes blob = compress(data, CompressionLevel::NoCompression);
    EXPECT_GT(blob.size(), data.size() + 4);
    EXPECT_LT(blob.size(), data.size() + 4 + 20);
    EXPECT_EQ(uncompress(blob), data);
}

TEST(CompressionFunctionsTest, EmptyOrInvalidInputGivesEmpty)
{
    EXPECT_TRUE(compress({}, CompressionLevel::DefaultCompression).empty());
    // 10 and -2 lie just outside the valid levels, -1 to 9.
    EXPECT_TRUE(compress(bytesOf("abc"), static_cast<CompressionLevel>(10)).empty());
    EXPECT_TRUE(compress(bytesOf("abc"), static_cast<CompressionLevel>(-2)).empty());
    // Up to three bytes there is no whole length field, and at four no stream. Even eight leave
    // just four stream bytes, fewer than zlib's header and checksum take together.
    for (std::size_t size = 0; size <= 8; ++size) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(uncompress(Bytes(size, std::byte {1})).empty());
    }
}

TEST(CompressionFunctionsTest, DamagedBlobsGiveEmpty)
{
    const Bytes data = imageLikeBytes(10000);
    const Bytes good = compress(data, CompressionLevel::DefaultCompression);
    // Shows that the undamaged blob is readable, so an empty result below comes from the damage.
    ASSERT_EQ(uncompress(good), data);

    struct Case
    {
        const char* name;
        Bytes blob;
    };
    std::vector<Case> cases;

    Bytes longer = good;
    setStoredLength(longer, static_cast<std::uint32_t>(data.size() + 1));
    // Zero-padding a short stream would hand out a damaged payload as if it were whole.
    cases.push_back({"stored length larger than the stream holds", longer});

    Bytes shorter = good;
    setStoredLength(shorter, static_cast<std::uint32_t>(data.size() - 1));
    cases.push_back({"stored length smaller than the stream holds", shorter});

    Bytes zero = good;
    // A non-empty stream with length 0 contradicts itself, as compress gives no blob at all for
    // empty data.
    setStoredLength(zero, 0);
    cases.push_back({"stored length 0", zero});

    Bytes huge = good;
    setStoredLength(huge, 0xFFFFFFFFu);
    cases.push_back({"stored length 4 GiB", huge});

    cases.push_back({"stream cut short", Bytes(good.begin(), good.begin() + good.size() / 2)});
    // The data itself is complete here; only the four bytes that confirm it are gone.
    cases.push_back({"Adler-32 missing", Bytes(good.begin(), good.end() - 4)});

    Bytes altered = good;
    // XOR with a non-zero value is sure to change the byte, whatever it was.
    altered[good.size() / 2] ^= std::byte {0x55};
    cases.push_back({"stream byte altered", altered});

    Bytes badChecksum = good;
    // The stream ends with the Adler-32, so the data still decodes and only the comparison fails.
    badChecksum.back() ^= std::byte {1};
    cases.push_back({"checksum altered", badChecksum});

    Bytes notZlib = randomBytes(200, 3);
    // A length that 196 stream bytes could well expand to, so the stream itself has to give the
    // blob away.
    setStoredLength(notZlib, 1000);
    cases.push_back({"random stream", notZlib});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(uncompress(c.blob).empty());
    }
}

TEST(CompressionFunctionsTest, ImpossibleLengthIsRefusedBeforeAllocating)
{
    // 9 stream bytes cannot expand to 4 GiB; a trusting reader would allocate that much before noticing.
    Bytes blob = compress(bytesOf("abcdefgh"), CompressionLevel::DefaultCompression);
    setStoredLength(blob, 0xFFFFFFF0u);
    EXPECT_TRUE(uncompress(blob).empty());

    // The most compressible input still fits within the limit, so no real blob is refused.
    const Bytes zeros(16 * 1024 * 1024, std::byte {0});
    const Bytes packed = compress(zeros, CompressionLevel::BestCompression);
    // Makes sure the input really tests the limit: 16777216 zeros must pack into fewer than 16778
    // bytes, a ratio above 1000, while deflate can reach about 1032 at most.
    EXPECT_LT(packed.size() * 1000, zeros.size());
    EXPECT_EQ(uncompress(packed), zeros);
}
