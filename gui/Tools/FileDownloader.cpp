/*
 * Runs one GET at a time. download claims the busy flag and hands the request to the network
 * manager, checkSize aborts a reply that exceeds the limit, and fileDownloaded stores the body or
 * reports failure, then frees the flag. The results arrive through the event loop, so the
 * downloader's thread must run one.
 */
#include "gui/Tools/FileDownloader.h"

#include <QMetaType>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

namespace CorvaneNerith::GUI::Tools {

namespace {

const QByteArray userAgent = QByteArrayLiteral("CorvaneNerith/1.0");

bool isHttpScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

class FileDownloader::FileDownloaderPrivate
{
public:
    bool busy = false;
    QNetworkAccessManager manager;
    QByteArray data;
    int transferTimeoutMs = defaultTransferTimeoutMs;
    int64_t maximumSize = defaultMaximumSize;
    // The limit copied when a download starts, so that setMaximumSize cannot change the rule for
    // one in flight.
    int64_t activeMaximumSize = defaultMaximumSize;
    QNetworkReply* reply = nullptr;
};

FileDownloader::FileDownloader()
    : d(std::make_unique<FileDownloaderPrivate>())
{
    // Lets queued connections carry the int64_t arguments of progress.
    qRegisterMetaType<int64_t>("int64_t");
    connect(&d->manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);
}

FileDownloader::~FileDownloader() = default;

bool FileDownloader::download(const QUrl& url)
{
    // Other schemes would reach local files or resources rather than a server.
    if (d->busy || !url.isValid() || !isHttpScheme(url)) {
        return false;
    }
    d->busy = true;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(d->transferTimeoutMs);
    d->activeMaximumSize = d->maximumSize;
    QNetworkReply* reply = d->manager.get(request);
    d->reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &FileDownloader::checkSize);
    connect(reply, &QNetworkReply::downloadProgress, this, &FileDownloader::progress);
    return true;
}

const QByteArray& FileDownloader::getDownloadedData() const
{
    return d->data;
}

bool FileDownloader::isBusy() const
{
    return d->busy;
}

void FileDownloader::setTransferTimeout(int milliseconds)
{
    // A negative value becomes 0, which switches the time-out off rather than making it immediate.
    d->transferTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
}

int FileDownloader::getTransferTimeout() const
{
    return d->transferTimeoutMs;
}

void FileDownloader::setMaximumSize(int64_t bytes)
{
    d->maximumSize = bytes < 0 ? 0 : bytes;
}

int64_t FileDownloader::getMaximumSize() const
{
    return d->maximumSize;
}

// Qt gives a total of -1 when the server announces no length. That never exceeds a limit of at
// least 0, so then only the received count can end the download. With a limit of 1000, an
// announced total of 1001 aborts before the whole body arrives.
void FileDownloader::checkSize(int64_t bytesReceived, int64_t bytesTotal)
{
    // Aborting ends the reply with an error, which fileDownloaded reports; Qt keeps no more of the body.
    if ((bytesReceived > d->activeMaximumSize || bytesTotal > d->activeMaximumSize) && d->reply != nullptr) {
        d->reply->abort();
    }
}

void FileDownloader::fileDownloaded(QNetworkReply* reply)
{
    // Qt reports most HTTP errors itself; a status outside 2xx (a redirect left unfollowed, say) is one too.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status, as after a failed connection, gets 0 and so fails the 2xx
    // test.
    const int code = status.isValid() ? status.toInt() : 0;
    // Nothing has been read yet, so bytesAvailable is the size of the whole body; one exactly at
    // the limit passes.
    const bool withinLimit = reply->bytesAvailable() <= d->activeMaximumSize;
    if (reply->error() == QNetworkReply::NoError && code >= 200 && code < 300 && withinLimit) {
        // Replaced only on success: after a failure the bytes of the earlier download remain.
        d->data = reply->readAll();
        emit downloaded();
    } else {
        emit error();
    }
    // The reply's own completion is still being handled, so it is deleted later from the event
    // loop.
    reply->deleteLater();
    d->reply = nullptr;
    d->busy = false;
}

} // namespace CorvaneNerith::GUI::Tools
