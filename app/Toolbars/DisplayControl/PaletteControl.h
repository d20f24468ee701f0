#pragma once

#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <memory>

class QRadioButton;
class QSettings;
class Ui_PaletteControl;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// The palette pop-out of the display-control toolbar: the six fixed palettes as a strip picture with a radio button
// beside each band, and the two generated palettes (fire 6, aqua 7) each with a radio button and a modifier slider
// 0-255 that is read-only unless its palette is selected. Every choice goes through a click of a radio button, which
// requests the palette; the sliders request modifiers, which the fan display applies to the generated palette
// selected at that moment. The selection and both modifiers are kept in the settings group "PaletteControl".
// GUI thread only.
class PaletteControl : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // Opens to the right of the button.
    explicit PaletteControl(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent = nullptr);
    ~PaletteControl() override;

    PaletteControl(const PaletteControl&) = delete;
    PaletteControl& operator=(const PaletteControl&) = delete;

    // One step through the cycle 0, 1, ... 7, 0 from the palette last selected.
    void nextPalette();
    void previousPalette();

signals:
    void newPaletteRequested(int paletteIndex);
    void newPaletteModifierRequested(int modifier);

public slots:
    // Selects fire with its stored modifier, then aqua with its own, then the stored palette, so that the display
    // holds both modifiers. A stored palette outside 0-7 selects 0; stored modifiers are brought into 0-255; a value
    // of the wrong type reads as missing.
    void loadState();
    void saveState();
    // A band number 1-6 of the strip selects palette band - 1; other values do nothing.
    void selectStandardPalette(int palette);

private:
    void configureConnectionsFromUi();
    void handlePaletteSelected(int palette);
    QRadioButton* getRadioOf(int palette) const;

    std::unique_ptr<Ui_PaletteControl> ui;
    std::unique_ptr<QSettings> settings;
    int currentPalette = 0;
};

} // namespace CorvaneNerith::TalvexLumora
