#pragma once

#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <array>
#include <memory>

class Ui_PlaybackSpeedControl;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// The speed pop-out of the playback toolbar: a slider of six positions over the playback speed factors. It keeps its
// position for the whole run of the program and asks for a speed only when the position changes. GUI thread only.
class PlaybackSpeedControl : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // By slider position.
    static constexpr std::array<float, 6> Speeds = {0.25F, 0.5F, 1.0F, 2.0F, 4.0F, 8.0F};

    PlaybackSpeedControl(GUI::Widgets::Buttons::PopOutWidgetButton* control, QWidget* parent = nullptr);
    ~PlaybackSpeedControl() override;

    // One position faster, slower; nothing at either end.
    void stepUpSpeed();
    void stepDownSpeed();

    // The speed the control shows.
    float getSpeed() const;

signals:
    void speedRequested(float speed);

private:
    void handleSpeedChanged(int position);

    std::unique_ptr<Ui_PlaybackSpeedControl> ui;
};

} // namespace CorvaneNerith::TalvexLumora
