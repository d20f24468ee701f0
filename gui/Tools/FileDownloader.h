#pragma once

#include "gui/GuiExport.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <cstdint>
#include <memory>

class QNetworkReply;

namespace CorvaneNerith::GUI::Tools {

// Fetches one HTTP or HTTPS URL at a time into memory. Redirects are followed only when they keep the
// security of the request (never from https to http), only a final 2xx status counts as a download, and a
// server that stays silent for the transfer time-out ends the download with error(). Nothing is written to
// disk: the caller decides what to do with the bytes, and a body larger than the size limit (announced or
// received) is abandoned with error() so that a server can never make the program hold unbounded data.
class CN_GUI_EXPORT FileDownloader : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTransferTimeoutMs = 30000;
    static constexpr int64_t defaultMaximumSize = 256 * 1024 * 1024;

    FileDownloader();
    ~FileDownloader() override;
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    // False, sending nothing, while a download is in flight or for a URL that is not http or https.
    bool download(const QUrl& url);

    // The bytes of the last successful download; valid as long as the downloader.
    const QByteArray& getDownloadedData() const;

    bool isBusy() const;

    // The longest time without any data from the server before a download is given up; 0 waits for ever.
    // Applies to downloads started afterwards.
    void setTransferTimeout(int milliseconds);
    int getTransferTimeout() const;

    // The largest body accepted, in bytes (at least 0); applies to downloads started afterwards.
    void setMaximumSize(int64_t bytes);
    int64_t getMaximumSize() const;

signals:
    void progress(int64_t bytesReceived, int64_t bytesTotal);
    void downloaded();
    void error();

private slots:
    void fileDownloaded(QNetworkReply* reply);
    void checkSize(int64_t bytesReceived, int64_t bytesTotal);

private:
    class FileDownloaderPrivate;
    std::unique_ptr<FileDownloaderPrivate> d;
};

} // namespace CorvaneNerith::GUI::Tools
