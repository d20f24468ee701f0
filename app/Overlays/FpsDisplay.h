#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"

#include <memory>

class Ui_FpsDisplay;

namespace CorvaneNerith::TalvexLumora {

// The frame-rate overlay: images drawn per second and, in brackets, the megabits per second the sonar sends
// ("25 FPS (12.35Mb/s)"). GUI thread only.
class FpsDisplay : public AdditionalDisplayWidget
{
    Q_OBJECT

public:
    FpsDisplay();
    ~FpsDisplay() override;

public slots:
    void updateFrameRate(int frameRate);
    // Grows the display when the text needs more room.
    void updateDataRate(float megabitsPerSecond);
    // No data rate: a sonar or a log file begins, and only a connected sonar has one.
    void clearDataRate();
    // No rates at all, as before any data came: the sonar is gone (lost), and what was counted is no longer true.
    void clearRates();

private:
    std::unique_ptr<Ui_FpsDisplay> ui;
};

} // namespace CorvaneNerith::TalvexLumora
