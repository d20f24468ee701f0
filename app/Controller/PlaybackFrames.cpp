#include "app/Controller/PlaybackFrames.h"

#include "app/Application/Notices.h"
#include "app/Controller/MainController.h"
#include "app/SonarLog/SonarEntries.h"

#include <QMetaObject>
#include <exception>

namespace CorvaneNerith::TalvexLumora {

PlaybackFrames::PlaybackFrames(MainController& controller)
    : controller(controller)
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
        SonarEntries::SonarReading reading;
        try {
            reading = SonarEntries::readEntry(entry);
        } catch (const std::exception& failure) {
            reportDamage(failure.what());
        }
        if (capabilities) {
            SonarEntries::dropUnmeasured(reading, *capabilities);
        }
        // A ping that carries no attitude (version 1, a file converted from the older format) has none to show: the
        // attitude of a frame or a sonar before is not this frame's.
        if (reading.image && !reading.attitude) {
            reading.attitude = SonarEntries::notMeasuredAttitude();
        }
        if (reading.image) {
            Q_EMIT controller.newImage(*reading.image);
        }
        if (reading.attitude) {
            Q_EMIT controller.newAttitude(*reading.attitude);
        }
        if (reading.conditions) {
            Q_EMIT controller.newEnvironmentalConditions(*reading.conditions);
        }
        Q_EMIT controller.framePlayed(frame, entry.entryId);
        Q_EMIT controller.currentLogTime(entry.timestamp);
    } catch (...) {
        reportDamage("The frame could not be shown.");
    }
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

} // namespace CorvaneNerith::TalvexLumora
