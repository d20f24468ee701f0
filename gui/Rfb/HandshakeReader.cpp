/*
 * Runs the client side of an RFB handshake as a state machine over incoming bytes. After start,
 * bytes are written into the window from getReceiveWindow and their count is reported to received;
 * answers pile up until takeReply. Once an item is full, handleItem acts on it and expect sets up
 * the next, until success or failure returns the step to Idle. A failure reason takes its own
 * capped path, as it may be longer than the item buffer.
 */
#include "gui/Rfb/HandshakeReader.h"

#include "core/Algorithms.h"
#include "gui/Rfb/DES.h"

#include <algorithm>
#include <cstring>
#include <string.h>
#include <utility>
#include <vector>

namespace CorvaneNerith::GUI::Rfb {

namespace {

constexpr std::size_t versionLength = 12;
constexpr std::size_t challengeLength = 16;
constexpr std::uint8_t securityNone = 1;
constexpr std::uint8_t securityVncAuthentication = 2;
// Longer reasons are read to their end but only this much is kept.
constexpr std::size_t maximumReasonLength = 4096;

} // namespace

HandshakeReader::HandshakeReader()
    : reason(maximumReasonLength)
{
}

HandshakeReader::~HandshakeReader()
{
    wipePassword();
}

void HandshakeReader::start(const std::string& newPassword)
{
    // Wiped before the assignment, which could otherwise free the old buffer with its text still
    // in it.
    wipePassword();
    password = newPassword;
    reply.clear();
    outcome = Outcome::Pending;
    failureReason.clear();
    expect(Step::ProtocolVersion, versionLength);
}

// The outcome is left alone, so an attempt cut short still reads Pending.
void HandshakeReader::abort()
{
    step = Step::Idle;
    wipePassword();
    DES::clearkey();
}

ReceiveWindow HandshakeReader::getReceiveWindow()
{
    if (step == Step::Idle) {
        return {};
    }
    if (step == Step::Reason) {
        // The reason's text goes through the item buffer a piece at a time.
        return {item.data(), static_cast<std::size_t>(std::min<std::uint64_t>(reason.getBytesLeft(), item.size()))};
    }
    return {item.data() + itemFill, itemSize - itemFill};
}

void HandshakeReader::received(std::size_t count)
{
    if (step == Step::Idle || count == 0) {
        return;
    }
    if (step == Step::Reason) {
        reason.append(item.data(), count);
        if (reason.isComplete()) {
            fail(reason.take());
        }
        return;
    }
    // The clamp keeps the fill within the item even if count is larger than the window.
    itemFill = std::min(itemSize, itemFill + count);
    if (itemFill == itemSize) {
        handleItem();
    }
}

std::size_t HandshakeReader::feed(const std::uint8_t* bytes, std::size_t size)
{
    return feedReader(*this, bytes, size, [] {});
}

std::string HandshakeReader::takeReply()
{
    return std::exchange(reply, {});
}

// The size must be 1 to 255 to fit the item buffer. The next item overwrites the current one from
// the front, so its bytes must be used before more are received.
void HandshakeReader::expect(Step next, std::size_t size)
{
    step = next;
    itemSize = size;
    itemFill = 0;
}

void HandshakeReader::handleItem()
{
    switch (step) {
    case Step::ProtocolVersion: {
        // "RFB xxx.yyy\n": the minor version is what decides; the major one is not looked at.
        const auto* minor = item.data() + 8;
        if (!std::all_of(minor, minor + 3, [](std::uint8_t c) { return c >= '0' && c <= '9'; })) {
            fail("Invalid protocol version.");
            return;
        }
        // "003.008" gives 8 and passes; "003.007" gives 7 and is refused.
        if ((minor[0] - '0') * 100 + (minor[1] - '0') * 10 + (minor[2] - '0') < 8) {
            fail("Protocol version too low.");
            return;
        }
        // The answer is 3.8 even when the server offers a higher minor version.
        reply += "RFB 003.008\n";
        expect(Step::SecurityTypeCount, 1);
        return;
    }
    case Step::SecurityTypeCount:
        // A count of zero means the server refuses the connection and a reason follows, as a
        // 4-byte length and then the text.
        if (item[0] == 0) {
            expect(Step::ReasonLength, 4);
        } else {
            expect(Step::SecurityTypes, item[0]);
        }
        return;
    case Step::SecurityTypes:
        chooseSecurityType();
        return;
    case Step::Challenge:
        answerChallenge();
        return;
    case Step::SecurityResult:
        if (readBigEndian32(item.data()) != 0) {
            expect(Step::ReasonLength, 4);
            return;
        }
        step = Step::Idle;
        wipePassword();
        outcome = Outcome::Succeeded;
        return;
    case Step::ReasonLength:
        // A zero-length reason is legal and ends the handshake at once.
        reason.start(readBigEndian32(item.data()));
        step = Step::Reason;
        // received ignores a count of 0, so an empty reason has to be finished here.
        if (reason.isComplete()) {
            fail(reason.take());
        }
        return;
    case Step::Idle:
    case Step::Reason:
        return;
    }
}

void HandshakeReader::chooseSecurityType()
{
    const std::vector<std::uint8_t> types(item.begin(), item.begin() + static_cast<std::ptrdiff_t>(itemSize));
    if (Algorithms::contains(types, securityNone)) {
        // The password is never needed on this connection.
        wipePassword();
        reply += static_cast<char>(securityNone);
        expect(Step::SecurityResult, 4);
    } else if (Algorithms::contains(types, securityVncAuthentication)) {
        reply += static_cast<char>(securityVncAuthentication);
        expect(Step::Challenge, challengeLength);
    } else {
        fail("No supported security types");
    }
}

void HandshakeReader::answerChallenge()
{
    // Only the first 8 password characters count; shorter passwords are padded with zero bytes.
    std::array<std::uint8_t, 8> key {};
    std::memcpy(key.data(), password.data(), std::min(password.size(), key.size()));
    std::array<std::uint8_t, challengeLength> response {};
    DES::deskey(key.data(), DES::encrypt);
    // The 16-byte challenge is encrypted as two separate 8-byte blocks under the same key.
    DES::des(item.data(), response.data());
    DES::des(item.data() + 8, response.data() + 8);
    explicit_bzero(key.data(), key.size());
    DES::clearkey();
    wipePassword();
    reply.append(reinterpret_cast<const char*>(response.data()), response.size());
    expect(Step::SecurityResult, 4);
}

// Ends the attempt from whichever step it is in, with either the server's reason or one of the
// fixed texts above. A reply not yet taken stays available.
void HandshakeReader::fail(std::string why)
{
    step = Step::Idle;
    wipePassword();
    DES::clearkey();
    outcome = Outcome::Failed;
    failureReason = std::move(why);
}

void HandshakeReader::wipePassword()
{
    // The order matters: clear sets the size to zero, which would leave nothing to overwrite.
    // explicit_bzero is a write the compiler may not optimise away.
    explicit_bzero(password.data(), password.size());
    password.clear();
}

} // namespace CorvaneNerith::GUI::Rfb
