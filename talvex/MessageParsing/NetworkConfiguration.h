#pragma once

#include <cstdint>

namespace CorvaneNerith::Talvex::MessageParsing {

// The content of a network-configuration message. Address and mask are numbers whose most significant byte is the
// first octet of the dotted text (192.168.1.10 is 0xC0A8010A).
struct NetworkConfiguration
{
    bool dhcp = false;
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
};

} // namespace CorvaneNerith::Talvex::MessageParsing
