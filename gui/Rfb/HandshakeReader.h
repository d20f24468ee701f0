#pragma once

#include "gui/GuiExport.h"
#include "gui/Rfb/RfbStream.h"

#include <array>
#include <cstdint>
#include <string>

namespace CorvaneNerith::GUI::Rfb {

// The client's side of the opening of an RFB 3.8 session, fed with the server's bytes as they come: protocol
// versions, the choice of security type (None preferred over VNC authentication), the answer to the challenge and
// the security result, with the server's reason on failure. It takes only the bytes of the opening, so whatever
// follows stays with the caller, and it says what the client must send in return.
//
// The password is kept only until the challenge is answered (or the attempt ends) and is wiped, as is the cipher's
// key, as soon as it is no longer needed.
class CN_GUI_EXPORT HandshakeReader
{
public:
    enum class Outcome
    {
        Pending,
        Succeeded,
        Failed,
    };

    HandshakeReader();
    ~HandshakeReader();
    HandshakeReader(const HandshakeReader&) = delete;
    HandshakeReader& operator=(const HandshakeReader&) = delete;

    // Starts a new attempt from the protocol version, forgetting everything of the last one.
    void start(const std::string& password);
    // Ends the attempt: nothing more is taken, the password and the key are wiped.
    void abort();

    ReceiveWindow getReceiveWindow();
    // count bytes have been written into the last window.
    void received(std::size_t count);
    // Copies bytes in as the windows ask; returns how many were taken (none once the outcome is known).
    std::size_t feed(const std::uint8_t* bytes, std::size_t size);

    // What the client must send now, in order; taking it leaves nothing to send.
    std::string takeReply();
    Outcome getOutcome() const { return outcome; }
    const std::string& getFailureReason() const { return failureReason; }
    bool isHoldingPassword() const { return !password.empty(); }

private:
    enum class Step
    {
        Idle,
        ProtocolVersion,
        SecurityTypeCount,
        SecurityTypes,
        Challenge,
        SecurityResult,
        ReasonLength,
        Reason,
    };

    void expect(Step next, std::size_t size);
    void handleItem();
    void chooseSecurityType();
    void answerChallenge();
    void fail(std::string reason);
    void wipePassword();

    Step step = Step::Idle;
    // The bytes of the item being read (a version text, a type list, a challenge, a number) and how many have come.
    std::array<std::uint8_t, 255> item {};
    std::size_t itemSize = 0;
    std::size_t itemFill = 0;
    CappedText reason;
    std::string password;
    std::string reply;
    Outcome outcome = Outcome::Pending;
    std::string failureReason;
};

} // namespace CorvaneNerith::GUI::Rfb
