#pragma once

#include "app/Application/Notices.h"
#include "talvex/TalvexTypes.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

namespace CorvaneNerith::TalvexLumora {

class MainController;

// Tells the operator that a connected sonar sends no images. Without it the last picture would stay up as if the
// sonar were still imaging: when no image has been shown for `limit` while a sonar is connected, a warning toast
// says so and stays until the next image takes it down.
//
// Silence for a known reason is not reported (and takes a notice shown down): a sonar that is lost (the window shows
// that), paused in its boot loader (until its next image), or overheated (until its temperature status changes).
// Images the library refuses as damaged are never shown, so a sonar that sends only such pings is reported too.
//
// GUI thread only.
class ImageArrivalWatch
{
public:
    static constexpr std::chrono::milliseconds defaultLimit {5000};

    explicit ImageArrivalWatch(std::chrono::milliseconds limit = defaultLimit);
    // Follows the controller's connectedToSonar, disconnectedFromSonar, sonarOffline, sonarReconnected,
    // newSsblPauseReason and newTemperatureStatus; the controller tells it every live image shown.
    explicit ImageArrivalWatch(MainController& controller, std::chrono::milliseconds limit = defaultLimit);
    ImageArrivalWatch(const ImageArrivalWatch&) = delete;
    ImageArrivalWatch& operator=(const ImageArrivalWatch&) = delete;

    void sonarConnected();
    void sonarDisconnected();
    void sonarLost();
    void sonarReconnected();
    void pauseReported(bool paused);
    void temperatureStatusChanged(Talvex::TemperatureStatus status);
    // A live image has been shown.
    void imageShown();

    // Whether the notice is up (until the next image, a known reason or the operator takes it down).
    bool isNoticeShown() const;
    static QString getNoticeText();

private:
    bool silenceIsUnexplained() const;
    // Counts the time without images from now, unless the silence has a known reason.
    void watch();
    void stopWatching();
    // The limit may have passed since the last image: then the notice.
    void checkSilence();

    const std::chrono::milliseconds limit;
    QTimer silence;
    // Since the last image shown, or since watching began.
    QElapsedTimer lastImage;
    Notices::RememberedToast notice;
    bool connected = false;
    bool lost = false;
    bool paused = false;
    bool overheated = false;
};

} // namespace CorvaneNerith::TalvexLumora
