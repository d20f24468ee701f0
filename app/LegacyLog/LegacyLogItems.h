#pragma once

#include "app/LegacyLog/LegacyLogFormat.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

// How the conversion walks a file of the older format: items in groups that share one time, and what each item
// becomes in the new log file. Nothing here touches a log file, so the same walk serves the converter and the
// fuzzing of the format.
namespace CorvaneNerith::TalvexLumora {

struct LegacyLogItem
{
    LegacyLogItemHeader header;
    std::vector<std::byte> payload;
};

// Reads the items after the file header, one group at a time: an item and every item right after it whose time
// equals its time exactly. The header that ends a group is kept for the next one.
class LegacyItemGroupReader
{
public:
    // input stands at position (bytes from the file's start) of a file of size bytes.
    LegacyItemGroupReader(std::istream& input, std::uint64_t position, std::uint64_t size);

    // True while the input has a byte left (looked at without taking it) or a read-ahead header waits.
    bool hasMoreItems();
    // Throws ConversionError "The file is not a well formed log file." for a header or payload cut short or a
    // header without its magic.
    std::vector<LegacyLogItem> readGroup();
    // Bytes read so far, the waiting header included.
    std::uint64_t getPosition() const { return position; }

private:
    LegacyLogItemHeader readHeader();
    LegacyLogItem readItem(const LegacyLogItemHeader& header);

    std::istream& input;
    std::uint64_t position;
    std::uint64_t size;
    std::optional<LegacyLogItemHeader> waitingHeader;
};

// Where a converted entry goes: the file's one sonar data source or its one source of everything else.
enum class LegacyEntrySource
{
    Sonar,
    Unknown,
};

struct LegacyEntry
{
    LegacyEntrySource source = LegacyEntrySource::Unknown;
    std::int32_t type = 0;
    std::vector<std::byte> payload;
    // Milliseconds since the Unix epoch.
    std::int64_t timestamp = 0;
};

// Turns items into log entries. A type-20 item gives none and is kept, replacing any kept before, until a type-21
// item joins it into one ping result stamped with its own time; a type-10 item is a sonar entry of the type its
// message decides; every other item (a type-21 item with nothing kept included) is an entry of its own type with its
// payload as it is. Entries other than joined ones spread over their group: item k of n in a group at time t gets
// 1000 t + k 1000 / n milliseconds, truncated.
class LegacyEntryBuilder
{
public:
    // Item k of a group of n; the payload is taken. Throws ConversionError: "The file contains an unsupported data
    // type." for a sonar message of another kind, "The file is not a well formed log file." for a type-10 payload
    // that is no sonar message and for a time that gives no millisecond count (not finite, beyond 64 bits).
    std::optional<LegacyEntry> convertItem(LegacyLogItem&& item, std::size_t k, std::size_t n);

private:
    std::optional<std::vector<std::byte>> keptGeometry;
};

} // namespace CorvaneNerith::TalvexLumora
