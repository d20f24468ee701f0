/*
 * Passes the operator's choices of range, gain, frequency and options on as requests, and shows
 * what the connected sonar reports. The panels may not exist yet when a call or shortcut arrives,
 * so code that needs them calls buildPanels() first. newSonarSpec() belongs before
 * setOperatingParameters(), because the range limits are worked out from the stored spec and the
 * reported frequency. In automatic mode, held in autoFrequency, a range change also requests the
 * frequency that suits it; picking a frequency by hand ends that mode.
 */
#include "app/Toolbars/SonarControl/SonarControlToolbar.h"

#include "app/Application/LumoraApplication.h"
#include "app/Settings/KeyboardShortcuts.h"
#include "app/Settings/SettingKeys.h"
#include "app/Toolbars/SonarControl/FrequencyControl.h"
#include "app/Toolbars/SonarControl/RangeControlStrategy.h"
#include "app/Toolbars/SonarControl/RangeRules.h"
#include "app/Toolbars/SonarControl/SonarSettingsControls.h"
#include "app/Toolbars/ToolbarBase/BasicSliderPopOut.h"
#include "core/Units/AbstractUnit.h"
#include "talvex/ParameterRules.h"
#include "ui_SonarControlToolbar.h"

#include <QFile>
#include <QSettings>
#include <QSignalBlocker>
#include <cmath>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace Key = Settings::SonarControlToolbar;
namespace Rules = Talvex::ParameterRules;

// Metres per slider position. RangeRules converts with ten positions a metre, so the two must
// change together.
constexpr float tenthOfAMetre = 0.1f;

} // namespace

SonarControlToolbar::SonarControlToolbar(QWidget* parent)
    : ToolbarBase(parent)
    , ui(std::make_unique<Ui_SonarControlToolbar>())
    , application(LumoraApplication::instance())
{
    ui->setupUi(this);
    squareButtons = {ui->rangeButton, ui->gainButton, ui->frequencyButton, ui->sonarSettingsButton};
    setUpButtons();
    // Connected while the form is built, before the shortcut editor exists, so that the shortcuts are there when the
    // editor's start-up save makes the toolbars read their keys.
    connect(application, &LumoraApplication::uiConstructed, this, &SonarControlToolbar::finishSetUp);
    connect(application, &LumoraApplication::distanceUnitChanged, this, &SonarControlToolbar::showInDistanceUnit);
    // The options panel may not exist when the configuration arrives, so the signal goes through a
    // lambda that builds it instead of straight to the panel.
    connect(this, &SonarControlToolbar::newNetworkConfig, this,
        [this](bool dhcpEnabled, const std::string& ipAddress, const std::string& subnetMask) {
            buildPanels();
            sonarSettingsControls->newNetworkConfig(dhcpEnabled, ipAddress, subnetMask);
        });
}

SonarControlToolbar::~SonarControlToolbar() = default;

void SonarControlToolbar::setUpButtons()
{
    ui->rangeButton->loadImage(QFile(QStringLiteral(":/corvane-icons/Device-Parameters/Range.svg")));
    ui->rangeButton->setToolTip(QStringLiteral("Control Sonar Range"));
    ui->gainButton->loadImage(QFile(QStringLiteral(":/corvane-icons/Device-Parameters/Gain.svg")));
    ui->gainButton->setToolTip(QStringLiteral("Control Sonar Gain"));
    ui->frequencyButton->loadImage(QFile(QStringLiteral(":/corvane-icons/Device-Parameters/Frequency.svg")));
    ui->frequencyButton->setToolTip(QStringLiteral("Control Sonar Frequency"));
    ui->sonarSettingsButton->loadImage(QFile(QStringLiteral(":/corvane-icons/General/ConfigSpanner.svg")));
    ui->sonarSettingsButton->setToolTip(QStringLiteral("Sonar Options"));
}

