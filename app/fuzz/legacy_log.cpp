// Walks arbitrary bytes as a file of the older log format, the way the conversion does, and reads every entry it
// yields as the player would: whatever the bytes, the walk ends with the entries or a ConversionError, never a crash,
// and never allocates beyond what the input holds. The items are read a second time through the readers that find
// the input's length themselves.
#include "app/LegacyLog/LegacyLogItems.h"
#include "talvex/MessageParsing/ParsingFunctions.h"

#include <cstdint>
#include <sstream>
#include <string>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;

namespace {

void readAsThePlayerWould(const LegacyEntry& entry)
{
    namespace MessageParsing = Talvex::MessageParsing;
    try {
        if (entry.source == LegacyEntrySource::Sonar) {
            MessageParsing::getSerialNumber(entry.payload);
            MessageParsing::getModelNumber(entry.payload);
        }
        switch (entry.type) {
        case PingResultV1Entry:
            MessageParsing::parseSimplePingResult(entry.payload);
            break;
        case PingResultV2Entry:
            MessageParsing::parseSimplePingResultV2(entry.payload);
            break;
        case FullFireResultEntry:
            MessageParsing::parseFullFireResult(entry.payload);
            break;
        default:
            break;
        }
    } catch (const MessageParsing::BadlyFormedMessageError&) {
    }
}

void walkInGroups(const std::string& bytes)
{
    std::istringstream input(bytes);
    try {
        readFileHeader(input);
        LegacyItemGroupReader reader(input, legacyFileHeaderSize, bytes.size());
        LegacyEntryBuilder builder;
        while (reader.hasMoreItems()) {
            std::vector<LegacyLogItem> group = reader.readGroup();
            for (std::size_t k = 0; k < group.size(); ++k) {
                if (const auto entry = builder.convertItem(std::move(group[k]), k, group.size())) {
                    readAsThePlayerWould(*entry);
                }
            }
        }
    } catch (const ConversionError&) {
    }
}

void walkItemByItem(const std::string& bytes)
{
    std::istringstream input(bytes);
    try {
        readFileHeader(input);
        while (input.peek() != std::istringstream::traits_type::eof()) {
            const LegacyLogItemHeader header = readItemHeader(input);
            getPayloadDataType(readPayload(input, header), header);
        }
    } catch (const ConversionError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    walkInGroups(bytes);
    walkItemByItem(bytes);
    return 0;
}
