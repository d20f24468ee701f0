/*
 * Feeds scripted server handshakes to a HandshakeReader and compares what it consumes, replies and
 * concludes with a table of cases. Each stream carries a server initialisation after the
 * handshake, so a reader that takes too much or too little shows in the byte count. The expected
 * answer to a challenge is computed here with the DES functions, whose key is shared state: it is
 * loaded, used for both halves and cleared before the reader under test runs.
 */
#include "gui/Rfb/HandshakeReader.h"

#include "gui/Rfb/DES.h"
#include "gui/testing/RfbMessages.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>

using CorvaneNerith::GUI::Rfb::HandshakeReader;
namespace Messages = CorvaneNerith::GUI::Testing::Rfb;

namespace {

// Sixteen bytes, which is two DES blocks; the halves differ, so swapping them or encrypting one
// twice would change the expected response.
const QByteArray challenge = QByteArray::fromHex("00112233445566778899aabbccddeeff");

// Encrypts the two halves of the challenge independently under one key. key8 must point to 8
// readable bytes, so callers pad a shorter password with zeros, as in "abc\0\0\0\0\0".
std::string responseTo(const QByteArray& challengeBytes, const char* key8)
{
    unsigned char response[16];
    DES::deskey(reinterpret_cast<const unsigned char*>(key8), DES::encrypt);
    DES::des(reinterpret_cast<const unsigned char*>(challengeBytes.constData()), response);
    DES::des(reinterpret_cast<const unsigned char*>(challengeBytes.constData()) + 8, response + 8);
    DES::clearkey();
    // The length is given because the encrypted bytes may include a zero, which would otherwise
    // end the string early.
    return std::string(reinterpret_cast<const char*>(response), 16);
}

} // namespace

// The handshake ends where the server's initialisation begins: whatever the pieces, the reader takes exactly the
// handshake's bytes, answers the same and reaches the same outcome.
TEST(HandshakeReader, TakesExactlyTheHandshakeWhateverPiecesItArrivesIn)
{
    const QByteArray afterHandshake = Messages::serverInit(8, 8);
    struct Case
    {
        const char* name;
        QByteArray handshake;
        std::string expectedReplies;
        HandshakeReader::Outcome outcome;
        std::string reason;
    };
    // Literals with binary bytes carry their length, since a zero byte would cut them short: 12
    // bytes of version line plus \x02\x02\x01 make 15.
    const Case cases[] = {
        {"no authentication", QByteArray("RFB 003.008\n\x02\x02\x01", 15) + Messages::bigEndian32(0),
            std::string("RFB 003.008\n\x01", 13), HandshakeReader::Outcome::Succeeded, ""},
        {"VNC authentication", QByteArray("RFB 003.889\n\x01\x02", 14) + challenge + Messages::bigEndian32(0),
            std::string("RFB 003.008\n\x02", 13) + responseTo(challenge, "abc\0\0\0\0\0"),
            HandshakeReader::Outcome::Succeeded, ""},
        {"wrong password",
            QByteArray("RFB 003.008\n\x01\x02", 14) + challenge + Messages::bigEndian32(1) + Messages::bigEndian32(7)
                + "refused",
            std::string("RFB 003.008\n\x02", 13) + responseTo(challenge, "abc\0\0\0\0\0"),
            HandshakeReader::Outcome::Failed, "refused"},
        {"no types, empty reason", QByteArray("RFB 003.008\n\x00", 13) + Messages::bigEndian32(0), "RFB 003.008\n",
            HandshakeReader::Outcome::Failed, ""},
        {"version too low", QByteArray("RFB 003.007\n"), "", HandshakeReader::Outcome::Failed,
            "Protocol version too low."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = c.handshake + afterHandshake;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.constData());
        for (std::size_t piece : {std::size_t {1}, std::size_t {3}, std::size_t {16}, std::size_t {1000}}) {
            SCOPED_TRACE(piece);
            HandshakeReader reader;
            reader.start("abc");
            std::size_t taken = 0;
            std::string replies;
            // The offset advances by the piece offered, not by what was taken, so the totals agree
            // only if the reader takes whole pieces up to the handshake's end and nothing from
            // later ones.
            for (std::size_t offset = 0; offset < static_cast<std::size_t>(stream.size()); offset += piece) {
                const std::size_t offered = std::min(piece, static_cast<std::size_t>(stream.size()) - offset);
                taken += reader.feed(bytes + offset, offered);
                replies += reader.takeReply();
            }
            EXPECT_EQ(taken, static_cast<std::size_t>(c.handshake.size()));
            EXPECT_EQ(replies, c.expectedReplies);
            EXPECT_EQ(reader.getOutcome(), c.outcome);
            EXPECT_EQ(reader.getFailureReason(), c.reason);
            EXPECT_FALSE(reader.isHoldingPassword());
            EXPECT_EQ(reader.getReceiveWindow().size, 0u);
        }
    }
}