void SonarControlToolbar::createPanels()
{
    QWidget* parent = panelParent();
    // Positions are tenths of a metre, so 1 to 30 is 0.1 m to 3 m. These limits hold until
    // setRangeLimits() brings in the model's.
    rangeControl.reset(
        new BasicSliderPopOut(ui->rangeButton, "Range: ", 1, 30, 1, 5, "m", tenthOfAMetre, true, parent));
    ui->rangeButton->setPopOutWidget(rangeControl);
    rangeControl->setStepAction(RangeControlStrategy());
    gainControl.reset(new BasicSliderPopOut(ui->gainButton, "Gain: ", static_cast<int>(Rules::minimumGain),
        static_cast<int>(Rules::maximumGain), 5, 10, "%", 1.0f, true, parent));
    ui->gainButton->setPopOutWidget(gainControl);
    frequencyControl.reset(new FrequencyControl(ui->frequencyButton, parent));
    ui->frequencyButton->setPopOutWidget(frequencyControl);
    sonarSettingsControls.reset(new SonarSettingsControls(ui->sonarSettingsButton, parent));
    ui->sonarSettingsButton->setPopOutWidget(sonarSettingsControls);

    addPopOut(rangeControl);
    addPopOut(gainControl);
    addPopOut(frequencyControl);
    addPopOut(sonarSettingsControls);
    connectPanels();
    // A unit change that came before the panels existed was passed over by showInDistanceUnit(),
    // so the current unit is fetched now.
    showInDistanceUnit();
}

void SonarControlToolbar::connectPanels()
{
    // rangeChanged() drops the signal's value and reads the slider position instead, while the
    // gain's value goes out as it is.
    connect(
        rangeControl, qOverload<double>(&BasicSliderPopOut::valueChanged), this, &SonarControlToolbar::rangeChanged);
    connect(
        gainControl, qOverload<double>(&BasicSliderPopOut::valueChanged), this, &SonarControlToolbar::newGainRequested);
    connect(frequencyControl, &FrequencyControl::newFrequencyRequested, this, &SonarControlToolbar::frequencyPicked);
    connect(frequencyControl, &FrequencyControl::autoFrequencyRequested, this,
        &SonarControlToolbar::automaticFrequencyRequested);

    SonarSettingsControls* options = sonarSettingsControls;
    connect(options, &SonarSettingsControls::newGammaRequested, this, &SonarControlToolbar::newGammaRequested);
    connect(options, &SonarSettingsControls::newGainAssistSettingRequested, this,
        &SonarControlToolbar::newGainAssistSettingRequested);
    connect(options, &SonarSettingsControls::newGainBoostSettingRequested, this,
        &SonarControlToolbar::newGainBoostSettingRequested);
    connect(options, &SonarSettingsControls::newFullBeamsSettingRequested, this,
        &SonarControlToolbar::newFullBeamsSettingRequested);
    connect(options, &SonarSettingsControls::newPingRateRequested, this, &SonarControlToolbar::newPingRateRequested);
    connect(options, &SonarSettingsControls::newNetworkConfigRequested, this,
        &SonarControlToolbar::newNetworkConfigRequested);
}

void SonarControlToolbar::finishSetUp()
{
    showInDistanceUnit();
    createShortcuts();
    movePopOutsToFanDisplay();
}

void SonarControlToolbar::showInDistanceUnit()
{
    if (application == nullptr || rangeControl == nullptr) {
        return;
    }
    const auto& unit = *application->getDistanceUnit();
    rangeControl->setUnit(unit.getSymbol());
    // For feet, fromSI(1.0) is about 3.28, so the multiplier is about 0.328 and position 100 shows
    // as about 32.8. A factor is enough because units of distance share their zero.
    rangeControl->setMultiplier(tenthOfAMetre * static_cast<float>(unit.fromSI(1.0)));
    // The shown range must not keep the old unit until the operator next moves it.
    rangeControl->refreshValueText();
}

