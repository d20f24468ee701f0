#pragma once

#include "talvex/AddressRules.h"
#include "talvex/LittleEndian.h"
#include "talvex/TalvexTypes.h"
#include "talvex/WireLayout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace CorvaneNerith::Talvex::Status {

// One status datagram as its 142 wire bytes, copied whole. The field layout is in WireLayout::StatusDatagram.
struct Message
{
    std::array<std::byte, WireLayout::StatusDatagram::Size> bytes {};

    // A shorter datagram fills the record from the start and leaves the rest zero; a longer one is cut.
    static Message fromDatagram(const std::byte* data, std::size_t size)
    {
        Message message;
        if (size > 0) {
            std::copy_n(data, std::min(size, message.bytes.size()), message.bytes.begin());
        }
        return message;
    }

    bool hasMagic() const { return read16(WireLayout::StatusDatagram::MagicOffset) == WireLayout::Magic; }
    // Whether the record can be a sonar's status at all: a serial number other than 0 and a subnet mask of one or more
    // leading one bits and nothing but zeros after them. The magic alone says little: anyone on the network can send
    // it, and of random bytes behind it only about 32 in 2^32 make a mask; a datagram too short to reach the mask
    // leaves it 0 and fails too. Discovery lists nothing else.
    bool describesASonar() const
    {
        return getSerialNumber() != 0
            && AddressRules::isSubnetMask(readFirstOctetFirst(WireLayout::StatusDatagram::Mask));
    }
    std::uint32_t getSerialNumber() const { return read32(WireLayout::StatusDatagram::SerialNumber); }
    ModelNumber getModelNumber() const { return ModelNumber {read16(WireLayout::StatusDatagram::ModelNumber)}; }
    std::uint32_t getStatusWord() const { return read32(WireLayout::StatusDatagram::StatusWord); }
    std::uint16_t getFirmwareVersion() const { return read16(WireLayout::StatusDatagram::FirmwareVersion); }
    // Address and mask read as little-endian numbers, so the first octet is the least significant byte
    // (192.168.1.10 reads as 0x0A01A8C0).
    std::uint32_t getAddress() const { return read32(WireLayout::StatusDatagram::Address); }
    std::uint32_t getSubnetMask() const { return read32(WireLayout::StatusDatagram::Mask); }
    bool isAvailable() const { return read32(WireLayout::StatusDatagram::Availability) == 0; }
    double getInternalTemperatureCelsius() const { return readF64(WireLayout::StatusDatagram::InternalTemperature); }
    double getWaterTemperatureCelsius() const { return readF64(WireLayout::StatusDatagram::WaterTemperature); }
    double getPressureBar() const { return readF64(WireLayout::StatusDatagram::Pressure); }

private:
    // An address or mask with its first octet, which comes first on the wire, as the most significant byte.
    std::uint32_t readFirstOctetFirst(std::size_t offset) const
    {
        std::uint32_t value = 0;
        for (std::size_t octet = 0; octet < 4; ++octet) {
            value = (value << 8) | std::to_integer<std::uint32_t>(bytes[offset + octet]);
        }
        return value;
    }
    std::uint16_t read16(std::size_t offset) const { return LittleEndian::readU16(bytes.data() + offset); }
    std::uint32_t read32(std::size_t offset) const { return LittleEndian::readU32(bytes.data() + offset); }
    double readF64(std::size_t offset) const { return LittleEndian::readF64(bytes.data() + offset); }
};

static_assert(sizeof(Message) == WireLayout::StatusDatagram::Size);

} // namespace CorvaneNerith::Talvex::Status
