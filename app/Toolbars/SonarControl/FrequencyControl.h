#pragma once

#include "gui/Widgets/Containers/BasicPopOutWidget.h"
#include "talvex/TalvexTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

class Ui_FrequencyControl;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// The frequency pop-out: the connected model's two frequencies and an automatic choice, as three exclusive buttons.
// It only announces the operator's choice; the sonar control toolbar turns it into range limits and requests. GUI
// thread only.
class FrequencyControl : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // Opens to the right of the button.
    explicit FrequencyControl(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent = nullptr);
    ~FrequencyControl() override;

    FrequencyControl(const FrequencyControl&) = delete;
    FrequencyControl& operator=(const FrequencyControl&) = delete;

    // Shows the sonar's frequency without announcing it: primary for Primary, secondary for any other value.
    void setFrequency(Talvex::Frequency frequency);
    // Clicks the primary button unless it is checked, else the secondary one, as the operator would.
    void toggleFrequency();
    void setPrimaryFrequency(std::uint16_t kHz);
    void setSecondaryFrequency(std::uint16_t kHz);

    // "375 kHz" up to 999 kHz, else megahertz with up to six significant digits: "1 MHz", "1.2 MHz".
    static QString getLabelText(std::uint16_t kHz);

signals:
    // The operator clicked a frequency, also the one already chosen.
    void newFrequencyRequested(Talvex::Frequency frequency);
    void autoFrequencyRequested();

private:
    std::unique_ptr<Ui_FrequencyControl> ui;
};

} // namespace CorvaneNerith::TalvexLumora
