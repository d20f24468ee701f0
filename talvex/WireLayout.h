#pragma once

#include <cstddef>
#include <cstdint>

// Byte layouts of everything exchanged with a sonar.
//
// All integers are little-endian, all floating-point fields are IEEE-754 doubles of 8 bytes (f64), little-endian.
// Offsets count from the first byte of the message (the first header byte); fields are packed without padding, so
// an f64 may start at an odd offset. Bytes a layout does not list are sent as zero and ignored on receipt.
//
// Main channel (TCP, sonar port 52100): every message is a 16-byte header and a payload whose size the header gives;
// message length = 16 + payload size. Status datagrams (UDP broadcast to port 52102) have no header.
namespace CorvaneNerith::Talvex::WireLayout {

constexpr std::uint16_t Magic = 0x2E91;
constexpr std::uint16_t MainChannelPort = 52100;
constexpr std::uint16_t StatusPort = 52102;

// Message header, 16 bytes, at the start of every main-channel message.
//   0  u16  magic 0x2E91
//   2  u16  source id: the sender; in a stored ping result, the sonar's serial number. The system sends 0.
//   4  u16  destination id: the system sends the low 16 bits of the target sonar's serial number
//   6  u16  message type (MessageType)
//   8  u16  message version
//  10  u32  payload size in bytes (message length - 16)
//  14  u16  model number of the sender (ModelNumber); the system sends 0
struct Header
{
    static constexpr std::size_t MagicOffset = 0;
    static constexpr std::size_t SourceId = 2;
    static constexpr std::size_t DestinationId = 4;
    static constexpr std::size_t MessageType = 6;
    static constexpr std::size_t MessageVersion = 8;
    static constexpr std::size_t PayloadSize = 10;
    static constexpr std::size_t ModelNumber = 14;
    static constexpr std::size_t Size = 16;
};

// Fire message: type 21, version 2, 89 bytes (payload 73). Sent by the system; operation parameters for the next
// ping.
//   0  16   header: source 0, destination = low 16 bits of the serial number, type 21, version 2, payload 73, model 0
//  16  u8   frequency (Frequency: 1 primary, 2 secondary)
//  17  u8   ping-rate code (PingRate)
//  18  u8   bandwidth limit byte
//  19  u8   gamma
//  20  u8   flags: 0x01 and 0x08 always set, 0x02 and 0x04 always clear, 0x10 gain assist, 0x20 low-power mode,
//           0x40 full beams, 0x80 the system does not answer every ping result with a fire message
//  21  f64  range, metres
//  29  f64  gain, percent
//  37  f64  0.0
//  45  f64  0.0 (the field a ping result uses for the salinity)
//  53  u32  gain boost: 4 on, 0 off
//  57  32   zero
struct Fire
{
    static constexpr std::uint16_t Version = 2;
    static constexpr std::size_t Frequency = 16;
    static constexpr std::size_t PingRate = 17;
    static constexpr std::size_t Bandwidth = 18;
    static constexpr std::size_t Gamma = 19;
    static constexpr std::size_t Flags = 20;
    static constexpr std::size_t Range = 21;
    static constexpr std::size_t Gain = 29;
    static constexpr std::size_t Unused37 = 37;
    static constexpr std::size_t Salinity = 45;
    static constexpr std::size_t GainBoost = 53;
    static constexpr std::size_t Size = 89;
    static constexpr std::uint32_t PayloadSize = Size - Header::Size;

