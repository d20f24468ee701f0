#include "app/Overlays/RecordingTimeDisplay.h"

#include "app/Overlays/OverlayTexts.h"
#include "ui_RecordingTimeDisplay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <chrono>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

namespace {

std::int64_t monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

RecordingTimeDisplay::RecordingTimeDisplay(QWidget* parent)
    : RecordingTimeDisplay(monotonicMs, parent)
{
}

RecordingTimeDisplay::RecordingTimeDisplay(Clock clock, QWidget* parent)
    : AdditionalDisplayWidget(parent)
    , ui(std::make_unique<Ui_RecordingTimeDisplay>())
    , recordingAnimation(std::make_unique<QMovie>(QStringLiteral(":/gifs/recording.gif")))
    , clock(std::move(clock))
{
    ui->setupUi(this);
    disableDragging();
    ui->recording->setMovie(recordingAnimation.get());
    // The mark shows the movie's current frame whenever it paints; when a new frame is shown is decided here.
    QObject::disconnect(recordingAnimation.get(), &QMovie::updated, ui->recording, nullptr);
    connect(recordingAnimation.get(), &QMovie::frameChanged, this, [this] {
        frameDue = true;
        if (!frameWait.isActive()) {
            frameWait.start();
        }
    });
    frameWait.setSingleShot(true);
    frameWait.setInterval(frameWaitMs);
    connect(&frameWait, &QTimer::timeout, this, &RecordingTimeDisplay::showDueFrame);
    // The first picture gives the mark its size before the animation runs.
    recordingAnimation->jumpToFrame(0);
    // A precise timer never steps early, so each step lands on the next whole second.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(stepMs);
    connect(&timer, &QTimer::timeout, this, &RecordingTimeDisplay::updateRecordingTime);
    adjustSize();
    hide();
}

RecordingTimeDisplay::~RecordingTimeDisplay()
{
    ui->recording->setMovie(nullptr);
}

void RecordingTimeDisplay::startAndShow()
{
    // Not the last recording's time while the first step is pending.
    ui->recordingTime->setText(OverlayTexts::recordingTime(0));
    startedMs = clock();
    timer.start();
    if (watchedWindow != window()) {
        if (watchedWindow != nullptr) {
            watchedWindow->removeEventFilter(this);
        }
        watchedWindow = window();
        watchedWindow->installEventFilter(this);
    }
    recordingAnimation->start();
    setWidgetVisibility(true);
}

void RecordingTimeDisplay::resetAndHide()
{
    setWidgetVisibility(false);
    timer.stop();
    recordingAnimation->stop();
    startedMs.reset();
    if (watchedWindow != nullptr) {
        watchedWindow->removeEventFilter(this);
        watchedWindow = nullptr;
    }
    showDueFrame();
}

bool RecordingTimeDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // Marked before the window's pass begins, the mark is painted in that pass. Marking it may have asked for one more
    // pass, which would find nothing to paint and still compose the whole window: the pass about to run paints all
    // that is marked, so that request goes.
    if (frameDue && watched == watchedWindow && event->type() == QEvent::UpdateRequest) {
        showDueFrame();
        QCoreApplication::removePostedEvents(watchedWindow, QEvent::UpdateRequest);
    }
    return AdditionalDisplayWidget::eventFilter(watched, event);
}

void RecordingTimeDisplay::showDueFrame()
{
    frameWait.stop();
    if (frameDue) {
        frameDue = false;
        ui->recording->update();
    }
}

void RecordingTimeDisplay::updateRecordingTime()
{
    ui->recordingTime->setText(OverlayTexts::recordingTime(startedMs ? clock() - *startedMs : 0));
    if (growToFit() && parentWidget() != nullptr) {
        const QWidget* page = parentWidget();
        move(page->width() - width() - margin, page->height() - height() - margin);
    }
}

void RecordingTimeDisplay::mouseDoubleClickEvent(QMouseEvent*) { }

} // namespace CorvaneNerith::TalvexLumora
