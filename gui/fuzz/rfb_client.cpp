// Plays a remote framebuffer server's side of a session with arbitrary bytes: the client's readers must get through
// the handshake and whatever messages follow without crashing, without writing outside the framebuffer and without
// allocating more than the screen they accept; once they refuse the stream or the handshake ends, they take nothing
// more. The first byte sets the size of the pieces the stream arrives in (0: all at once).
#include "gui/Rfb/HandshakeReader.h"
#include "gui/Rfb/ServerMessageReader.h"

#include <cstdint>
#include <cstdlib>

using namespace CorvaneNerith::GUI::Rfb;

namespace {

// Enough for every layout of the stream; larger screens only cost the fuzzer time.
constexpr std::uint64_t maximumPixels = 256 * 256;

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Hands the bytes over in pieces; returns how many the reader took, never more than it asked for.
template <typename Reader, typename AfterEach>
std::size_t feedInPieces(
    Reader& reader, const std::uint8_t* bytes, std::size_t size, std::size_t piece, AfterEach&& afterEach)
{
    std::size_t taken = 0;
    while (taken < size) {
        const std::size_t offered = piece < size - taken ? piece : size - taken;
        const std::size_t took = afterEach(bytes + taken, offered);
        check(took <= offered);
        taken += took;
        if (took < offered) {
            break;
        }
    }
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = data[0] == 0 ? size : data[0];
    const std::uint8_t* stream = data + 1;
    std::size_t left = size - 1;

    HandshakeReader handshake;
    handshake.start("fuzzing");
    const std::size_t handshakeBytes
        = feedInPieces(handshake, stream, left, piece, [&](const std::uint8_t* bytes, std::size_t count) {
              const std::size_t took = handshake.feed(bytes, count);
              handshake.takeReply();
              return took;
          });
    if (handshake.getOutcome() != HandshakeReader::Outcome::Succeeded) {
        // Failed, or waiting for more: either way it takes nothing it was not asked for.
        check(handshakeBytes == left || handshake.getOutcome() == HandshakeReader::Outcome::Failed);
        check(handshake.getOutcome() == HandshakeReader::Outcome::Pending || handshake.getReceiveWindow().size == 0);
        return 0;
    }
    check(!handshake.isHoldingPassword() && handshake.getReceiveWindow().size == 0);
    stream += handshakeBytes;
    left -= handshakeBytes;

    ServerMessageReader reader(maximumPixels);
    reader.start();
    int initialisations = 0;
    bool refused = false;
    const auto onEvents = [&](unsigned events) {
        check(!refused);
        if ((events & ServerMessageReader::Initialised) != 0) {
            ++initialisations;
            const Framebuffer& framebuffer = reader.getFramebuffer();
            const ConnectionConfig& config = reader.getConnectionConfig();
            check(framebuffer.width == config.framebufferWidth && framebuffer.height == config.framebufferHeight);
            check(framebuffer.pixels.size() == framebuffer.bytesPerLine * static_cast<std::size_t>(framebuffer.height));
            check(std::uint64_t {config.framebufferWidth} * config.framebufferHeight <= maximumPixels);
        }
        if ((events & ServerMessageReader::Refused) != 0) {
            refused = true;
            check(!reader.getRefusal().empty());
        }
    };
    feedInPieces(reader, stream, left, piece,
        [&](const std::uint8_t* bytes, std::size_t count) { return reader.feed(bytes, count, onEvents); });
    check(initialisations <= 1);
    check(!refused || reader.getReceiveWindow().size == 0);
    return 0;
}