    static constexpr std::uint8_t FlagsAlwaysSet = 0x09;
    static constexpr std::uint8_t FlagGainAssist = 0x10;
    static constexpr std::uint8_t FlagLowPowerMode = 0x20;
    static constexpr std::uint8_t FlagFullBeams = 0x40;
    static constexpr std::uint8_t FlagNoAutomaticFire = 0x80;
    static constexpr std::uint32_t GainBoostOn = 4;
};

// Network configuration: type 85, version 0, 28 bytes (payload 12). A request for the sonar's configuration has an
// all-zero payload; a change carries the new values; the sonar's reply carries its configuration.
//   0  16   header: source 0, destination = low 16 bits of the serial number, type 85, version 0, payload 12, model 0
//  16  u32  IPv4 address, first octet of the dotted text in the most significant byte
//           (192.168.1.10 = 0xC0A8010A, on the wire 0A 01 A8 C0)
//  20  u32  subnet mask, same byte order
//  24  u32  address mode: sent as 1 for DHCP, 0 for a fixed address; received, any non-zero value means DHCP
struct NetworkConfig
{
    static constexpr std::uint16_t Version = 0;
    static constexpr std::size_t Address = 16;
    static constexpr std::size_t Mask = 20;
    static constexpr std::size_t AddressMode = 24;
    static constexpr std::size_t Size = 28;
    static constexpr std::uint32_t PayloadSize = Size - Header::Size;
};

// Ping result: type 35. Header version 2 means the version-2 layout, every other version the version-1 layout.
// Both carry the image as `beams` x `rangeLines` samples; a sample-size byte of 4 means 4-bit samples packed two to a
// byte (low nibble first), any other value one 8-bit sample per byte. Bearings are i16 hundredths of a degree, one
// per beam, beam 0 first, directly after the fixed part. The image offset counts from the first byte of the message.
//
// Version 1, fixed part 122 bytes (16 to 52 repeat the fire message: range and gain at its offsets):
//   0  16   header: source id = the sonar's serial number, type 35, model number of the sonar
//  21  f64  range, metres          29  f64  gain, percent        45  f64  salinity as reported
//  61  f64  frequency, hertz       69  f64  water temperature, degrees Celsius
//  77  f64  pressure, bar          97  u8   sample size
// 106  u16  range lines           108  u16  beams
// 110  u32  image offset          114  u32  image byte count
// 122  i16 x beams  bearings
struct PingResultV1
{
    static constexpr std::size_t Range = 21;
    static constexpr std::size_t Gain = 29;
    static constexpr std::size_t Salinity = 45;
    static constexpr std::size_t Frequency = 61;
    static constexpr std::size_t Temperature = 69;
    static constexpr std::size_t Pressure = 77;
    static constexpr std::size_t SampleSize = 97;
    static constexpr std::size_t RangeLines = 106;
    static constexpr std::size_t Beams = 108;
    static constexpr std::size_t ImageOffset = 110;
    static constexpr std::size_t ImageSize = 114;
    static constexpr std::size_t FixedSize = 122;
};

// Version 2, fixed part 202 bytes:
//   0  16   header, version 2
//  21  f64  range, metres          29  f64  gain, percent        45  f64  salinity as reported
//  97  f64  frequency, hertz      105  f64  water temperature, degrees Celsius
// 113  f64  pressure, bar         129  f64  pitch as reported     137  f64  roll as reported
// 161  u8   sample size
// 170  u16  range lines           172  u16  beams
// 190  u32  image offset          194  u32  image byte count
// 202  i16 x beams  bearings
struct PingResultV2
{
    static constexpr std::uint16_t Version = 2;
    static constexpr std::size_t Range = 21;
    static constexpr std::size_t Gain = 29;
    static constexpr std::size_t Salinity = 45;
    static constexpr std::size_t Frequency = 97;
    static constexpr std::size_t Temperature = 105;
    static constexpr std::size_t Pressure = 113;
    static constexpr std::size_t Pitch = 129;
    static constexpr std::size_t Roll = 137;
    static constexpr std::size_t SampleSize = 161;
    static constexpr std::size_t RangeLines = 170;
    static constexpr std::size_t Beams = 172;
    static constexpr std::size_t ImageOffset = 190;
    static constexpr std::size_t ImageSize = 194;
    static constexpr std::size_t FixedSize = 202;
};

// Full-fire result: type 34, fixed part 588 bytes; found only in log files converted from the older format.
//  25  f64  range, metres          33  f64  frequency, hertz      49  f64  salinity as reported
//  73  u16  beams                  84  u8   sample size
// 166  f64  gain, percent         471  f64  water temperature, degrees Celsius   479  f64  pressure, bar
// 555  u16  range lines
// 576  u32  image offset          580  u32  image byte count
// 588  i16 x beams  bearings
struct FullFireResult
{
    static constexpr std::size_t Range = 25;
    static constexpr std::size_t Frequency = 33;
    static constexpr std::size_t Salinity = 49;
    static constexpr std::size_t Beams = 73;
    static constexpr std::size_t SampleSize = 84;
    static constexpr std::size_t Gain = 166;
    static constexpr std::size_t Temperature = 471;
    static constexpr std::size_t Pressure = 479;
    static constexpr std::size_t RangeLines = 555;
    static constexpr std::size_t ImageOffset = 576;
    static constexpr std::size_t ImageSize = 580;
    static constexpr std::size_t FixedSize = 588;
};

// Sample-size byte value of 4-bit samples, in every ping-result layout.
constexpr std::uint8_t FourBitSamples = 4;

// Status datagram: UDP broadcast, 142 bytes, no message header.
//   0  u16  magic 0x2E91, the only field that identifies a status datagram
//  16  u32  serial number
//  22  u16  model number (ModelNumber)
//  24  u32  status word: bits 0-2 master status (1 = paused in the boot loader), bits 3-5 pause reason
//           (SsblPauseReason, meaningful while the master status is 1), bits 14-15 temperature status
//           (TemperatureStatus), bit 16 transmit circuit failed, bit 30 pressure sensor fitted, bit 31 AHRS fitted
//  44  u16  firmware version, shown as plain decimal
//  52  u32  IPv4 address, first octet first on the wire (192.168.1.10 travels as C0 A8 01 0A)
//  56  u32  subnet mask, first octet first on the wire
//  60  u32  0 when the sonar is available for a connection, anything else: not available
//  70  f64  internal temperature, degrees Celsius
// 110  f64  water temperature, degrees Celsius
// 134  f64  pressure, bar
struct StatusDatagram
{
    static constexpr std::size_t MagicOffset = 0;
    static constexpr std::size_t SerialNumber = 16;
    static constexpr std::size_t ModelNumber = 22;
    static constexpr std::size_t StatusWord = 24;
    static constexpr std::size_t FirmwareVersion = 44;
    static constexpr std::size_t Address = 52;
    static constexpr std::size_t Mask = 56;
    static constexpr std::size_t Availability = 60;
    static constexpr std::size_t InternalTemperature = 70;
    static constexpr std::size_t WaterTemperature = 110;
    static constexpr std::size_t Pressure = 134;
    static constexpr std::size_t Size = 142;
};

} // namespace CorvaneNerith::Talvex::WireLayout