void SonarControlToolbar::createShortcuts()
{
    // loadShortcuts() lists its keys in this order, so a new shortcut needs the same place in
    // both.
    QShortcut* increaseRange = addShortcut();
    QShortcut* decreaseRange = addShortcut();
    QShortcut* increaseGain = addShortcut();
    QShortcut* decreaseGain = addShortcut();
    QShortcut* toggle = addShortcut();
    connect(increaseRange, &QShortcut::activated, this, [this] {
        buildPanels();
        rangeControl->stepUp();
    });
    connect(decreaseRange, &QShortcut::activated, this, [this] {
        buildPanels();
        rangeControl->stepDown();
    });
    connect(increaseGain, &QShortcut::activated, this, [this] {
        buildPanels();
        gainControl->stepUp();
    });
    connect(decreaseGain, &QShortcut::activated, this, [this] {
        buildPanels();
        gainControl->stepDown();
    });
    connect(toggle, &QShortcut::activated, this, &SonarControlToolbar::toggleFrequency);
}

void SonarControlToolbar::loadShortcuts()
{
    // In the order the shortcuts are made.
    loadShortcutKeys(
        {Key::increaseRange, Key::decreaseRange, Key::increaseGain, Key::decreaseGain, Key::toggleFrequency});
}

// The mode is ignored, so one stored state serves them all. The options pop-out's state is neither
// loaded here nor saved in save().
void SonarControlToolbar::load(Mode)
{
    buildPanels();
    const Settings::SettingsGroup group(*settings, Key::group);
    loadPopOutState(rangeControl, *ui->rangeButton, group, Key::range);
    loadPopOutState(gainControl, *ui->gainButton, group, Key::gain);
    loadPopOutState(frequencyControl, *ui->frequencyButton, group, Key::frequency);
}

void SonarControlToolbar::save()
{
    buildPanels();
    Settings::SettingsGroup group(*settings, Key::group);
    savePopOutState(rangeControl, *ui->rangeButton, group, Key::range);
    savePopOutState(gainControl, *ui->gainButton, group, Key::gain);
    // newSonarSpec() unchecks the frequency button for a single-frequency sonar. Saving then would
    // replace the state kept from a dual-frequency one, so it is left alone; the same holds before
    // a spec has arrived.
    if (hasDualFrequency()) {
        savePopOutState(frequencyControl, *ui->frequencyButton, group, Key::frequency);
    }
}

void SonarControlToolbar::hideAll()
{
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui->rangeButton),
             static_cast<QAbstractButton*>(ui->gainButton), static_cast<QAbstractButton*>(ui->frequencyButton),
             static_cast<QAbstractButton*>(ui->sonarSettingsButton)}) {
        button->setChecked(false);
    }
    hide();
    // Automatic mode does not survive hiding and has to be chosen again, while the stored spec is
    // kept.
    autoFrequency = false;
}

void SonarControlToolbar::rangeChanged()
{
    // The position is in tenths of a metre whatever unit the label shows, so 123 requests 12.3 m
    // even when feet are displayed.
    const double metres = RangeRules::toMetres(rangeControl->getSliderPosition());
    if (autoFrequency && sonarSpec) {
        // The frequency goes first because the range limits depend on it: 41 m lies outside a
        // secondary maximum of 40 m until the primary has been asked for.
        Q_EMIT newFrequencyRequested(RangeRules::automaticFrequency(*sonarSpec, metres));
    }
    Q_EMIT newRangeRequested(metres);
}

void SonarControlToolbar::frequencyPicked(T::Frequency frequency)
{
    // Cleared before the limits change: if they push the slider, rangeChanged() runs, and with the
    // mode still on it would request an automatic frequency ahead of the picked one.
    autoFrequency = false;
    if (sonarSpec) {
        // Not blocked: a range pushed into the new limits is requested before the frequency.
        const RangeRules::Limits limits = RangeRules::limitsFor(*sonarSpec, frequency);
        setRangeLimits(limits.minimum, limits.maximum);
    }
    Q_EMIT newFrequencyRequested(frequency);
}

