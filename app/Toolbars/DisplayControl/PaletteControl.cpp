/*
 * Funnels palette choices from the radio buttons, the strip picture, the read-only sliders and the
 * next and previous steps into clicks of a radio button, whose handler sets the slider modes,
 * requests the palette and records it. Modifier changes take a separate path, straight from either
 * slider to one shared signal that does not say which slider moved. The receiver therefore has to
 * know the selected palette, which is why the order of steps in loadState matters.
 */
#include "app/Toolbars/DisplayControl/PaletteControl.h"

#include "app/Application/PopOutSpacing.h"
#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsGroup.h"
#include "app/Toolbars/DisplayControl/DisplayControlRules.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_PaletteControl.h"

#include <QSettings>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace Key = Settings::PaletteControl;

} // namespace

PaletteControl::PaletteControl(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent)
    : BasicPopOutWidget(button, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_PaletteControl>())
    , settings(Settings::openSettingsFile())
{
    ui->setupUi(this);
    adjustSize();
    setDragHandle(ui->frame);
    configureConnectionsFromUi();
}

PaletteControl::~PaletteControl() = default;

// The array order is the palette numbering, so 0-5 are the fixed palettes and 6 and 7 the
// generated ones. An index outside 0-7 gives null, which the callers here do not test for: they
// must pass a valid one.
QRadioButton* PaletteControl::getRadioOf(int palette) const
{
    QRadioButton* const radios[DisplayControlRules::paletteCount]
        = {ui->paletteOneRadio, ui->paletteTwoRadio, ui->paletteThreeRadio, ui->paletteFourRadio, ui->paletteFiveRadio,
            ui->paletteSixRadio, ui->dynamicOneRadio, ui->dynamicTwoRadio};
    return palette >= 0 && palette < DisplayControlRules::paletteCount ? radios[palette] : nullptr;
}

void PaletteControl::configureConnectionsFromUi()
{
    connect(ui->paletteImage, &StaticPaletteSelector::paletteClicked, this, &PaletteControl::selectStandardPalette);
    // A click on a read-only slider becomes a click on its radio button, and handlePaletteSelected
    // then makes that slider editable.
    connect(ui->dynamicOneSlider, &DynamicPaletteSlider::dynamicPaletteClicked, ui->dynamicOneRadio,
        &QAbstractButton::click);
    connect(ui->dynamicTwoSlider, &DynamicPaletteSlider::dynamicPaletteClicked, ui->dynamicTwoRadio,
        &QAbstractButton::click);
    for (int palette = 0; palette < DisplayControlRules::paletteCount; ++palette) {
        connect(
            getRadioOf(palette), &QAbstractButton::clicked, this, [this, palette] { handlePaletteSelected(palette); });
    }
    connect(ui->dynamicOneSlider, &QSlider::valueChanged, this, &PaletteControl::newPaletteModifierRequested);
    connect(ui->dynamicTwoSlider, &QSlider::valueChanged, this, &PaletteControl::newPaletteModifierRequested);
}

void PaletteControl::handlePaletteSelected(int palette)
{
    // At most one slider is editable afterwards: palette 6 frees the first, 7 the second, and 0-5
    // lock both.
    ui->dynamicOneSlider->setReadOnly(palette != DisplayControlRules::firePalette);
    ui->dynamicTwoSlider->setReadOnly(palette != DisplayControlRules::aquaPalette);
    Q_EMIT newPaletteRequested(palette);
    currentPalette = palette;
}

void PaletteControl::selectStandardPalette(int palette)
{
    // Band 3 clicks the radio button of palette 2. Band 7, which the strip reports for the rows
    // below its last whole band, is dropped here.
    if (palette >= 1 && palette <= DisplayControlRules::staticPaletteCount) {
        getRadioOf(palette - 1)->click();
    }
}

void PaletteControl::nextPalette()
{
    if (const auto next = DisplayControlRules::getNextPalette(currentPalette)) {
        // Uses click rather than setChecked, since only a click emits clicked and so reaches
        // handlePaletteSelected.
        getRadioOf(*next)->click();
    }
}

void PaletteControl::previousPalette()
{
    if (const auto previous = DisplayControlRules::getPreviousPalette(currentPalette)) {
        getRadioOf(*previous)->click();
    }
}

void PaletteControl::loadState()
{
    const Settings::SettingsGroup group(*settings, Key::group);
    // The display applies a modifier only to the generated palette selected, so each is selected while its slider is
    // set; the stored palette is selected last.
    ui->dynamicOneRadio->click();
    ui->dynamicOneSlider->setValue(group.read(Key::fireModifier));
    ui->dynamicTwoRadio->click();
    ui->dynamicTwoSlider->setValue(group.read(Key::aquaModifier));
    const int palette = group.read(Key::palette);
    currentPalette = palette;
    getRadioOf(palette)->click();
}

void PaletteControl::saveState()
{
    Settings::SettingsGroup group(*settings, Key::group);
    group.write(Key::palette, currentPalette);
    // Both modifiers are written whichever palette is selected, as a read-only slider keeps its
    // value.
    group.write(Key::fireModifier, ui->dynamicOneSlider->value());
    group.write(Key::aquaModifier, ui->dynamicTwoSlider->value());
}

} // namespace CorvaneNerith::TalvexLumora
