#include "gui/Tools/FileDownloader.h"

#include <QHash>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using CorvaneNerith::GUI::Tools::FileDownloader;

namespace {

// A self-signed certificate for 127.0.0.1 that only these tests trust (valid 2000 to 2199).
const QByteArray certificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBTjCB9qADAgECAhQc4iJCatXfntlegrRYqnTQcRrAJDAKBggqhkjOPQQDAjAU
MRIwEAYDVQQDDAkxMjcuMC4wLjEwIBcNMDAwMTAxMDAwMDAwWhgPMjE5OTEyMzEw
MDAwMDBaMBQxEjAQBgNVBAMMCTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49
AwEHA0IABBMHJGCCms32FSrD7dckwroNwwPrs2D0iXIYVK4UXlekh+GAxAi81CTk
IQWjIMsQFSY4VbBeClDAcLbBLnu1i5SjJDAiMA8GA1UdEQQIMAaHBH8AAAEwDwYD
VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBEAiAd2bmBDolxNspuLoISaMJx
5cQmUngD4JaOP3q0jVjImgIgYQXRUa2suG+ggyRiLltmC3R5/WLxDxnDYlaEEbN9
uhs=
-----END CERTIFICATE-----
)";
const QByteArray privateKeyPem = R"(-----BEGIN EC PRIVATE KEY-----
MHcCAQEEIIpcXqhE5qa0eebLSps1i+QiMIZTnsnDFbnzmlMtY9FNoAoGCCqGSM49
AwEHoUQDQgAEEwckYIKazfYVKsPt1yTCug3DA+uzYPSJchhUrhReV6SH4YDECLzU
JOQhBaMgyxAVJjhVsF4KUMBwtsEue7WLlA==
-----END EC PRIVATE KEY-----
)";

// One-request-per-connection HTTP server on loopback, plain or TLS. Each path has a canned answer; a silent
// path accepts the request and never answers.
class LoopbackHttpServer : public QTcpServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray location;
        QByteArray body;
        bool silent = false;
    };

    explicit LoopbackHttpServer(bool tls)
        : tls(tls)
    {
        listen(QHostAddress::LocalHost);
    }

    QUrl url(const QByteArray& path) const
    {
        return QUrl(QString("%1://127.0.0.1:%2%3").arg(tls ? "https" : "http").arg(serverPort()).arg(path.data()));
    }

    void answer(const QByteArray& path, Answer answer) { answers.insert(path, answer); }
    int requestsFor(const QByteArray& path) const { return requestCounts.value(path); }
    QByteArray lastUserAgent;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = nullptr;
        if (tls) {
            auto* secure = new QSslSocket(this);
            secure->setSocketDescriptor(descriptor);
            secure->setLocalCertificate(QSslCertificate(certificatePem));
            secure->setPrivateKey(QSslKey(privateKeyPem, QSsl::Ec));
            secure->startServerEncryption();
            socket = secure;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& request = pending[socket];
        request += socket->readAll();
        const int end = request.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> lines = request.left(end).split('\n');
        const QByteArray path = lines.value(0).split(' ').value(1);
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("user-agent:")) {
                lastUserAgent = line.mid(11).trimmed();
            }
        }
        pending.remove(socket);
        ++requestCounts[path];
        const Answer a = answers.value(path, Answer {404, "Not Found", {}, "missing", false});
        if (a.silent) {
            return;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(a.status) + " " + a.reason + "\r\n";
        if (!a.location.isEmpty()) {
            response += "Location: " + a.location + "\r\n";
        }
        response += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n";
        response += a.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    bool tls;
    QHash<QByteArray, Answer> answers;
    QHash<QByteArray, int> requestCounts;
    QHash<QTcpSocket*, QByteArray> pending;
};

class FileDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Loopback requests go straight to the test's servers, whatever the environment's proxy settings.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(plain.isListening());
        downloader.setTransferTimeout(500);
    }

    // Runs one download to its end; true for downloaded(), false for error().
    bool fetch(const QUrl& url)
    {
        QSignalSpy done(&downloader, &FileDownloader::downloaded);
        QSignalSpy failed(&downloader, &FileDownloader::error);
        EXPECT_TRUE(downloader.download(url));
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.count() + failed.count() > 0; }, 15000));
        EXPECT_EQ(done.count() + failed.count(), 1);
        EXPECT_FALSE(downloader.isBusy());
        return done.count() == 1;
    }

    LoopbackHttpServer plain {false};
    FileDownloader downloader;
};

TEST_F(FileDownloaderTest, KeepsTheBodyOfA2xxAnswerAndSendsItsUserAgent)
{
    plain.answer("/data", {200, "OK", {}, "sonar settings", false});
    plain.answer("/empty", {204, "No Content", {}, {}, false});
    QSignalSpy progress(&downloader, &FileDownloader::progress);
    ASSERT_TRUE(fetch(plain.url("/data")));
    EXPECT_EQ(downloader.getDownloadedData(), QByteArray("sonar settings"));
    EXPECT_EQ(plain.lastUserAgent, QByteArray("CorvaneNerith/1.0"));
    ASSERT_GE(progress.count(), 1);
    EXPECT_EQ(progress.last().at(0).value<int64_t>(), 14);
    EXPECT_EQ(progress.last().at(1).value<int64_t>(), 14);

    ASSERT_TRUE(fetch(plain.url("/empty")));
    EXPECT_TRUE(downloader.getDownloadedData().isEmpty());
}