void SonarControlToolbar::automaticFrequencyRequested()
{
    if (sonarSpec) {
        // Blocked so that a slider moved by the new limits does not run rangeChanged(); only the
        // frequency for the resulting position is requested.
        const QSignalBlocker blocker(rangeControl.get());
        const RangeRules::Limits limits = RangeRules::automaticLimits(*sonarSpec);
        setRangeLimits(limits.minimum, limits.maximum);
        Q_EMIT newFrequencyRequested(
            RangeRules::automaticFrequency(*sonarSpec, RangeRules::toMetres(rangeControl->getSliderPosition())));
    }
    // Set even without a spec; rangeChanged() checks for one before it chooses a frequency.
    autoFrequency = true;
}

void SonarControlToolbar::toggleFrequency()
{
    // A single-frequency sonar has no second frequency to switch to.
    if (!autoFrequency && hasDualFrequency()) {
        buildPanels();
        // The panel clicks its own button, so the choice comes back through frequencyPicked() as a
        // mouse click would. In automatic mode the shortcut does nothing.
        frequencyControl->toggleFrequency();
    }
}

void SonarControlToolbar::setRangeLimits(int minimum, int maximum)
{
    // Either call may move the slider into the new limits, and the move reaches rangeChanged()
    // unless the caller has blocked rangeControl.
    rangeControl->setSliderMin(minimum);
    rangeControl->setSliderMax(maximum);
}

bool SonarControlToolbar::hasDualFrequency() const
{
    return sonarSpec && Rules::offersFrequency(*sonarSpec, T::Frequency::Secondary);
}

void SonarControlToolbar::newSonarSpec(T::ModelSpec spec)
{
    buildPanels();
    // Stored first, because hasDualFrequency() reads it.
    sonarSpec = spec;
    const bool dualFrequency = hasDualFrequency();
    if (!dualFrequency) {
        // Hiding a button does not uncheck it, so that is done separately.
        ui->frequencyButton->setChecked(false);
    }
    ui->frequencyButton->setVisible(dualFrequency);
    frequencyControl->setPrimaryFrequency(spec.primaryFrequency);
    frequencyControl->setSecondaryFrequency(spec.secondaryFrequency);
    sonarSettingsControls->newSonarSpec(spec);
}

void SonarControlToolbar::setOperatingParameters(T::TalvexSonar::OperationParameters parameters)
{
    buildPanels();
    if (sonarSpec) {
        // The limits go in before the position: a reported 12 m is position 120, which the
        // starting maximum of 30 would cut to 3 m. The blocker keeps a push by the limits from
        // being requested as a new range.
        const QSignalBlocker blocker(rangeControl.get());
        const RangeRules::Limits limits = RangeRules::limitsFor(*sonarSpec, parameters.frequency);
        setRangeLimits(limits.minimum, limits.maximum);
    }
    // A range that is not finite gives no position and leaves the slider where it is.
    if (const auto position = RangeRules::toPosition(parameters.range)) {
        rangeControl->setSliderPosition(*position);
    }
    // Gain is cut to a whole percent, 55.9 to 55, unlike the range, which is rounded. A NaN or
    // infinite gain leaves the panel unchanged.
    if (std::isfinite(parameters.gain)) {
        gainControl->setValue(static_cast<float>(std::trunc(parameters.gain)));
    }
    frequencyControl->setFrequency(parameters.frequency);
    sonarSettingsControls->setGamma(parameters.gamma);
    sonarSettingsControls->setGainAssist(parameters.gainAssist);
    sonarSettingsControls->setGainBoost(parameters.gainBoost);
    sonarSettingsControls->setPingRate(static_cast<int>(parameters.pingRate));
}

} // namespace CorvaneNerith::TalvexLumora
