/*
 * Turns changes in a panel of controls into requests to the rest of the program, and keeps the
 * controls' state in a settings object between runs. Construction fills and limits the controls
 * first and connects them last, so its own changes are announced to nobody. loadSettings then
 * moves the controls to the stored values, and the same handlers that serve the operator pass
 * those values on. The custom speed lives in customSpeed in metres per second, while the text
 * field is only a view of it in the current speed unit. The destructor stores the controls' state
 * again.
 */
#include "app/Settings/SettingsControls.h"

#include "app/Application/MainWindowAccess.h"
#include "app/Application/Notices.h"
#include "app/Application/PopOutSpacing.h"
#include "app/Settings/CustomSpeedOfSound.h"
#include "app/Settings/GeneralSettingsValues.h"
#include "app/Settings/KeyboardShortcutConfigDialog.h"
#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsGroup.h"
#include "core/Units/AbstractUnit.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "talvex/ParameterRules.h"
#include "ui_SettingsControls.h"

#include <QDoubleValidator>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QSettings>
#include <initializer_list>

namespace CorvaneNerith::TalvexLumora {

namespace {

using GUI::Widgets::Notifications::Toast;

constexpr int browseButtonMargin = 3;
constexpr double freshWaterSalinity = Talvex::ParameterRules::freshWaterSalinity;
constexpr double saltWaterSalinity = Talvex::ParameterRules::seaWaterSalinity;

// Each item carries its position, which for the unit lists is the application's enumeration value.
void fill(QComboBox& list, std::initializer_list<const char*> texts)
{
    int position = 0;
    for (const char* text : texts) {
        list.addItem(QString::fromUtf8(text), position++);
    }
}

// A list's change as the item data of its new index; a cleared selection reads as 0.
template <typename Unit, typename Signal> void announceChoice(QComboBox* list, SettingsControls* panel, Signal signal)
{
    QObject::connect(list, qOverload<int>(&QComboBox::currentIndexChanged), panel, [list, panel, signal](int index) {
        Q_EMIT(panel->*signal)(static_cast<Unit>(list->itemData(index).toInt()));
    });
}

} // namespace

SettingsControls::SettingsControls(GUI::Widgets::Buttons::PopOutWidgetButton* settingsButton, QWidget* parent)
    : BasicPopOutWidget(settingsButton, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_SettingsControls>())
    , application(LumoraApplication::instance())
    , settings(Settings::openSettingsFile())
    // Its form waits until it is first shown: nothing of it shows at start-up.
    , shortcutDialog(std::make_unique<KeyboardShortcutConfigDialog>(
          nullptr, KeyboardShortcutConfigDialog::FormBuilding::WhenShown))
    , customSpeed(CustomSpeedOfSound::defaultMetresPerSecond)
{
    ui->setupUi(this);
    // Adding the first item to an empty combo box selects it and emits currentIndexChanged, so the
    // lists have to be filled before connectSignalsFromControls, or index 0 would go out as a
    // choice nobody made.
    fillLists();
    ui->bandwidthInput->setRange(
        Settings::GeneralSettings::bandwidthLimit.lowest, Settings::GeneralSettings::bandwidthLimit.highest);

    ui->logBrowseButton->setContentsMargins(
        browseButtonMargin, browseButtonMargin, browseButtonMargin, browseButtonMargin);
    ui->logBrowseButton->setScalingMode(GUI::Widgets::Bases::ScalableWidget::NoScaling);
    ui->logBrowseButton->setProperty("class", QStringLiteral("inverted"));
    ui->logBrowseButton->loadImage(QFile(QStringLiteral(":/corvane-icons/General/OpenFile.svg")));
    // Speeds are shown and read with a decimal point whatever the desktop's language.
    auto* speedValidator = new QDoubleValidator(ui->speedInput);
    speedValidator->setLocale(QLocale::c());
    ui->speedInput->setValidator(speedValidator);
    // No format until a stored one is loaded, so that loading always announces it.
    ui->captureFormat->setCurrentIndex(-1);

    connectSignalsFromControls();
    connectSignalsFromApplication();
}

SettingsControls::~SettingsControls()
{
    if (loaded) {
        saveSettings();
    }
}

// saveSettings stores the positions as numbers, and announceChoice casts them to enumeration
// values. A text inserted or moved would therefore change what an existing file means: a stored
// temperature index of 1 selects Celsius only while Celsius stays second.
void SettingsControls::fillLists()
{
    fill(*ui->colourThemeSelect, {"Dark", "Light", "Midnight", "Forest"});
    fill(*ui->distanceUnitSelect, {"Metres", "Yards", "Feet"});
    fill(*ui->areaUnitSelect, {"Square Metres", "Square Yards", "Square Feet"});
    fill(*ui->speedUnitSelect,
        {"Metres per second", "Yards per second", "Feet per second", "Miles per hour", "Kilometres per hour"});
    fill(*ui->temperatureUnitSelect, {"Kelvin", "Celsius", "Fahrenheit"});
    fill(*ui->pressureUnitSelect, {"Pascal", "Bar", "Psi"});
    fill(*ui->captureFormat, {".jpg", ".png"});
}

void SettingsControls::connectSignalsFromControls()
{
    connect(ui->colourThemeSelect, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (application != nullptr) {
            application->setTheme(index);
        }
    });
    announceChoice<LumoraApplication::DistanceUnits>(
        ui->distanceUnitSelect, this, &SettingsControls::distanceUnitChangeRequested);
    announceChoice<LumoraApplication::AreaUnits>(ui->areaUnitSelect, this, &SettingsControls::areaUnitChangeRequested);
    announceChoice<LumoraApplication::SpeedUnits>(
        ui->speedUnitSelect, this, &SettingsControls::speedUnitChangeRequested);
    announceChoice<LumoraApplication::TemperatureUnits>(
        ui->temperatureUnitSelect, this, &SettingsControls::temperatureUnitChangeRequested);
    announceChoice<LumoraApplication::PressureUnits>(
        ui->pressureUnitSelect, this, &SettingsControls::pressureUnitChangeRequested);