TEST_F(FileDownloaderTest, FollowsARedirectOnTheSameScheme)
{
    plain.answer("/moved", {302, "Found", "/data", {}, false});
    plain.answer("/data", {200, "OK", {}, "after redirect", false});
    ASSERT_TRUE(fetch(plain.url("/moved")));
    EXPECT_EQ(downloader.getDownloadedData(), QByteArray("after redirect"));
    EXPECT_EQ(plain.requestsFor("/data"), 1);
}

TEST_F(FileDownloaderTest, FollowsARedirectFromHttpToHttpsButNeverBack)
{
    ASSERT_TRUE(QSslSocket::supportsSsl());
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.setCaCertificates(trusting.caCertificates() << QSslCertificate(certificatePem));
    QSslConfiguration::setDefaultConfiguration(trusting);
    LoopbackHttpServer secure(true);
    ASSERT_TRUE(secure.isListening());

    secure.answer("/data", {200, "OK", {}, "secure bytes", false});
    plain.answer("/up", {302, "Found", secure.url("/data").toEncoded(), {}, false});
    ASSERT_TRUE(fetch(plain.url("/up")));
    EXPECT_EQ(downloader.getDownloadedData(), QByteArray("secure bytes"));

    plain.answer("/data", {200, "OK", {}, "plain bytes", false});
    secure.answer("/down", {302, "Found", plain.url("/data").toEncoded(), {}, false});
    EXPECT_FALSE(fetch(secure.url("/down")));
    EXPECT_EQ(secure.requestsFor("/down"), 1);
    EXPECT_EQ(plain.requestsFor("/data"), 0);
    EXPECT_EQ(downloader.getDownloadedData(), QByteArray("secure bytes"));
}

TEST_F(FileDownloaderTest, AFailureKeepsTheEarlierBytes)
{
    const struct
    {
        const char* name;
        LoopbackHttpServer::Answer answer;
    } failures[] = {
        {"server error", {500, "Internal Server Error", {}, "stack trace", false}},
        {"not found", {404, "Not Found", {}, "missing", false}},
        {"redirect without a target", {302, "Found", {}, "nowhere", false}},
        {"multiple choices", {300, "Multiple Choices", {}, "choose", false}},
        {"silent server", {200, "OK", {}, {}, true}},
    };
    plain.answer("/good", {200, "OK", {}, "good bytes", false});
    ASSERT_TRUE(fetch(plain.url("/good")));
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        plain.answer("/bad", f.answer);
        EXPECT_FALSE(fetch(plain.url("/bad")));
        EXPECT_EQ(downloader.getDownloadedData(), QByteArray("good bytes"));
    }
}

TEST_F(FileDownloaderTest, ABodyOverTheSizeLimitIsAbandoned)
{
    const QByteArray body(64 * 1024, 'x');
    plain.answer("/big", {200, "OK", {}, body, false});
    downloader.setMaximumSize(body.size() - 1);
    EXPECT_FALSE(fetch(plain.url("/big")));
    EXPECT_TRUE(downloader.getDownloadedData().isEmpty());

    downloader.setMaximumSize(body.size());
    ASSERT_TRUE(fetch(plain.url("/big")));
    EXPECT_EQ(downloader.getDownloadedData(), body);
}

TEST_F(FileDownloaderTest, OneDownloadAtATime)
{
    plain.answer("/slow", {200, "OK", {}, {}, true});
    plain.answer("/data", {200, "OK", {}, "next", false});
    QSignalSpy failed(&downloader, &FileDownloader::error);
    ASSERT_TRUE(downloader.download(plain.url("/slow")));
    EXPECT_TRUE(downloader.isBusy());
    EXPECT_FALSE(downloader.download(plain.url("/data")));

    // A handler of the end signal cannot start the next download yet.
    bool acceptedInHandler = true;
    QObject::connect(
        &downloader, &FileDownloader::error, [&] { acceptedInHandler = downloader.download(plain.url("/data")); });
    ASSERT_TRUE(failed.wait(15000));
    EXPECT_FALSE(acceptedInHandler);
    EXPECT_EQ(plain.requestsFor("/data"), 0);
    QObject::disconnect(&downloader, &FileDownloader::error, nullptr, nullptr);

    ASSERT_TRUE(fetch(plain.url("/data")));
    EXPECT_EQ(downloader.getDownloadedData(), QByteArray("next"));
}

TEST_F(FileDownloaderTest, RefusesUrlsThatAreNotHttp)
{
    const char* const urls[] = {"file:///etc/hostname", "qrc:/corvane-gui/theming/stylesheet.css",
        "data:text/plain,hello", "ftp://127.0.0.1/file", "not a url at all", ""};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(downloader.download(QUrl(url)));
        EXPECT_FALSE(downloader.isBusy());
    }
    EXPECT_TRUE(downloader.getDownloadedData().isEmpty());
}

} // namespace
