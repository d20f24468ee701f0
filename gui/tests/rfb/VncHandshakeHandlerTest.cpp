/*
 * Runs the client side of the RFB handshake over a loopback TCP connection against a server that
 * the test scripts step by step. A fixture connects the handler and records its two signals; the
 * test then sends the server's bytes and reads the client's in protocol order: version, security
 * types, choice, challenge, response, result. Each table row gets a fresh fixture, so no state
 * carries over between rows. The last test does without the fixture because one handler has to
 * meet two servers there.
 */
#include "gui/Widgets/Displays/VncHandshakeHandler.h"

#include "gui/Rfb/DES.h"
#include "gui/tests/rfb/ScriptedRfbServer.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using CorvaneNerith::GUI::Widgets::Displays::VncClientWidget;
using CorvaneNerith::GUI::Widgets::Displays::VncHandshakeHandler;

// Lets QSignalSpy keep the std::string argument of failed() in a QVariant.
Q_DECLARE_METATYPE(std::string)

namespace {

// A handler on its own socket against the scripted server, with the outcome recorded.
struct HandshakeFixture
{
    // The outcome lambdas are connected before connectToServer(), so that a result that comes
    // early is recorded too.
    explicit HandshakeFixture(const std::string& password = {})
    {
        QObject::connect(&handler, &VncHandshakeHandler::connected, [this] { succeeded = true; });
        QObject::connect(
            &handler, &VncHandshakeHandler::failed, [this](const std::string& reason) { failure = reason; });
        handler.connectToServer({"127.0.0.1", server.getPort(), password});
        server.waitForClient();
    }

    // Waiting keeps the event loop running, which the socket needs to deliver data. Either outcome
    // ends the wait, so true says only that the attempt is over; without one it returns false
    // after 5 seconds.
    bool waitForOutcome()
    {
        return QTest::qWaitFor([this] { return succeeded || failure.has_value(); }, 5000);
    }

    ScriptedRfbServer server;
    QTcpSocket socket;
    // Takes the socket's address, so the socket is declared first: it is built before the handler
    // and destroyed after it.
    VncHandshakeHandler handler {&socket};
    bool succeeded = false;
    // Optional because an empty reason is a failure too and must differ from no failure at all.
    std::optional<std::string> failure;
};

// Encrypts the two 8-byte halves of the challenge separately under one key. challenge must hold 16
// bytes and key8 must point to 8 readable bytes, zeros included, because it is not read as a
// terminated string.
QByteArray expectedResponse(const QByteArray& challenge, const char* key8)
{
    unsigned char response[16];
    DES::deskey(reinterpret_cast<const unsigned char*>(key8), DES::encrypt);
    DES::des(reinterpret_cast<const unsigned char*>(challenge.constData()), response);
    DES::des(reinterpret_cast<const unsigned char*>(challenge.constData()) + 8, response + 8);
    DES::clearkey();
    return QByteArray(reinterpret_cast<const char*>(response), 16);
}

// The two halves differ, so a response that used one half twice or swapped them would not match.
const QByteArray challenge = QByteArray::fromHex("00112233445566778899aabbccddeeff");

} // namespace

// Anything below 3.8 is refused, while a higher number such as 3.889 is accepted but still
// answered with 3.8. The HTTP text has 12 characters, as long as a real version message, so it is
// refused for its content and not for its length.
TEST(VncHandshakeHandler, ProtocolVersions)
{
    struct Case
    {
        const char* serverVersion;
        const char* expectedFailure; // nullptr: accepted and answered with 3.8
    };
    const Case cases[] = {
        {"RFB 003.003\n", "Protocol version too low."},
        {"RFB 003.007\n", "Protocol version too low."},
        {"RFB 003.008\n", nullptr},
        {"RFB 003.889\n", nullptr},
        {"RFB 003.0x8\n", "Invalid protocol version."},
        {"HTTP/1.1 400", "Invalid protocol version."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverVersion);
        HandshakeFixture fixture;
        fixture.server.send(c.serverVersion);
        if (c.expectedFailure) {
            ASSERT_TRUE(fixture.waitForOutcome());
            EXPECT_EQ(fixture.failure, std::string(c.expectedFailure));
            // Nothing more goes out: the next thing the server could see is the end of the connection.
            fixture.socket.disconnectFromHost();
            EXPECT_TRUE(fixture.server.waitForClientGone());
            EXPECT_EQ(fixture.server.receive(1, 100), QByteArray());
        } else {
            EXPECT_EQ(fixture.server.receive(12), QByteArray("RFB 003.008\n"));
            EXPECT_FALSE(fixture.failure.has_value());
        }
    }
}

