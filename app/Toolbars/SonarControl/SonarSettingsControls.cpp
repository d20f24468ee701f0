/*
 * Gamma, gain, beam and ping rate changes leave at once as request signals, while a network change
 * takes a round trip. A click on Apply checks the entries, locks the section, starts the timer and
 * emits the request; the sonar's next report or the timeout ends the wait. The running timer is
 * what marks an apply as pending, and both the button logic and the report handling branch on it.
 * Edits are compared with the last report, so that has to be stored before the changed flags and
 * the button are worked out.
 */
#include "app/Toolbars/SonarControl/SonarSettingsControls.h"

#include "app/Application/Notices.h"
#include "app/Application/PopOutSpacing.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "talvex/AddressRules.h"
#include "talvex/ParameterRules.h"
#include "ui_SonarSettingsControls.h"

#include <QVariant>

namespace CorvaneNerith::TalvexLumora {

namespace {

using GUI::Widgets::Notifications::Toast;

struct PingRateChoice
{
    const char* text;
    int code;
};

// The codes follow neither the rate nor the item order: the first entry, 2Hz, carries 4 and the
// third, 10Hz, carries 0. The combo box therefore keeps the code as item data, and an index must
// not be sent in its place.
constexpr PingRateChoice pingRateChoices[] = {{"2Hz", 4}, {"5Hz", 3}, {"10Hz", 0}, {"15Hz", 1}, {"40Hz", 2}};

} // namespace

SonarSettingsControls::SonarSettingsControls(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent)
    : BasicPopOutWidget(button, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_SonarSettingsControls>())
{
    ui->setupUi(this);
    adjustSize();
    setDragHandle(ui->frame);

    applyTimer.setSingleShot(true);
    applyTimer.setInterval(applyTimeoutMs);
    connect(&applyTimer, &QTimer::timeout, this, &SonarSettingsControls::handleNetworkApplyFailure);
    setApplyArmed(false);

    // Range and items are set before the signals are connected. The first item added to an empty
    // combo box becomes current, which would otherwise request code 4 before the operator touched
    // anything.
    ui->gammaSlider->setRange(Talvex::ParameterRules::minimumGamma, Talvex::ParameterRules::maximumGamma);
    for (const PingRateChoice& choice : pingRateChoices) {
        ui->pingRateCombo->addItem(QString::fromLatin1(choice.text), choice.code);
    }

    connectNetworkSection();
    connectAdvancedSection();
}

SonarSettingsControls::~SonarSettingsControls() = default;

void SonarSettingsControls::connectAdvancedSection()
{
    connect(ui->gammaSlider, &QSlider::valueChanged, this, [this](int value) {
        ui->gammaValue->setText(QString::number(value / 255.0, 'f', 2));
        Q_EMIT newGammaRequested(value);
    });
    connect(ui->gainAssistToggle, &GUI::Widgets::Controls::ToggleSwitch::toggled, this,
        &SonarSettingsControls::newGainAssistSettingRequested);
    connect(ui->gainBoostToggle, &GUI::Widgets::Controls::ToggleSwitch::toggled, this,
        &SonarSettingsControls::newGainBoostSettingRequested);
    connect(ui->fullBeamsToggle, &GUI::Widgets::Controls::ToggleSwitch::toggled, this,
        &SonarSettingsControls::newFullBeamsSettingRequested);
    connect(ui->pingRateCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // A cleared selection is no choice of the operator's.
        if (index >= 0) {
            Q_EMIT newPingRateRequested(ui->pingRateCombo->itemData(index).toInt());
        }
    });
}

void SonarSettingsControls::connectNetworkSection()
{
    connect(ui->dhcpToggle, &GUI::Widgets::Controls::ToggleSwitch::toggled, this,
        &SonarSettingsControls::dhcpToggleChanged);
    connect(ui->ipAddress, &GUI::Widgets::Inputs::DottedQuadInput::valueChanged, this,
        &SonarSettingsControls::ipAddressEdited);
    connect(ui->subnetMask, &GUI::Widgets::Inputs::DottedQuadInput::valueChanged, this,
        &SonarSettingsControls::subnetMaskEdited);
    connect(ui->networkApplyButton, &QAbstractButton::clicked, this, &SonarSettingsControls::applyClicked);
}

