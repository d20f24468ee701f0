#include "app/Application/LumoraApplication.h"

#include "app/Application/ApplicationIdentity.h"
#include "app/Application/LeftoverRecordings.h"
#include "app/Application/Notices.h"
#include "app/Application/UnitChoices.h"
#include "app/Controller/MainController.h"
#include "app/Window/LumoraWindow.h"
#include "gui/Theming/ThemeManager.h"
#include "gui/Tools/UpdateChecker.h"
#include "gui/Widgets/Notifications/Toast.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <stdexcept>

// The resources live in a static library: nothing would pull them into a program unless something named them.
static void initialiseApplicationResources()
{
    Q_INIT_RESOURCE(app_resources);
}

namespace CorvaneNerith::TalvexLumora {

using DataProcessing::Units::AbstractUnit;
using GUI::Widgets::Notifications::Toast;

namespace {

LumoraApplication* singleton = nullptr;
QMetaObject::Connection destructionAtQuit;

const char* const windowIconPath = ":/icons/window/TalvexLumora.ico";
const char* const styleSheetPath = ":/styles/stylesheet.css";
constexpr int updateOfferDurationMs = 10000;

void requireQApplication()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        throw std::logic_error("The application object needs a QApplication first.");
    }
}

// Replaces `unit` by the chosen one; a choice outside the list keeps it. The change is announced either way.
void replaceUnit(std::unique_ptr<AbstractUnit>& unit, std::unique_ptr<AbstractUnit> chosen)
{
    if (chosen != nullptr) {
        unit = std::move(chosen);
    }
}

} // namespace

// Members in the order of construction; destruction runs the other way: the update checker, the theme manager, the
// pressure, temperature, speed, area and distance units, and last the controller.
class LumoraApplication::LumoraApplicationPrivate
{
public:
    explicit LumoraApplicationPrivate(std::unique_ptr<MainController> controller)
        : controller(std::move(controller))
        , distanceUnit(UnitChoices::makeDistanceUnit(Metres))
        , areaUnit(UnitChoices::makeAreaUnit(SquareMetres))
        , speedUnit(UnitChoices::makeSpeedUnit(MetresPerSecond))
        , temperatureUnit(UnitChoices::makeTemperatureUnit(Kelvin))
        , pressureUnit(UnitChoices::makePressureUnit(Pascal))
        , updateChecker(std::make_unique<GUI::Tools::UpdateChecker>())
        , updateToolPath(GUI::Tools::UpdateChecker::getToolPathBesideProgram())
    {
    }

    QApplication* application = nullptr;
    // The window belongs to the program's entry; a window that goes first leaves nothing dangling here.
    QPointer<LumoraWindow> mainWindow;
    std::unique_ptr<MainController> controller;
    std::unique_ptr<AbstractUnit> distanceUnit;
    std::unique_ptr<AbstractUnit> areaUnit;
    std::unique_ptr<AbstractUnit> speedUnit;
    std::unique_ptr<AbstractUnit> temperatureUnit;
    std::unique_ptr<AbstractUnit> pressureUnit;
    std::unique_ptr<GUI::Theming::ThemeManager> themeManager;
    std::unique_ptr<GUI::Tools::UpdateChecker> updateChecker;
    std::string updateToolPath;
    // Goes first: its search of the log folder ends before anything else does.
    std::unique_ptr<LeftoverRecordings> leftoverRecordings;
};

LumoraApplication* LumoraApplication::instance()
{
    if (singleton == nullptr) {
        requireQApplication();
        return createInstance(std::make_unique<MainController>());
    }
    return singleton;
}

LumoraApplication* LumoraApplication::createInstance(std::unique_ptr<MainController> controller)
{
    requireQApplication();
    if (singleton != nullptr) {
        throw std::logic_error("The application object exists already.");
    }
    singleton = new LumoraApplication(std::move(controller));
    // Once the event loop has ended; the window and the QApplication still exist then.
    destructionAtQuit = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
        QCoreApplication::instance(), [] { delete singleton; });
    return singleton;
}

LumoraWindow* LumoraApplication::findMainWindow()
{
    return singleton != nullptr ? singleton->getMainWindow() : nullptr;
}

LumoraApplication::LumoraApplication(std::unique_ptr<MainController> controller)
    : QObject(nullptr)
    , d(std::make_unique<LumoraApplicationPrivate>(std::move(controller)))
{
    if (d->controller != nullptr) {
        d->controller->setApplication(this);
    }
}

LumoraApplication::~LumoraApplication()
{
    QObject::disconnect(destructionAtQuit);
    singleton = nullptr;
}

void LumoraApplication::setUpApplication(QApplication* application)
{
    initialiseApplicationResources();
    d->application = application;
    QCoreApplication::setOrganizationName(QString::fromUtf8(Identity::organisationName));
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(Identity::organisationDomain));
    QCoreApplication::setApplicationName(QString::fromUtf8(Identity::applicationName));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(Identity::applicationName));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(Identity::applicationVersion));
    QApplication::setWindowIcon(QIcon(QPixmap(QString::fromLatin1(windowIconPath))));

    d->themeManager.reset();
    d->themeManager = std::make_unique<GUI::Theming::ThemeManager>(application);
    d->themeManager->addSupplementalStylesheet(QFile(QString::fromLatin1(styleSheetPath)));
    // The appended sheet takes effect with the next theme; the stored theme follows with the settings.
    d->themeManager->setTheme(0);
}