    connect(ui->keyboardShortcutsButton, &QAbstractButton::clicked, shortcutDialog.get(), &QWidget::show);
    connect(shortcutDialog.get(), &KeyboardShortcutConfigDialog::initialSaveDone, this,
        &SettingsControls::keyboardShortcutsInitialised);
    connect(shortcutDialog.get(), &KeyboardShortcutConfigDialog::shortcutsUpdated, this,
        &SettingsControls::keyboardShortcutsChanged);

    connect(
        ui->autoConnect, &GUI::Widgets::Controls::ToggleSwitch::toggled, this, &SettingsControls::autoConnectChanged);
    connect(ui->saveSonarParams, &GUI::Widgets::Controls::ToggleSwitch::toggled, this,
        &SettingsControls::saveSonarParamsChanged);
    // The cast keeps the low eight bits, so a slider value of 256 would go out as 0; the range set
    // in the constructor has to stay within 0 to 255.
    connect(ui->bandwidthInput, &QSlider::valueChanged, this,
        [this](int limit) { Q_EMIT newBandwidthLimitRequested(static_cast<uint8_t>(limit)); });

    // clicked, unlike toggled, is also emitted when the option is already checked, so loadSettings
    // can announce the stored environment by calling click() whatever the form shows at first.
    connect(ui->freshWaterOption, &QAbstractButton::clicked, this, [this] {
        setSpeedInputEditable(false);
        Q_EMIT newSonarEnvironmentRequested(0.0, freshWaterSalinity);
    });
    connect(ui->saltWaterOption, &QAbstractButton::clicked, this, [this] {
        setSpeedInputEditable(false);
        Q_EMIT newSonarEnvironmentRequested(0.0, saltWaterSalinity);
    });
    connect(ui->customOption, &QAbstractButton::clicked, this, [this] { setSpeedInputEditable(true); });
    connect(ui->speedInput, &QLineEdit::editingFinished, this, &SettingsControls::customSpeedEdited);

