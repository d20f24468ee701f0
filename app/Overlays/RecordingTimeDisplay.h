#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"

#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMovie;
class Ui_RecordingTimeDisplay;

namespace CorvaneNerith::TalvexLumora {

// The recording-time overlay of the main window: a blinking recording mark and the time since the recording
// started ("hh:mm:ss", from 00:00:00 again after 24 hours). It cannot be dragged and ignores double clicks; the
// window places it. The time is read from a monotonic clock at each one-second step, so a step that comes late (a
// busy interface) still shows the true elapsed time. GUI thread only.
//
// Each repaint pass of a window that holds OpenGL widgets composes the whole window anew. While live images arrive,
// the window repaints for every ping anyway, so a new frame of the mark waits for the next pass (at most
// frameWaitMs) instead of costing a pass of its own.
class RecordingTimeDisplay : public AdditionalDisplayWidget
{
    Q_OBJECT

public:
    static constexpr int stepMs = 1000;
    // Distance kept from the parent's edges.
    static constexpr int margin = 8;
    // The longest a new frame of the mark waits for the window's next repaint pass.
    static constexpr int frameWaitMs = 70;

    // Milliseconds on a clock that never goes back.
    using Clock = std::function<std::int64_t()>;

    // By the system's monotonic clock.
    explicit RecordingTimeDisplay(QWidget* parent = nullptr);
    explicit RecordingTimeDisplay(Clock clock, QWidget* parent = nullptr);
    ~RecordingTimeDisplay() override;

    // Starts counting from 00:00:00 and fades the display in.
    void startAndShow();
    // Fades the display out and stops counting.
    void resetAndHide();
    // Shows the time elapsed since startAndShow; when the text needs more room, grows and moves back into the
    // parent's bottom-right corner.
    void updateRecordingTime();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDueFrame();

    std::unique_ptr<Ui_RecordingTimeDisplay> ui;
    std::unique_ptr<QMovie> recordingAnimation;
    Clock clock;
    QTimer timer;
    // When the recording started, on the clock; empty while hidden.
    std::optional<std::int64_t> startedMs;
    // A frame of the mark waits to be shown; the timer shows it if no pass comes first.
    bool frameDue = false;
    QTimer frameWait;
    // The window whose repaint passes are watched while recording.
    QPointer<QWidget> watchedWindow;
};

} // namespace CorvaneNerith::TalvexLumora