void SonarSettingsControls::setGamma(int gamma)
{
    ui->gammaSlider->setValue(gamma);
}

void SonarSettingsControls::setGainAssist(bool enabled)
{
    ui->gainAssistToggle->setState(enabled);
}

void SonarSettingsControls::setGainBoost(bool enabled)
{
    ui->gainBoostToggle->setState(enabled);
}

void SonarSettingsControls::setPingRate(int code)
{
    // findData gives -1 for an unknown code, and that index clears the selection. Code 3 finds
    // index 1, 5Hz, and is requested again only if another item was current.
    ui->pingRateCombo->setCurrentIndex(ui->pingRateCombo->findData(code));
}

void SonarSettingsControls::setApplyTimeoutMs(int milliseconds)
{
    applyTimer.setInterval(milliseconds);
}

void SonarSettingsControls::newSonarSpec(Talvex::ModelSpec spec)
{
    if (!Talvex::ParameterRules::offersFullBeams(spec)) {
        ui->fullBeamsToggle->setState(false);
        ui->fullBeamsToggle->setImmutable(true);
    } else {
        ui->fullBeamsToggle->setImmutable(false);
    }
}

void SonarSettingsControls::dhcpToggleChanged(bool enabled)
{
    ui->ipAddress->setReadOnly(enabled);
    ui->subnetMask->setReadOnly(enabled);
    updateApplyButton();
}

void SonarSettingsControls::ipAddressEdited(const DottedQuadValue& value)
{
    ipAddressChanged = value.toString(false) != lastIpAddress;
    updateApplyButton();
}

void SonarSettingsControls::subnetMaskEdited(const DottedQuadValue& value)
{
    subnetMaskChanged = value.toString(false) != lastSubnetMask;
    updateApplyButton();
}

void SonarSettingsControls::updateApplyButton()
{
    // While an apply waits for its answer the section is locked and the button stays as the apply left it.
    if (applyTimer.isActive()) {
        return;
    }
    const bool dhcpEnabled = ui->dhcpToggle->isEnabled();
    // With DHCP on, edited texts do not count. If the last report had DHCP on and the switch is
    // still on, the button stays disarmed whatever the inputs hold; switching DHCP off arms it
    // even with both texts unchanged.
    setApplyArmed(dhcpEnabled != lastDhcpEnabled || (!dhcpEnabled && (ipAddressChanged || subnetMaskChanged)));
}

// Setting the checked state from code emits no clicked signal, so arming never starts an apply.
void SonarSettingsControls::setApplyArmed(bool armed)
{
    ui->networkApplyButton->setEnabled(armed);
    ui->networkApplyButton->setChecked(armed);
}

// An armed button is checked, so the operator's click unchecks it and arrives here with false, the
// value that goes on to apply. Each refusal checks the button again, which keeps it armed for
// another try with the entries untouched.
void SonarSettingsControls::applyClicked(bool checked)
{
    const std::string ipAddress = getIpAddressText();
    const std::string subnetMask = getSubnetMaskText();
    if (!NetworkSettingsRules::isContiguousMask(ui->subnetMask->getValue().toUint32_t(true))) {
        ui->networkApplyButton->setChecked(true);
        Notices::showToast(Toast::Error, QStringLiteral("Invalid subnet mask."), Notices::resultToastMs);
        return;
    }
    if (checked) {
        return;
    }
    const bool dhcpEnabled = ui->dhcpToggle->isEnabled();
    if (!dhcpEnabled) {
        // A sonar given an address it cannot use is stranded until someone reaches it with another tool.
        if (const auto refusal = Talvex::AddressRules::checkFixedNetworkConfiguration(ipAddress, subnetMask)) {
            ui->networkApplyButton->setChecked(true);
            Notices::showToast(Toast::Error, QString::fromStdString(*refusal), Notices::resultToastMs);
            return;
        }
    }

    ui->dhcpToggle->setImmutable(true);
    ui->ipAddress->setReadOnly(true);
    ui->subnetMask->setReadOnly(true);
    // Nothing more to click until the sonar answers or the time runs out.
    ui->networkApplyButton->setEnabled(false);
    ui->networkApplyButton->setText(QStringLiteral("Applying..."));
    // Request and timer are in place before the signal goes out: a receiver that answers within
    // the emit reaches newNetworkConfig at once, which needs both to recognise the answer.
    requested = {dhcpEnabled, ipAddress, subnetMask};
    applyTimer.start();
    Q_EMIT newNetworkConfigRequested(dhcpEnabled, ipAddress, subnetMask);
}