    connect(ui->logCompression, &GUI::Widgets::Controls::ToggleSwitch::toggled, this,
        &SettingsControls::logCompressionSettingChanged);
    connect(ui->logBrowseButton, &QAbstractButton::clicked, this, [this] {
        const QString folder = getFolderPathFromUser(ui->logLocationText->text());
        // A cancelled dialog leaves the folder in force. A new one only has to be set as text,
        // because the textChanged connection below sends it on.
        if (!folder.isEmpty()) {
            ui->logLocationText->setText(folder);
        }
    });
    connect(ui->logLocationText, &QLineEdit::textChanged, this,
        [this](const QString& folder) { Q_EMIT newLogLocationRequested(folder.toStdString()); });
    connect(ui->captureFormat, &QComboBox::currentTextChanged, this,
        [this](const QString& extension) { Q_EMIT captureFormatSettingChanged(extension.toStdString()); });
}

void SettingsControls::connectSignalsFromApplication()
{
    // The stored values are loaded on this signal, not in the constructor, where no outside object
    // can yet be connected to the panel and the announcements would be lost.
    connect(application, &LumoraApplication::uiConstructed, this, &SettingsControls::loadSettings);
    connect(application, &LumoraApplication::speedUnitChanged, this, &SettingsControls::updateSpeedSymbol);
}

void SettingsControls::loadSettings()
{
    // All values are read before the first control moves, because the handlers of the auto-connect
    // and save-parameters switches write to the same settings object as soon as they are toggled.
    const GeneralSettingsValues values = GeneralSettingsValues::read(*settings);
    loaded = true;
    ui->colourThemeSelect->setCurrentIndex(values.themeIndex);
    ui->distanceUnitSelect->setCurrentIndex(values.distanceUnitIndex);
    ui->areaUnitSelect->setCurrentIndex(values.areaUnitIndex);
    ui->speedUnitSelect->setCurrentIndex(values.speedUnitIndex);
    ui->temperatureUnitSelect->setCurrentIndex(values.temperatureUnitIndex);
    ui->pressureUnitSelect->setCurrentIndex(values.pressureUnitIndex);
    ui->autoConnect->setState(values.autoConnect);
    ui->saveSonarParams->setState(values.saveSonarParams);

    // Set after the speed unit: a unit change made above may already have come back through
    // updateSpeedSymbol and filled the field from the previous customSpeed, which the text set
    // here replaces.
    customSpeed = values.manualSpeed;
    if (application != nullptr) {
        ui->speedInput->setText(CustomSpeedOfSound::format(customSpeed, *application->getSpeedUnit()));
    }
    // The order is the one getEnvironmentIndex returns (0 fresh, 1 salt, 2 custom) and must change
    // together with it. A stored 1 clicks the salt water option, whose handler locks the speed
    // field and requests a speed of 0.0 with the salt water salinity.
    QAbstractButton* const environments[] = {ui->freshWaterOption, ui->saltWaterOption, ui->customOption};
    environments[values.environmentIndex]->click();

    ui->bandwidthInput->setValue(values.bandwidthLimit);
    ui->logCompression->setState(values.logCompression);
    ui->logLocationText->setText(values.logLocation);
    ui->captureFormat->setCurrentIndex(values.captureFormat);
}

void SettingsControls::updateSpeedSymbol()
{
    if (application == nullptr) {
        return;
    }
    const auto& unit = *application->getSpeedUnit();
    ui->speedOfSoundUnits->setText(QString::fromStdString(unit.getSymbol()));
    // The text is made anew from customSpeed, not converted from the old text, so switching units
    // back and forth adds no rounding: 1500 metres per second stays 1500 whatever is shown. Text
    // typed but not yet accepted is replaced.
    ui->speedInput->setText(CustomSpeedOfSound::format(customSpeed, unit));
}

