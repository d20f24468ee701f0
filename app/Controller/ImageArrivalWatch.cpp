/*
 * Watches for a gap in the images with one single-shot timer and a clock started at the last
 * image. Sonar events set four flags, which together decide whether silence is unexplained; only
 * then does the timer run. When it fires, it either waits out the rest of the limit or shows the
 * notice. An image or a known reason takes the notice down again.
 */
#include "app/Controller/ImageArrivalWatch.h"

#include "app/Controller/MainController.h"

#include <utility>

namespace CorvaneNerith::TalvexLumora {

ImageArrivalWatch::ImageArrivalWatch(std::chrono::milliseconds limit)
    : limit(limit)
{
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, &silence, [this] { checkSilence(); });
}

ImageArrivalWatch::ImageArrivalWatch(MainController& controller, std::chrono::milliseconds limit)
    : ImageArrivalWatch(limit)
{
    // The timer as context: the connections end with this object. The sonar's events come queued from its threads.
    QObject::connect(&controller, &MainController::connectedToSonar, &silence, [this] { sonarConnected(); });
    QObject::connect(&controller, &MainController::disconnectedFromSonar, &silence, [this] { sonarDisconnected(); });
    QObject::connect(&controller, &MainController::sonarOffline, &silence, [this] { sonarLost(); });
    QObject::connect(&controller, &MainController::sonarReconnected, &silence, [this] { sonarReconnected(); });
    QObject::connect(&controller, &MainController::newSsblPauseReason, &silence,
        [this](bool isPaused, Talvex::SsblPauseReason) { pauseReported(isPaused); });
    QObject::connect(&controller, &MainController::newTemperatureStatus, &silence,
        [this](Talvex::TemperatureStatus status) { temperatureStatusChanged(status); });
}

void ImageArrivalWatch::sonarConnected()
{
    connected = true;
    // Flags left from an earlier connection would otherwise keep the new sonar from being watched.
    lost = paused = overheated = false;
    watch();
}

void ImageArrivalWatch::sonarDisconnected()
{
    connected = false;
    stopWatching();
}

void ImageArrivalWatch::sonarLost()
{
    lost = true;
    stopWatching();
}

void ImageArrivalWatch::sonarReconnected()
{
    lost = false;
    watch();
}

void ImageArrivalWatch::pauseReported(bool isPaused)
{
    // Leaving the pause is not announced: the next image ends it.
    if (isPaused) {
        paused = true;
        stopWatching();
    }
}

void ImageArrivalWatch::temperatureStatusChanged(Talvex::TemperatureStatus status)
{
    // Only the step out of overheating starts a new watch. Any other change that is not to
    // overheated leaves the running time alone, so repeated status reports cannot put the notice
    // off.
    const bool wasOverheated = std::exchange(overheated, status == Talvex::TemperatureStatus::Overheated);
    if (overheated) {
        stopWatching();
    } else if (wasOverheated) {
        watch();
    }
}

void ImageArrivalWatch::imageShown()
{
    paused = false;
    notice.dismiss();
    // At up to 40 images a second the timer is not restarted for each: its time-out looks at the last image.
    lastImage.start();
    // The timer is idle after the notice was shown or after a known reason stopped it, so this
    // image has to start the watch again.
    if (!silence.isActive()) {
        watch();
    }
}

bool ImageArrivalWatch::isNoticeShown() const
{
    return notice.isShown();
}

QString ImageArrivalWatch::getNoticeText()
{
    return QStringLiteral("No images are arriving from the sonar.");
}

bool ImageArrivalWatch::silenceIsUnexplained() const
{
    return connected && !lost && !paused && !overheated;
}

void ImageArrivalWatch::watch()
{
    if (silenceIsUnexplained()) {
        lastImage.start();
        silence.start(limit);
    } else {
        silence.stop();
    }
}

void ImageArrivalWatch::stopWatching()
{
    silence.stop();
    notice.dismiss();
}

void ImageArrivalWatch::checkSilence()
{
    if (!silenceIsUnexplained()) {
        return;
    }
    const auto quiet = std::chrono::milliseconds(lastImage.elapsed());
    // With a limit of 5000 ms and the last image 3000 ms after the timer started, the time-out
    // finds 2000 ms of quiet and waits 3000 ms more, so the notice comes 5000 ms after that image.
    if (quiet < limit) {
        silence.start(limit - quiet);
        return;
    }
    // The timer stays stopped from here, so one silence raises the notice once.
    notice.show(Notices::Toast::Warning, getNoticeText());
}

} // namespace CorvaneNerith::TalvexLumora
