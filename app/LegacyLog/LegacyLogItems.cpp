/*
 * Reads items in groups of neighbours with equal time and converts them one by one into log
 * entries. The reader has to take an item's header to learn that a group has ended, so it keeps
 * that header for the next readGroup. The builder likewise keeps a geometry payload between calls
 * until samples arrive, so items must reach it in file order.
 */
#include "app/LegacyLog/LegacyLogItems.h"

#include <cmath>
#include <string>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

namespace {

std::int64_t toMilliseconds(double milliseconds)
{
    // 2^63 is exact in a double; every finite double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // The upper limit is excluded because 2^63 itself does not fit, while -2^63 does.
    if (!std::isfinite(milliseconds) || milliseconds < -limit || milliseconds >= limit) {
        throw ConversionError(ConversionError::notWellFormed);
    }
    return static_cast<std::int64_t>(milliseconds);
}

} // namespace

// The stream is held by reference and must outlive the reader; position must match the stream's
// own offset.
LegacyItemGroupReader::LegacyItemGroupReader(std::istream& input, std::uint64_t position, std::uint64_t size)
    : input(input)
    , position(position)
    , size(size)
{
}

bool LegacyItemGroupReader::hasMoreItems()
{
    // A waiting header counts even at the end of the input, since its item may have an empty
    // payload.
    return waitingHeader || input.peek() != std::istream::traits_type::eof();
}

LegacyLogItemHeader LegacyItemGroupReader::readHeader()
{
    LegacyLogItemHeader header = readItemHeader(input);
    position += legacyItemHeaderSize;
    return header;
}

LegacyLogItem LegacyItemGroupReader::readItem(const LegacyLogItemHeader& header)
{
    // Guards the unsigned subtraction against wrapping to a huge remainder.
    const std::uint64_t left = size > position ? size - position : 0;
    LegacyLogItem item {header, readPayload(input, header, left)};
    position += header.payloadSize;
    return item;
}

std::vector<LegacyLogItem> LegacyItemGroupReader::readGroup()
{
    std::vector<LegacyLogItem> group;
    const LegacyLogItemHeader first = waitingHeader ? *waitingHeader : readHeader();
    waitingHeader.reset();
    group.push_back(readItem(first));
    while (input.peek() != std::istream::traits_type::eof()) {
        const LegacyLogItemHeader next = readHeader();
        // Times 5, 5, 6 give a group of two, and the header of 6 waits.
        if (next.time != first.time) {
            waitingHeader = next;
            break;
        }
        group.push_back(readItem(next));
    }
    return group;
}

std::optional<LegacyEntry> LegacyEntryBuilder::convertItem(LegacyLogItem&& item, std::size_t k, std::size_t n)
{
    const LegacyLogItemHeader& header = item.header;
    if (header.itemType == LegacyImageGeometry) {
        keptGeometry = std::move(item.payload);
        return std::nullopt;
    }
    LegacyEntry entry;
    // Samples without a kept geometry fall through and become an opaque entry of type 21.
    if (header.itemType == LegacyImageSamples && keptGeometry) {
        entry.source = LegacyEntrySource::Sonar;
        entry.type = PingResultV1Entry;
        entry.payload = buildPayloadFromPelloriTalvexData(*keptGeometry, item.payload);
        entry.timestamp = toMilliseconds(1000.0 * header.time);
        keptGeometry.reset();
        return entry;
    }
    entry.type = getPayloadDataType(item.payload, header);
    entry.source = header.itemType == LegacySonarMessage ? LegacyEntrySource::Sonar : LegacyEntrySource::Unknown;
    entry.payload = std::move(item.payload);
    // Spreads a group over one second: k = 1 of n = 4 at 12 s gives 12250 ms.
    entry.timestamp = toMilliseconds(1000.0 * header.time + static_cast<double>(k) * 1000.0 / static_cast<double>(n));
    return entry;
}

} // namespace CorvaneNerith::TalvexLumora