void SettingsControls::customSpeedEdited()
{
    // editingFinished can also come when the field loses the focus because another option has just
    // locked it; the speed then no longer applies and must not override the chosen water.
    if (!ui->customOption->isChecked() || application == nullptr) {
        return;
    }
    const auto& unit = *application->getSpeedUnit();
    const auto speed = CustomSpeedOfSound::read(ui->speedInput->text(), unit);
    // For a speed that is not accepted, customSpeed keeps its last value, which is also what
    // saveSettings stores, and no request goes out; the refused text stays in the field.
    if (!speed) {
        Notices::showToast(Toast::Error, CustomSpeedOfSound::describeAllowedRange(unit), Notices::resultToastMs);
        return;
    }
    customSpeed = *speed;
    Q_EMIT newSonarEnvironmentRequested(*speed, freshWaterSalinity);
}

void SettingsControls::setSpeedInputEditable(bool editable)
{
    ui->speedInput->setReadOnly(!editable);
    ui->speedInput->setEnabled(editable);
}

// Fresh and salt water are tested for and everything else counts as custom, so 2 is also the
// answer while no option is checked.
int SettingsControls::getEnvironmentIndex() const
{
    if (ui->freshWaterOption->isChecked()) {
        return 0;
    }
    return ui->saltWaterOption->isChecked() ? 1 : 2;
}

void SettingsControls::saveSettings()
{
    GeneralSettingsValues values;
    values.themeIndex = ui->colourThemeSelect->currentIndex();
    values.distanceUnitIndex = ui->distanceUnitSelect->currentIndex();
    values.areaUnitIndex = ui->areaUnitSelect->currentIndex();
    values.speedUnitIndex = ui->speedUnitSelect->currentIndex();
    values.temperatureUnitIndex = ui->temperatureUnitSelect->currentIndex();
    values.pressureUnitIndex = ui->pressureUnitSelect->currentIndex();
    values.autoConnect = ui->autoConnect->isEnabled();
    values.saveSonarParams = ui->saveSonarParams->isEnabled();
    // Taken from the member, not the field, so the stored speed depends neither on the unit shown
    // nor on text still unaccepted.
    values.manualSpeed = customSpeed;
    values.environmentIndex = getEnvironmentIndex();
    values.bandwidthLimit = ui->bandwidthInput->value();
    values.logCompression = ui->logCompression->isEnabled();
    values.logLocation = ui->logLocationText->text();
    values.captureFormat = ui->captureFormat->currentIndex();
    values.write(*settings);
}

QString SettingsControls::getFolderPathFromUser(const QString& folder)
{
    QWidget* parent = application != nullptr ? MainWindowAccess::getWindow() : nullptr;
    // The program's own dialog, as for opening log files, so that it looks and works alike on every desktop.
    return QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Select Folder"), folder, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

void SettingsControls::autoConnectChanged(bool enabled)
{
    writeAtOnce(Settings::GeneralSettings::autoConnect, enabled);
}

void SettingsControls::saveSonarParamsChanged(bool enabled)
{
    writeAtOnce(Settings::GeneralSettings::saveSonarParams, enabled);
}

void SettingsControls::writeAtOnce(const Settings::FlagKey& key, bool value)
{
    // The temporary SettingsGroup lives until the end of this statement, so the group is closed
    // again before the object is written out, and later users of the same object do not start
    // inside it.
    Settings::SettingsGroup(*settings, key.group).write(key, value);
    // The controller reads the key with a settings object of its own, which sees it at once; the file gets it now too,
    // unless the window is still coming up.
    Settings::writeUnlessHeld(*settings);
}

} // namespace CorvaneNerith::TalvexLumora