TEST(VncHandshakeHandler, SecurityTypeChoice)
{
    struct Case
    {
        QByteArray offered; // count byte and list
        char expectedChoice; // 0: none is chosen
        const char* expectedFailure;
    };
    const Case cases[] = {
        {QByteArray("\x01\x01", 2), 1, nullptr},
        {QByteArray("\x02\x02\x01", 3), 1, nullptr}, // None preferred whatever the order
        {QByteArray("\x01\x02", 2), 2, nullptr},
        {QByteArray("\x03\x10\x13\x02", 4), 2, nullptr},
        {QByteArray("\x01\x10", 2), 0, "No supported security types"},
    };
    for (const Case& c : cases) {
        // The offered bytes are not printable, so a failing row is named by their hex digits.
        SCOPED_TRACE(c.offered.toHex().toStdString());
        HandshakeFixture fixture("secret");
        fixture.server.send("RFB 003.008\n");
        // Takes the client's version off the stream, so that the next receive() starts at the
        // choice byte.
        fixture.server.receive(12);
        // The list arrives split: the handler must wait for all of it.
        fixture.server.sendInPieces(c.offered, 1);
        if (c.expectedChoice == 0) {
            ASSERT_TRUE(fixture.waitForOutcome());
            EXPECT_EQ(fixture.failure, std::string(c.expectedFailure));
            EXPECT_FALSE(fixture.handler.isHoldingPassword());
            continue;
        }
        EXPECT_EQ(fixture.server.receive(1), QByteArray(1, c.expectedChoice));
        if (c.expectedChoice == 1) {
            // No challenge: the password is never needed and is dropped at once.
            EXPECT_FALSE(fixture.handler.isHoldingPassword());
            // A security result of zero, four bytes in network order, means success.
            fixture.server.send(Rfb::bigEndian32(0));
            ASSERT_TRUE(fixture.waitForOutcome());
            EXPECT_TRUE(fixture.succeeded);
        } else {
            // With type 2 the password must survive until the challenge has come.
            EXPECT_TRUE(fixture.handler.isHoldingPassword());
        }
    }
}

