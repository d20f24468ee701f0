#include "app/Overlays/RecordingTimeDisplay.h"

#include "app/Overlays/OverlayTexts.h"
#include "ui_RecordingTimeDisplay.h"

#include <QMovie>

namespace CorvaneNerith::TalvexLumora {

RecordingTimeDisplay::RecordingTimeDisplay(QWidget* parent)
    : AdditionalDisplayWidget(parent)
    , ui(std::make_unique<Ui_RecordingTimeDisplay>())
    , recordingAnimation(std::make_unique<QMovie>(QStringLiteral(":/gifs/recording.gif")))
{
    ui->setupUi(this);
    disableDragging();
    ui->recording->setMovie(recordingAnimation.get());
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
    elapsed.start();
    timer.start();
    recordingAnimation->start();
    setWidgetVisibility(true);
}

void RecordingTimeDisplay::resetAndHide()
{
    setWidgetVisibility(false);
    timer.stop();
    recordingAnimation->stop();
    elapsed.invalidate();
}

void RecordingTimeDisplay::updateRecordingTime()
{
    ui->recordingTime->setText(OverlayTexts::recordingTime(elapsed.isValid() ? elapsed.elapsed() : 0));
    if (growToFit() && parentWidget() != nullptr) {
        const QWidget* page = parentWidget();
        move(page->width() - width() - margin, page->height() - height() - margin);
    }
}

void RecordingTimeDisplay::mouseDoubleClickEvent(QMouseEvent*) { }

} // namespace CorvaneNerith::TalvexLumora
