/*
 * Turns slider movement into frame requests and played frames back into slider movement, without
 * letting the second cause the first. A log arrives as an entry count, which sets the slider's
 * range, and then a play time, which is spread over that range for the time label. Bookmark frames
 * go to the slider, which draws its own lines, while the hovered and selected frames are also kept
 * here for the ticks painted around the slider.
 */
#include "app/Toolbars/Playback/ScrubControl.h"

#include "app/Application/PopOutSpacing.h"
#include "app/Toolbars/Playback/PlaybackTimeline.h"
#include "app/Toolbars/Playback/ScrubSlider.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_ScrubControl.h"

#include <QFile>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Bases::ScalableWidget;

namespace {

constexpr int hoverPenWidth = 4;
constexpr int selectionPenWidth = 2;

} // namespace

ScrubControl::ScrubControl(GUI::Widgets::Buttons::PopOutWidgetButton* control, QWidget* parent)
    : BasicPopOutWidget(control, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_ScrubControl>())
{
    registerControllerMetaTypes();
    ui->setupUi(this);
    setDragHandle(ui->handle);
    ScrubSlider* slider = ui->scrubSlider;
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setMinimum(0);
    ui->loopButton->loadImage(QFile(QStringLiteral(":/corvane-icons/Playback/Loop.svg")));
    ui->loopButton->setToolTip(tr("Loop playback"));
    ui->loopButton->setScalingMode(ScalableWidget::NoScaling);

    // Fires for moves made in code as well as by the operator, so code that must not request a
    // frame blocks the slider's signals first.
    connect(slider, &QSlider::valueChanged, this, &ScrubControl::entryRequested);
    connect(slider, &QSlider::sliderPressed, this, [this] {
        scrubbing = true;
        Q_EMIT scrubbingStarted();
    });
    connect(slider, &QSlider::sliderReleased, this, [this] {
        scrubbing = false;
        Q_EMIT scrubbingStopped();
    });
    connect(ui->loopButton, &QAbstractButton::toggled, this, &ScrubControl::setLoopPlayback);
}

// Defined here because the unique_ptr needs the complete Ui_ScrubControl to delete it, and the
// header only declares that class.
ScrubControl::~ScrubControl() = default;

void ScrubControl::setPlaybackRunning(bool running)
{
    playbackRunning = running;
}

void ScrubControl::reset()
{
    newBookmarkList({});
    onBookmarkHovered(-1);
    onBookmarkSelected(-1);
}

void ScrubControl::logEntriesCounted(int entryCount)
{
    ScrubSlider* slider = ui->scrubSlider;
    if (entryCount <= 0) {
        // No frame to show: the slider rests at 0 and asks for none.
        const QSignalBlocker blocker(slider);
        slider->setMaximum(0);
        slider->setValue(0);
        setCurrentTime(0);
        return;
    }
    // Both steps ask for the first frame when they move the slider (a shorter log clamps it).
    slider->setMaximum(entryCount - 1);
    slider->setValue(0);
}

void ScrubControl::logPlayTimeReceived(int playTime)
{
    // Needs logEntriesCounted() to have run for this log: the time per frame is worked out from
    // the slider's maximum.
    msPerFrame = PlaybackTimeline::computeMsPerFrame(playTime, ui->scrubSlider->maximum());
    setCurrentTime(ui->scrubSlider->value());
}

void ScrubControl::framePlayed(int frame)
{
    ScrubSlider* slider = ui->scrubSlider;
    // A frame that is not one of this log's (late news of the log before) moves nothing.
    if (frame < 0 || frame > slider->maximum()) {
        return;
    }
    if (slider->value() != frame) {
        // Unblocked, the move would emit entryRequested for a frame that has just been played.
        const QSignalBlocker blocker(slider);
        slider->setValue(frame);
    }
    setCurrentTime(frame);
    if (playbackRunning && frame == slider->maximum() && !ui->loopButton->isChecked()) {
        // With 11 entries the maximum is 10, so frame 10 ends a running, unlooped playback. The
        // stop goes out before the unblocked move to 0, which then requests the first frame.
        Q_EMIT stopPlayback();
        slider->setValue(0);
    }
}

void ScrubControl::setCurrentTime(int frame)
{
    ui->timeLabel->setText(PlaybackTimeline::formatPlayTime(frame, msPerFrame));
}

void ScrubControl::toggleLoopPlayback()
{
    // Going through the button keeps its checked state and the emitted setLoopPlayback in step.
    ui->loopButton->click();
}

void ScrubControl::newBookmarkList(const std::vector<Logging::Playback::PlayerBookmark>& bookmarks)
{
    ui->scrubSlider->newBookmarkList(bookmarks);
}

void ScrubControl::onBookmarkHovered(int32_t frame)
{
    ui->scrubSlider->setHoveredBookmark(frame);
    hoveredBookmarkFrame = frame;
    update();
}

void ScrubControl::onBookmarkSelected(int32_t frame)
{
    ui->scrubSlider->setSelectedBookmark(frame);
    selectedBookmarkFrame = frame;
    update();
}

void ScrubControl::paintEvent(QPaintEvent* event)
{
    BasicPopOutWidget::paintEvent(event);
    if (hoveredBookmarkFrame == -1 && selectedBookmarkFrame == -1) {
        return;
    }
    const ScrubSlider* slider = ui->scrubSlider;
    // For a slider at y 10 and 20 high, top is 10 and bottom 29: the ticks run between rows 7 and
    // 9 and between 31 and 33, and the selection's bars lie at 5 and 35. They stay outside the
    // slider, which as a child widget is painted over this one.
    const int top = slider->y();
    const int bottom = slider->y() + slider->height() - 1;
    QPainter painter(this);
    const QColor colour = ScrubSlider::getMarkColour();
    // Ticks just above and below the slider at the frame.
    const auto drawTicks = [&](int x) {
        painter.drawLine(x, top - 1, x, top - 3);
        painter.drawLine(x, bottom + 2, x, bottom + 4);
    };
    if (const auto offset = PlaybackTimeline::markOffset(hoveredBookmarkFrame, slider->maximum(), slider->width())) {
        painter.setPen(QPen(colour, hoverPenWidth));
        // The offset counts from the slider's left edge, while this painter works in the pop-out's
        // coordinates.
        drawTicks(slider->x() + *offset);
    }
    if (const auto offset = PlaybackTimeline::markOffset(selectedBookmarkFrame, slider->maximum(), slider->width())) {
        const int x = slider->x() + *offset;
        painter.setPen(QPen(colour, selectionPenWidth));
        drawTicks(x);
        painter.drawLine(x - 3, top - 5, x + 3, top - 5);
        painter.drawLine(x - 3, bottom + 6, x + 3, bottom + 6);
    }
}

} // namespace CorvaneNerith::TalvexLumora
