// Feeds arbitrary bytes to every reader of sonar messages. Bad input may only ever end in BadlyFormedMessageError;
// anything else (a crash, an out-of-bounds read, another exception, an image that cannot be drawn) is a finding.
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/Status/Message.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::MessageParsing;

namespace {

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// What a consumer relies on: one bearing per beam and at least beams x range lines samples, and no more samples than
// the bytes can justify.
void checkImage(const TalvexImage& image, std::size_t messageSize)
{
    require(image.getWidth() > 0 && image.getHeight() > 0);
    require(image.getBearings().size() == image.getWidth());
    require(image.getData().size() >= std::size_t {image.getWidth()} * image.getHeight());
    require(image.getData().size() <= 2 * messageSize);
}

void headerFunctions(const std::vector<std::byte>& message)
{
    try {
        const MessageHeader header = readMessageHeader(message);
        require(header.magic == 0x2E91);
        require(getMessageType(message) == header.messageType);
        require(getMessageVersion(message) == header.messageVersion);
        require(getSerialNumber(message) == header.sourceId);
        require(getModelNumber(message) == header.modelNumber);
    } catch (const BadlyFormedMessageError&) {
        require(message.size() < 16 || message[0] != std::byte {0x91} || message[1] != std::byte {0x2E});
    }
}

template <typename Parser> void pingParser(const std::vector<std::byte>& message, Parser parse)
{
    try {
        checkImage(parse(message).image, message.size());
    } catch (const BadlyFormedMessageError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* first = reinterpret_cast<const std::byte*>(data);
    const std::vector<std::byte> message(first, first + size);

    headerFunctions(message);
    pingParser(message, parseSimplePingResult);
    pingParser(message, parseSimplePingResultV2);
    pingParser(message, parseFullFireResult);
    try {
        parseNetworkConfiguration(message);
    } catch (const BadlyFormedMessageError&) {
        require(size < 28);
    }
    const auto status = Status::Message::fromDatagram(first, size);
    require(status.hasMagic() == (size >= 2 && data[0] == 0x91 && data[1] == 0x2E));
    return 0;
}
