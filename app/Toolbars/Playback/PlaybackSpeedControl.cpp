/*
 * Turns slider positions into speed factors. The step methods only move the slider, so a step and
 * a drag reach the same handler, which updates the label and emits the request.
 */
#include "app/Toolbars/Playback/PlaybackSpeedControl.h"

#include "app/Application/PopOutSpacing.h"
#include "app/Toolbars/Playback/PlaybackTimeline.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_PlaybackSpeedControl.h"

#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

PlaybackSpeedControl::PlaybackSpeedControl(GUI::Widgets::Buttons::PopOutWidgetButton* control, QWidget* parent)
    : BasicPopOutWidget(control, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_PlaybackSpeedControl>())
{
    ui->setupUi(this);
    setDragHandle(ui->handle);
    connect(ui->speedSlider, &QSlider::valueChanged, this, &PlaybackSpeedControl::handleSpeedChanged);
}

PlaybackSpeedControl::~PlaybackSpeedControl() = default;

void PlaybackSpeedControl::stepUpSpeed()
{
    // QSlider bounds the value to its range, so a step at either end leaves it unchanged and no
    // signal follows.
    ui->speedSlider->setValue(ui->speedSlider->value() + ui->speedSlider->singleStep());
}

void PlaybackSpeedControl::stepDownSpeed()
{
    ui->speedSlider->setValue(ui->speedSlider->value() - ui->speedSlider->singleStep());
}

float PlaybackSpeedControl::getSpeed() const
{
    // The slider's range is set outside this code; the clamp keeps the index inside Speeds, so a
    // position of 7 would read as 5.
    const int position = std::clamp(ui->speedSlider->value(), 0, static_cast<int>(Speeds.size()) - 1);
    return Speeds[static_cast<std::size_t>(position)];
}

void PlaybackSpeedControl::handleSpeedChanged(int)
{
    const float speed = getSpeed();
    ui->speedLabel->setText(PlaybackTimeline::formatSpeed(speed));
    Q_EMIT speedRequested(speed);
}

} // namespace CorvaneNerith::TalvexLumora