// The key is the password cut to eight bytes or filled up with zeros: "twelve-chars" gives
// "twelve-c", and "abc" gives three letters and five zeros.
TEST(VncHandshakeHandler, ChallengeResponseUsesFirstEightPasswordBytesAndWipesKeyMaterial)
{
    struct Case
    {
        std::string password;
        const char* key; // the 8 key bytes the response must be made with
    };
    const Case cases[] = {
        {"abc", "abc\0\0\0\0\0"},
        {"password", "password"},
        {"twelve-chars", "twelve-c"},
        {"", "\0\0\0\0\0\0\0\0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        HandshakeFixture fixture(c.password);
        fixture.server.send("RFB 003.008\n");
        fixture.server.receive(12);
        fixture.server.send(QByteArray("\x01\x02", 2));
        fixture.server.receive(1);
        // Sent five bytes at a time, the 16 bytes go out as 5, 5, 5 and 1, so the handler must not
        // answer before the last piece.
        fixture.server.sendInPieces(challenge, 5);
        EXPECT_EQ(fixture.server.receive(16), expectedResponse(challenge, c.key));

        // Checked before the server sends its result: the password must be gone once the response
        // is out, not only when the attempt ends.
        EXPECT_FALSE(fixture.handler.isHoldingPassword());
        unsigned long schedule[32];
        DES::cpkey(schedule);
        for (unsigned long word : schedule) {
            EXPECT_EQ(word, 0UL);
        }
        fixture.server.send(Rfb::bigEndian32(0));
        ASSERT_TRUE(fixture.waitForOutcome());
        EXPECT_TRUE(fixture.succeeded);
    }
}

// A reason can come at two points: after a type count of 0, or after a non-zero security result.
// Both carry a four-byte length and then the text. In the first row 45 bytes are sent as 23 and
// 22, so the first piece holds the count, the length and 18 of the 40 characters.
TEST(VncHandshakeHandler, FailureReasons)
{
    const std::string forty(40, 'r');
    const std::string longReason(10000, 'x');
    struct Case
    {
        const char* name;
        QByteArray afterVersion; // what the server sends once it has the client's version
        int pieceSize;
        bool answerChallenge;
        std::string expectedReason;
    };
    const Case cases[] = {
        {"count 0, reason in two pieces", QByteArray(1, '\0') + Rfb::bigEndian32(40) + forty.c_str(), 23, false, forty},
        {"count 0, empty reason", QByteArray(1, '\0') + Rfb::bigEndian32(0), 5, false, ""},
        {"wrong password", QByteArray("\x01\x02", 2), 1, true, "Authentication failure"},
        {"reason longer than kept", QByteArray(1, '\0') + Rfb::bigEndian32(10000) + longReason.c_str(), 4000, false,
            longReason.substr(0, 4096)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A password is set in every row, so the last check also covers refusals that come before
        // any challenge.
        HandshakeFixture fixture("wrong");
        fixture.server.send("RFB 003.008\n");
        fixture.server.receive(12);
        fixture.server.sendInPieces(c.afterVersion, c.pieceSize);
        if (c.answerChallenge) {
            fixture.server.receive(1);
            fixture.server.send(challenge);
            fixture.server.receive(16);
            // Result 1 means failure, and 22 is the length of the text that follows. Pieces of
            // three bytes split both four-byte numbers.
            fixture.server.sendInPieces(Rfb::bigEndian32(1) + Rfb::bigEndian32(22) + "Authentication failure", 3);
        }
        ASSERT_TRUE(fixture.waitForOutcome());
        EXPECT_FALSE(fixture.succeeded);
        EXPECT_EQ(fixture.failure, c.expectedReason);
        EXPECT_FALSE(fixture.handler.isHoldingPassword());
    }
}

TEST(VncHandshakeHandler, NewAttemptStartsAfreshAndOldStepsStayQuiet)
{
    ScriptedRfbServer first;
    QTcpSocket socket;
    VncHandshakeHandler handler(&socket);
    // Must come before the spy on failed(), which needs the argument's type to be registered.
    qRegisterMetaType<std::string>();
    QSignalSpy failures(&handler, &VncHandshakeHandler::failed);
    QSignalSpy successes(&handler, &VncHandshakeHandler::connected);

    handler.connectToServer({"127.0.0.1", first.getPort(), "pw"});
    first.send("RFB 003.008\n");
    first.receive(12);
    // Half-way through the security type list the attempt is given up.
    QSignalSpy arrived(&socket, &QTcpSocket::readyRead);
    first.send(QByteArray("\x03\x02", 2));
    // The handler (connected before the spy) has taken what came: the count and at most one of the three types.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() > 0 && socket.bytesAvailable() == 0; }, 5000));
    EXPECT_TRUE(handler.isHoldingPassword());
    // The handler is aborted before its socket. Giving up is not a failure: the spy, which watches
    // both attempts, must still count none at the end.
    handler.abort();
    EXPECT_FALSE(handler.isHoldingPassword());
    socket.abort();

    ScriptedRfbServer second;
    handler.connectToServer({"127.0.0.1", second.getPort(), {}});
    // A security step still waiting would misread this version text as a type list.
    second.send("RFB 003.008\n");
    EXPECT_EQ(second.receive(12), QByteArray("RFB 003.008\n"));
    second.send(QByteArray("\x01\x01", 2));
    EXPECT_EQ(second.receive(1), QByteArray("\x01"));
    second.send(Rfb::bigEndian32(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes.count() == 1; }, 5000));
    EXPECT_EQ(failures.count(), 0);
}
