/*
 * Pins down how four octets are read from text or a number and written back, in either order. The
 * octets array is the common ground: constructors are checked by the octets they produce, and the
 * output methods by what they make of given octets. A flag on each conversion reverses the order,
 * so two conversions can be combined to turn text into a host-order number. Parsing is
 * deliberately checked for what it tolerates as well as for what it refuses.
 */
#include "core/CommonTypes.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using CorvaneNerith::DottedQuadValue;

namespace {

using Octets = std::array<std::uint8_t, 4>;

// Sets the octets directly, so the output checks do not depend on the parser or the number
// constructor.
DottedQuadValue fromOctets(Octets octets)
{
    DottedQuadValue value;
    value.octets = octets;
    return value;
}

} // namespace

TEST(DottedQuadValueTest, NewValueIsAllZero)
{
    EXPECT_EQ(DottedQuadValue().octets, (Octets {0, 0, 0, 0}));
}

TEST(DottedQuadValueTest, ParsesTextLeniently)
{
    struct Case
    {
        std::string text;
        bool reversed;
        Octets octets;
    };
    // Reversal comes after missing parts are filled in: "10.0.1" becomes 10, 0, 1, 1 and is then
    // stored as 1, 1, 0, 10. Oversized numbers wrap to their low byte, so 300 gives 300 - 256 =
    // 44. Numbers are decimal even with leading zeros, so 010 is ten.
    const Case cases[] = {
        {"192.168.1.10", false, {192, 168, 1, 10}},
        {"192.168.1.10", true, {10, 1, 168, 192}},
        {"0.0.0.0", false, {0, 0, 0, 0}},
        {"255.255.255.255", false, {255, 255, 255, 255}},
        // Missing parts repeat the last one read.
        {"10.0.1", false, {10, 0, 1, 1}},
        {"7", false, {7, 7, 7, 7}},
        {"7", true, {7, 7, 7, 7}},
        {"10.0.1", true, {1, 1, 0, 10}},
        // Parts after the fourth are not read.
        {"1.2.3.4.5", false, {1, 2, 3, 4}},
        {"1.2.3.4.", false, {1, 2, 3, 4}},
        // Only the low byte of each number is kept.
        {"256.1.1.1", false, {0, 1, 1, 1}},
        {"300.1.1.1", false, {44, 1, 1, 1}},
        {"-1.0.0.0", false, {255, 0, 0, 0}},
        // Leading blanks, a plus sign and trailing junk of a part are accepted.
        {" 1.2.3.4", false, {1, 2, 3, 4}},
        {"1. 2.\t3.+4", false, {1, 2, 3, 4}},
        {"12ab.3x.0.1", false, {12, 3, 0, 1}},
        {"010.001.1.1", false, {10, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.reversed ? " reversed" : ""));
        EXPECT_EQ(DottedQuadValue(c.text, c.reversed).octets, c.octets);
    }
}

TEST(DottedQuadValueTest, TextWithoutDigitsInAPartIsRefused)
{
    // A missing part is filled in, but an empty one is not: "1.2.3." announces a fourth part
    // without digits and is refused. The first part has nothing to repeat, so empty text is
    // refused too.
    for (const std::string text : {"", "1..2.3", "1.2.3.", ".1.2.3", "a.b.c.d", "1.2.x.4", " "}) {
        SCOPED_TRACE("\"" + text + "\"");
        for (bool reversed : {false, true}) {
            try {
                DottedQuadValue value(text, reversed);
                ADD_FAILURE() << "parsed as " << value.toString(false);
            } catch (const std::invalid_argument& error) {
                // This is the message libstdc++ gives its exceptions; another standard library may
                // word it differently.
                EXPECT_STREQ(error.what(), "stoul");
            }
        }
    }
}

// The boundary check at the end needs a 64-bit unsigned long, whose largest value is
// 18446744073709551615.
TEST(DottedQuadValueTest, NumberBeyondUnsignedLongIsRefused)
{
    try {
        DottedQuadValue value("1.99999999999999999999999.3.4", false);
        ADD_FAILURE() << "parsed as " << value.toString(false);
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "stoul");
    }
    // Still within unsigned long: only the low byte counts.
    EXPECT_EQ(DottedQuadValue("18446744073709551615.0.0.0", false).octets, (Octets {255, 0, 0, 0}));
}

TEST(DottedQuadValueTest, ConvertsNumbersInBothByteOrders)
{
    struct Case
    {
        Octets octets;
        std::uint32_t number;
        std::uint32_t reversedNumber;
        std::string text;
        std::string reversedText;
    };
    // Without reversal the first octet is the lowest byte: 192, 168, 1, 10 are C0, A8, 01, 0A in
    // hex and give 0x0A01A8C0. With reversal the first octet is the highest byte.
    const Case cases[] = {
        {{192, 168, 1, 10}, 0x0A01A8C0u, 0xC0A8010Au, "192.168.1.10", "10.1.168.192"},
        {{255, 255, 255, 0}, 0x00FFFFFFu, 0xFFFFFF00u, "255.255.255.0", "0.255.255.255"},
        {{0, 0, 0, 0}, 0u, 0u, "0.0.0.0", "0.0.0.0"},
        {{255, 255, 255, 255}, 0xFFFFFFFFu, 0xFFFFFFFFu, "255.255.255.255", "255.255.255.255"},
        {{1, 2, 3, 4}, 0x04030201u, 0x01020304u, "1.2.3.4", "4.3.2.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DottedQuadValue value = fromOctets(c.octets);
        EXPECT_EQ(value.toUint32_t(false), c.number);
        EXPECT_EQ(value.toUint32_t(true), c.reversedNumber);
        EXPECT_EQ(value.toString(false), c.text);
        EXPECT_EQ(value.toString(true), c.reversedText);
        // The number constructor must undo toUint32_t when given the same flag.
        EXPECT_EQ(DottedQuadValue(c.number, false).octets, c.octets);
        EXPECT_EQ(DottedQuadValue(c.reversedNumber, true).octets, c.octets);
    }
}

TEST(DottedQuadValueTest, HostOrderAddressRoundTrip)
{
    // How the sonar library turns an operator's text into a host-order number (first part most significant) and back.
    const std::uint32_t hostOrder = DottedQuadValue("192.168.1.10", true).toUint32_t(false);
    EXPECT_EQ(hostOrder, 0xC0A8010Au);
    EXPECT_EQ(DottedQuadValue(hostOrder, true).toString(false), "192.168.1.10");
    EXPECT_EQ(DottedQuadValue(0xFFFFFF00u, true).toString(false), "255.255.255.0");
    // Without the flag the lowest byte, 00, becomes the first octet, so the mask comes out
    // backwards.
    EXPECT_EQ(DottedQuadValue(0xFFFFFF00u, false).toString(false), "0.255.255.255");
}

TEST(DottedQuadValueTest, OctetsAreWritableOneByOne)
{
    // The GUI's input keeps a value and writes the octet of each box it edits.
    DottedQuadValue value;
    value.octets[0] = 10;
    value.octets[3] = 7;
    EXPECT_EQ(value.toString(false), "10.0.0.7");
    EXPECT_EQ(value, DottedQuadValue("10.0.0.7", false));
    EXPECT_NE(value, DottedQuadValue("10.0.0.8", false));
}
