#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>

class QApplication;

namespace CorvaneNerith::DataProcessing::Units {
class AbstractUnit;
}

namespace CorvaneNerith::TalvexLumora {

class LumoraWindow;
class MainController;

// The application object: a process-wide singleton that owns the main controller, the five display units, the theme
// manager and the update checker, and knows (without owning) the main window, which hosts every toast and parents
// every message box. Everything else in the program reaches them through `instance()`.
//
// It lives from the first `instance()` call, right after the QApplication has been made, until the application is
// about to quit (the event loop has ended; the main window and the QApplication still exist); then it is destroyed,
// and with it the controller and the threads the controller runs. Used on the GUI thread only.
class LumoraApplication : public QObject
{
    Q_OBJECT

public:
    // The operator's unit choices, as the settings panel sends them.
    enum DistanceUnits
    {
        Metres = 0,
        Yards = 1,
        Feet = 2,
    };
    Q_ENUM(DistanceUnits)
    enum AreaUnits
    {
        SquareMetres = 0,
        SquareYards = 1,
        SquareFeet = 2,
    };
    Q_ENUM(AreaUnits)
    enum SpeedUnits
    {
        MetresPerSecond = 0,
        YardsPerSecond = 1,
        FeetPerSecond = 2,
        MilesPerHour = 3,
        KilometresPerHour = 4,
    };
    Q_ENUM(SpeedUnits)
    enum TemperatureUnits
    {
        Kelvin = 0,
        Celsius = 1,
        Fahrenheit = 2,
    };
    Q_ENUM(TemperatureUnits)
    enum PressureUnits
    {
        Pascal = 0,
        Bar = 1,
        PoundsPerSquareInch = 2,
    };
    Q_ENUM(PressureUnits)

    // The singleton; the first call makes it with a controller of its own. Throws std::logic_error before a
    // QApplication exists.
    static LumoraApplication* instance();
    // Makes the singleton around a given controller (tests give one whose discovery works to shorter intervals).
    // Throws std::logic_error when the singleton exists already or no QApplication does.
    static LumoraApplication* createInstance(std::unique_ptr<MainController> controller);
    // The main window when the singleton exists and has one; never makes the singleton. For code that may run
    // without an application object (the controller in tests of its own).
    static LumoraWindow* findMainWindow();

    ~LumoraApplication() override;
    LumoraApplication(const LumoraApplication&) = delete;
    LumoraApplication& operator=(const LumoraApplication&) = delete;

    // Names, version, window icon and theming of the application. Called once, before the main window is built.
    void setUpApplication(QApplication* application);
    // Shows the main window maximised, announces uiConstructed (its receivers finish the interface and apply the
    // stored settings), starts sonar discovery and the update check. Called once.
    void setMainWindow(LumoraWindow* window);
    // Lets pending events run (the set-up that uiConstructed queued), then opens the log file, unless the main window
    // was closed among those events (or there is none). Meanwhile no sonar is connected by itself.
    void openLogFile(const std::filesystem::path& path);

    MainController* getController() const;
    // Null before setMainWindow and once the window has gone.
    LumoraWindow* getMainWindow() const;
    QString getVersion() const;

    // Applies the theme (0 dark, 1 light, 2 midnight, 3 forest) and repaints the main window, so that every widget
    // that reads theme colours while painting follows at once.
    void setTheme(int themeIndex);
    // The theme's colour of a variable named with its "@" ("@accent"); black before setUpApplication.
    QColor getThemeColour(QString variableName) const;

    // The current units. A pointer stays valid until the next change of that quantity's unit (announced by its
    // change signal) or until the application object goes.
    const DataProcessing::Units::AbstractUnit* getDistanceUnit() const;
    const DataProcessing::Units::AbstractUnit* getAreaUnit() const;
    const DataProcessing::Units::AbstractUnit* getSpeedUnit() const;
    const DataProcessing::Units::AbstractUnit* getTemperatureUnit() const;
    const DataProcessing::Units::AbstractUnit* getPressureUnit() const;

    // The maintenance tool that the update check runs and the update offer starts: by default the one beside the
    // program. A tool anywhere else (the working folder, PATH) is never run; an absent one means no check.
    void setUpdateToolPath(const std::string& toolPath);
    std::string getUpdateToolPath() const;
    // True while a started update check has not reported yet.
    bool isCheckingForUpdate() const;

public slots:
    // Each replaces the unit by the chosen one and announces the change; a value outside the list keeps the unit
    // and still announces.
    void changeDistanceUnit(DistanceUnits unit);
    void changeAreaUnit(AreaUnits unit);
    void changeSpeedUnit(SpeedUnits unit);
    void changeTemperatureUnit(TemperatureUnits unit);
    void changePressureUnit(PressureUnits unit);
    // Starts the maintenance tool's updater and closes every window (the main window's close releases the sonar
    // or the log file first); the application quits when the last window has closed. A failed start is not
    // reported.
    void startUpdate();

signals:
    void uiConstructed();
    void distanceUnitChanged();
    void areaUnitChanged();
    void speedUnitChanged();
    void temperatureUnitChanged();
    void pressureUnitChanged();

private:
    explicit LumoraApplication(std::unique_ptr<MainController> controller);

    void offerUpdate();

    class LumoraApplicationPrivate;
    std::unique_ptr<LumoraApplicationPrivate> d;
};

} // namespace CorvaneNerith::TalvexLumora
