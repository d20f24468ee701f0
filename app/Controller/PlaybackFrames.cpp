#include "app/Controller/PlaybackFrames.h"

#include "app/Application/Notices.h"
#include "app/Controller/MainController.h"

#include <QMetaObject>
#include <QThread>
#include <exception>
#include <iterator>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

PlaybackFrames::PlaybackFrames(MainController& controller)
    : controller(controller)
    , handOver(
          controller, [this](PlayedFrame&& played) { announce(std::move(played)); },
          [](PlayedFrame& newer, PlayedFrame&& replaced) {
              std::vector<FrameMark> overtaken = std::move(replaced.overtaken);
              overtaken.push_back(replaced.mark);
              if (overtaken.size() > maxOvertakenFrames) {
                  overtaken.erase(overtaken.begin(),
                      overtaken.begin() + static_cast<std::ptrdiff_t>(overtaken.size() - maxOvertakenFrames));
              }
              newer.overtaken = std::move(overtaken);
          })
{
}

void PlaybackFrames::setSonarCapabilities(const Talvex::SonarCapabilities& sonarCapabilities)
{
    capabilities = sonarCapabilities;
}

void PlaybackFrames::handleFrame(std::int32_t frame, Logging::DataEntry entry) noexcept
{
    shownFrame = frame;
    // An exception would end the player's run (or leave a seek into the event loop): the frame is skipped instead.
    try {
        PlayedFrame played;
        played.mark = FrameMark {frame, entry.entryId};
        played.timestamp = entry.timestamp;
        try {
            played.reading = SonarEntries::readEntry(entry);
        } catch (const std::exception& failure) {
            reportDamage(failure.what());
        }
        if (capabilities) {
            SonarEntries::dropUnmeasured(played.reading, *capabilities);
        }
        // A ping that carries no attitude (version 1, a file converted from the older format) has none to show: the
        // attitude of a frame or a sonar before is not this frame's.
        if (played.reading.image && !played.reading.attitude) {
            played.reading.attitude = SonarEntries::notMeasuredAttitude();
        }
        handOver.put(std::move(played));
        // A seek: the operator sees the frame before the seek returns.
        if (QThread::currentThread() == controller.thread()) {
            handOver.deliverWaiting();
        }
    } catch (...) {
        reportDamage("The frame could not be shown.");
    }
}

void PlaybackFrames::announce(PlayedFrame&& played)
{
    for (const FrameMark& overtaken : played.overtaken) {
        Q_EMIT controller.framePlayed(overtaken.frame, overtaken.entryId);
    }
    SonarEntries::SonarReading& reading = played.reading;
    if (reading.image) {
        Q_EMIT controller.newImage(*reading.image);
    }
    if (reading.attitude) {
        Q_EMIT controller.newAttitude(*reading.attitude);
    }
    if (reading.conditions) {
        Q_EMIT controller.newEnvironmentalConditions(*reading.conditions);
    }
    Q_EMIT controller.framePlayed(played.mark.frame, played.mark.entryId);
    Q_EMIT controller.currentLogTime(played.timestamp);
}

void PlaybackFrames::reportDamage(const char* reason) noexcept
{
    if (damageReported.exchange(true)) {
        return;
    }
    try {
        const QString text
            = QStringLiteral("This log file has damaged frames, which are skipped. ") + QString::fromUtf8(reason);
        // The controller as context: a report still queued when the controller goes is dropped with it.
        QMetaObject::invokeMethod(
            &controller, [text] { Notices::showToast(Notices::Toast::Warning, text, Notices::untilClosed); },
            Qt::QueuedConnection);
    } catch (...) {
        // Out of memory for the text: the frame is skipped all the same.
    }
}

std::int32_t PlaybackFrames::getShownFrame() const
{
    return shownFrame;
}

bool PlaybackFrames::isFrameWaiting() const
{
    return handOver.isWaiting();
}

} // namespace CorvaneNerith::TalvexLumora