void LumoraApplication::setMainWindow(LumoraWindow* window)
{
    d->mainWindow = window;
    d->controller->setMainWindow(window, [window](const std::string& path) { return window->stillCapture(path); });
    window->setAttribute(Qt::WA_OpaquePaintEvent);
    window->showMaximized();

    Q_EMIT uiConstructed();

    d->controller->startListening();
    // Once the event loop runs, and on a thread of its own: the window is shown and painted without waiting for it.
    QTimer::singleShot(0, this, [this] {
        if (d->leftoverRecordings == nullptr) {
            d->leftoverRecordings = std::make_unique<LeftoverRecordings>(d->controller->getLogLocation());
        }
    });

    QObject::connect(d->updateChecker.get(), &GUI::Tools::UpdateChecker::updateAvailable, this,
        &LumoraApplication::offerUpdate, Qt::UniqueConnection);
    // Only the tool beside the program is run; without one there is nothing to ask.
    if (GUI::Tools::UpdateChecker::isUsableToolPath(QString::fromStdString(d->updateToolPath))) {
        d->updateChecker->checkForUpdate(d->updateToolPath);
    }
}

void LumoraApplication::offerUpdate()
{
    if (d->mainWindow == nullptr) {
        return;
    }
    Toast* toast = Notices::showToast(*d->mainWindow, Toast::Info, QStringLiteral("An update is available."),
        updateOfferDurationMs, Toast::UpdateButton);
    if (toast != nullptr) {
        QObject::connect(toast, &Toast::affirmative, this, &LumoraApplication::startUpdate);
    }
}

void LumoraApplication::startUpdate()
{
    GUI::Tools::UpdateChecker::startUpdater(d->updateToolPath);
    QApplication::closeAllWindows();
}

void LumoraApplication::openLogFile(const std::filesystem::path& path)
{
    // A sonar heard among the pending events is not connected by itself: the file comes first.
    const MainController::ExpectedLogFile expected(*d->controller);
    QCoreApplication::processEvents();
    // The operator may have closed the window among those events: the program is ending, nothing is to be opened.
    if (d->mainWindow == nullptr || !d->mainWindow->isVisible()) {
        return;
    }
    d->controller->openLogFile(path.string());
}

MainController* LumoraApplication::getController() const
{
    return d->controller.get();
}

LumoraWindow* LumoraApplication::getMainWindow() const
{
    return d->mainWindow.data();
}

QString LumoraApplication::getVersion() const
{
    return QCoreApplication::applicationVersion();
}

void LumoraApplication::setTheme(int themeIndex)
{
    if (d->themeManager == nullptr) {
        return;
    }
    d->themeManager->setTheme(themeIndex);
    if (d->mainWindow != nullptr) {
        d->mainWindow->update();
    }
}

QColor LumoraApplication::getThemeColour(QString variableName) const
{
    return d->themeManager != nullptr ? d->themeManager->getThemeColour(variableName) : QColor(Qt::black);
}

const AbstractUnit* LumoraApplication::getDistanceUnit() const
{
    return d->distanceUnit.get();
}

const AbstractUnit* LumoraApplication::getAreaUnit() const
{
    return d->areaUnit.get();
}

const AbstractUnit* LumoraApplication::getSpeedUnit() const
{
    return d->speedUnit.get();
}

const AbstractUnit* LumoraApplication::getTemperatureUnit() const
{
    return d->temperatureUnit.get();
}

const AbstractUnit* LumoraApplication::getPressureUnit() const
{
    return d->pressureUnit.get();
}

void LumoraApplication::setUpdateToolPath(const std::string& toolPath)
{
    d->updateToolPath = toolPath;
}

std::string LumoraApplication::getUpdateToolPath() const
{
    return d->updateToolPath;
}

bool LumoraApplication::isCheckingForUpdate() const
{
    return d->updateChecker->isChecking();
}

void LumoraApplication::changeDistanceUnit(DistanceUnits unit)
{
    replaceUnit(d->distanceUnit, UnitChoices::makeDistanceUnit(unit));
    Q_EMIT distanceUnitChanged();
}

void LumoraApplication::changeAreaUnit(AreaUnits unit)
{
    replaceUnit(d->areaUnit, UnitChoices::makeAreaUnit(unit));
    Q_EMIT areaUnitChanged();
}

void LumoraApplication::changeSpeedUnit(SpeedUnits unit)
{
    replaceUnit(d->speedUnit, UnitChoices::makeSpeedUnit(unit));
    Q_EMIT speedUnitChanged();
}

void LumoraApplication::changeTemperatureUnit(TemperatureUnits unit)
{
    replaceUnit(d->temperatureUnit, UnitChoices::makeTemperatureUnit(unit));
    Q_EMIT temperatureUnitChanged();
}

void LumoraApplication::changePressureUnit(PressureUnits unit)
{
    replaceUnit(d->pressureUnit, UnitChoices::makePressureUnit(unit));
    Q_EMIT pressureUnitChanged();
}

} // namespace CorvaneNerith::TalvexLumora
