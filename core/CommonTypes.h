#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace CorvaneNerith {

// An IPv4 address or network mask as four octets in storage order.
//
// Header-only on purpose: the GUI toolkit keeps and edits these values without linking libcorvane-core.
// Every conversion takes a byte-order flag because the sonar's wire formats, its status broadcasts and the user
// interface disagree on which octet is the most significant. With the same flag on both sides, the text a.b.c.d
// and the number a | b << 8 | c << 16 | d << 24 correspond.
struct DottedQuadValue
{
    std::array<std::uint8_t, 4> octets {};

    DottedQuadValue() = default;

    // reversed false: octet 0 is the least significant byte of value; true: octet 0 is the most significant.
    DottedQuadValue(std::uint32_t value, bool reversed)
    {
        for (int i = 0; i < 4; ++i) {
            const int shift = reversed ? 8 * (3 - i) : 8 * i;
            octets[i] = static_cast<std::uint8_t>(value >> shift);
        }
    }

    // Lenient on purpose, because operators type these texts: a part is read like std::stoul reads it (leading
    // blanks, a sign and trailing junk are accepted, 300 keeps its low byte), a text of fewer than four parts repeats
    // its last part, and parts after the fourth are ignored. A part without digits throws std::invalid_argument and
    // one beyond the range of unsigned long std::out_of_range, both with the text "stoul".
    DottedQuadValue(std::string text, bool reversed)
    {
        std::istringstream stream(std::move(text));
        std::string part;
        for (auto& octet : octets) {
            // A read at the end of the text leaves the previous part in place.
            std::getline(stream, part, '.');
            octet = static_cast<std::uint8_t>(std::stoul(part, nullptr, 10));
        }
        if (reversed) {
            std::swap(octets[0], octets[3]);
            std::swap(octets[1], octets[2]);
        }
    }

    std::uint32_t toUint32_t(bool reversed) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int shift = reversed ? 8 * (3 - i) : 8 * i;
            value |= static_cast<std::uint32_t>(octets[i]) << shift;
        }
        return value;
    }

    // reversed false: octet 0 first; true: octet 3 first.
    std::string toString(bool reversed) const
    {
        std::string text;
        text.reserve(15);
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                text += '.';
            }
            text += std::to_string(octets[reversed ? 3 - i : i]);
        }
        return text;
    }

    friend bool operator==(const DottedQuadValue& a, const DottedQuadValue& b) { return a.octets == b.octets; }
    friend bool operator!=(const DottedQuadValue& a, const DottedQuadValue& b) { return !(a == b); }
};

static_assert(sizeof(DottedQuadValue) == 4 && std::is_trivially_copyable_v<DottedQuadValue>,
    "DottedQuadValue crosses library boundaries as four plain bytes");

} // namespace CorvaneNerith
