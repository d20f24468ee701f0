#pragma once

#include "talvex/TalvexTypes.h"

#include <cstdint>

namespace CorvaneNerith::Talvex::MessageParsing {

// The 16-byte main-channel header, fields in wire order without padding (layout in WireLayout::Header). Being
// packed, its fields cannot be bound to references: copy a field out before passing it on by reference.
#pragma pack(push, 1)
struct MessageHeader
{
    std::uint16_t magic = 0;
    std::uint16_t sourceId = 0;
    std::uint16_t destinationId = 0;
    MessageType messageType {};
    std::uint16_t messageVersion = 0;
    std::uint32_t payloadSize = 0;
    ModelNumber modelNumber {};
};
#pragma pack(pop)

static_assert(sizeof(MessageHeader) == 16, "the header record must be exactly the 16 wire bytes");

} // namespace CorvaneNerith::Talvex::MessageParsing