void SonarSettingsControls::newNetworkConfig(bool dhcpEnabled, std::string ipAddress, std::string subnetMask)
{
    // Read before the stop, which clears it. The timer has to stop this early because
    // updateApplyButton does nothing while it runs.
    const bool answersApply = applyTimer.isActive();
    applyTimer.stop();
    const NetworkSettingsRules::NetworkConfig reported {dhcpEnabled, std::move(ipAddress), std::move(subnetMask)};
    const bool readable = NetworkSettingsRules::readDottedQuad(reported.ipAddress).has_value()
        && NetworkSettingsRules::readDottedQuad(reported.subnetMask).has_value();

    if (answersApply && !(readable && NetworkSettingsRules::confirms(reported, requested))) {
        // A readable answer that differs from the request still tells the sonar's state and
        // becomes the new basis for comparison, while the operator's entries stay for another try.
        // An unreadable one leaves the old basis.
        if (readable) {
            lastDhcpEnabled = reported.dhcpEnabled;
            lastIpAddress = reported.ipAddress;
            lastSubnetMask = reported.subnetMask;
            ipAddressChanged = getIpAddressText() != lastIpAddress;
            subnetMaskChanged = getSubnetMaskText() != lastSubnetMask;
        }
        handleNetworkApplyFailure();
        return;
    }
    if (!readable) {
        return;
    }

    lastDhcpEnabled = reported.dhcpEnabled;
    lastIpAddress = reported.ipAddress;
    lastSubnetMask = reported.subnetMask;
    ui->networkApplyButton->setText(QStringLiteral("Apply"));
    if (answersApply) {
        // The switch and the inputs keep what the operator entered, which the sonar now has.
        ipAddressChanged = false;
        subnetMaskChanged = false;
        unlockNetworkSection();
        setApplyArmed(false);
        Notices::showToast(Toast::Success,
            QStringLiteral("Network settings applied (power cycle required to take effect)."), Notices::resultToastMs);
        return;
    }
    // An answer that comes after the timeout also ends here, as an ordinary report, and replaces
    // the entries.
    showNetworkConfig(reported);
}

// The caller has already stored the config as the last report and found both texts readable, which
// the dereferences rely on. The setters can run the change handlers while switch and inputs are
// still a mix of old and new, so the button is settled last.
void SonarSettingsControls::showNetworkConfig(const NetworkSettingsRules::NetworkConfig& config)
{
    ui->dhcpToggle->setImmutable(false);
    ui->dhcpToggle->setState(config.dhcpEnabled);
    ui->ipAddress->setValue(*NetworkSettingsRules::readDottedQuad(config.ipAddress));
    ui->subnetMask->setValue(*NetworkSettingsRules::readDottedQuad(config.subnetMask));
    // An input whose value did not change announced nothing, so both flags are settled here.
    ipAddressChanged = getIpAddressText() != lastIpAddress;
    subnetMaskChanged = getSubnetMaskText() != lastSubnetMask;
    unlockNetworkSection();
    updateApplyButton();
}

void SonarSettingsControls::handleNetworkApplyFailure()
{
    applyTimer.stop();
    unlockNetworkSection();
    ui->networkApplyButton->setText(QStringLiteral("Apply"));
    setApplyArmed(true);
    Notices::showToast(Toast::Error, QStringLiteral("Network settings could not be applied."), Notices::resultToastMs);
}

// The inputs follow the switch as it stands, not the last report: after a failed request to turn
// DHCP on, the switch is still on and they stay read-only.
void SonarSettingsControls::unlockNetworkSection()
{
    ui->dhcpToggle->setImmutable(false);
    const bool dhcpEnabled = ui->dhcpToggle->isEnabled();
    ui->ipAddress->setReadOnly(dhcpEnabled);
    ui->subnetMask->setReadOnly(dhcpEnabled);
}

std::string SonarSettingsControls::getIpAddressText() const
{
    return ui->ipAddress->getValue().toString(false);
}

std::string SonarSettingsControls::getSubnetMaskText() const
{
    return ui->subnetMask->getValue().toString(false);
}

} // namespace CorvaneNerith::TalvexLumora
