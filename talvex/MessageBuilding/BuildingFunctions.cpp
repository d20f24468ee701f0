/*
 * Turns operation parameters and network settings into fixed-size little-endian messages. One
 * helper makes a zeroed vector of the layout's full size and fills in the header; the builders
 * then write payload fields over the zeros at their WireLayout offsets. A configuration change
 * starts as a configuration request, so both share type, version and size. The header's payload
 * size is taken from that first allocation, so a builder must not resize the message afterwards.
 */
#include "talvex/MessageBuilding/BuildingFunctions.h"

#include "talvex/LittleEndian.h"
#include "talvex/WireLayout.h"

namespace CorvaneNerith::Talvex::MessageBuilding {

namespace {

using namespace LittleEndian;

// A zeroed message of the given layout size with its header filled in.
std::vector<std::byte> newMessage(
    std::uint32_t serialNumber, MessageType type, std::uint16_t version, std::size_t messageSize)
{
    std::vector<std::byte> message(messageSize);
    std::byte* bytes = message.data();
    writeU16(bytes + WireLayout::Header::MagicOffset, WireLayout::Magic);
    writeU16(bytes + WireLayout::Header::SourceId, 0);
    // The cast keeps the low 16 bits, so serial number 70000 is addressed as 4464.
    writeU16(bytes + WireLayout::Header::DestinationId, static_cast<std::uint16_t>(serialNumber));
    writeU16(bytes + WireLayout::Header::MessageType, static_cast<std::uint16_t>(type));
    writeU16(bytes + WireLayout::Header::MessageVersion, version);
    // The payload size leaves out the header: 73 for the 89-byte fire message, 12 for the 28-byte
    // configuration message. A messageSize below the header's size would wrap around in this
    // unsigned subtraction.
    writeU32(
        bytes + WireLayout::Header::PayloadSize, static_cast<std::uint32_t>(messageSize - WireLayout::Header::Size));
    writeU16(bytes + WireLayout::Header::ModelNumber, 0);
    return message;
}

} // namespace

std::vector<std::byte> buildFireMessage(
    const OperationParameters& parameters, std::uint32_t serialNumber, bool pingOnReceive)
{
    using Fire = WireLayout::Fire;
    std::vector<std::byte> message = newMessage(serialNumber, MessageType::Fire, Fire::Version, Fire::Size);
    std::byte* bytes = message.data();

    std::uint8_t flags = Fire::FlagsAlwaysSet;
    if (parameters.gainAssist) {
        flags |= Fire::FlagGainAssist;
    }
    if (parameters.lowPowerMode) {
        flags |= Fire::FlagLowPowerMode;
    }
    if (parameters.fullBeams) {
        flags |= Fire::FlagFullBeams;
    }
    if (!pingOnReceive) {
        flags |= Fire::FlagNoAutomaticFire;
    }

    writeU8(bytes + Fire::Frequency, static_cast<std::uint8_t>(parameters.frequency));
    writeU8(bytes + Fire::PingRate, static_cast<std::uint8_t>(parameters.pingRate));
    writeU8(bytes + Fire::Bandwidth, parameters.bandwidth);
    writeU8(bytes + Fire::Gamma, parameters.gamma);
    writeU8(bytes + Fire::Flags, flags);
    writeF64(bytes + Fire::Range, parameters.range);
    writeF64(bytes + Fire::Gain, parameters.gain);
    writeF64(bytes + Fire::Unused37, 0.0);
    writeF64(bytes + Fire::Salinity, 0.0);
    writeU32(bytes + Fire::GainBoost, parameters.gainBoost ? Fire::GainBoostOn : 0);
    return message;
}

std::vector<std::byte> buildNetworkConfigRequest(std::uint32_t serialNumber)
{
    return newMessage(
        serialNumber, MessageType::NetworkConfig, WireLayout::NetworkConfig::Version, WireLayout::NetworkConfig::Size);
}

std::vector<std::byte> buildNetworkConfigChange(
    std::uint32_t serialNumber, bool dhcp, std::uint32_t address, std::uint32_t mask)
{
    std::vector<std::byte> message = buildNetworkConfigRequest(serialNumber);
    std::byte* bytes = message.data();
    // Little-endian order puts the last octet first on the wire: 0xC0A8010A goes out as 0A 01 A8
    // C0.
    writeU32(bytes + WireLayout::NetworkConfig::Address, address);
    writeU32(bytes + WireLayout::NetworkConfig::Mask, mask);
    // Address and mask are sent in both modes; only this field says which mode is asked for.
    writeU32(bytes + WireLayout::NetworkConfig::AddressMode, dhcp ? 1 : 0);
    return message;
}

} // namespace CorvaneNerith::Talvex::MessageBuilding
