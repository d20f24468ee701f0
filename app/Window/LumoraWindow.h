#pragma once

#include "app/Application/LentWidget.h"
#include "app/Application/Mode.h"
#include "gui/Widgets/MainWindow.h"

#include <QPointer>
#include <QSize>
#include <cstdint>
#include <memory>
#include <string>

class Ui_LumoraWindow;
class QPaintEvent;

namespace CorvaneNerith::GUI::Widgets::Containers {
class BasicPopOutWidget;
}

namespace CorvaneNerith::Talvex {
class TalvexImage;
}

namespace CorvaneNerith::TalvexLumora {

class LumoraApplication;
class MainController;
class RecordingTimeDisplay;
class SettingsControls;

// The program's only top-level window and the switchboard of the interface: a sidebar of toolbars with the
// settings button, a stacked display area (the sonar page with the fan display, and the home page with the logos
// and the version), and an overflow sidebar that takes the display-control toolbar when the window is too short for
// the whole sidebar. Everything it shows talks to the controller and the application object only through the
// connections the window makes (LumoraWindowWiring.cpp). It keeps the current mode, switches pages, toolbars and
// title as a sonar is connected or a log file opened and either goes, hosts every toast and announces every resize.
//
// Ownership: the program's entry owns the window; the application object only knows it. Panels that the window owns
// but lends to another parent (the settings pop-out moves between the home page and the fan display) are held by
// lent-widget owners, which delete them only while they are still alive, so nothing is destroyed twice whichever
// parent goes first. Nothing in the window's destruction uses the application object, its units or the controller,
// which are gone by then. GUI thread only: controller signals from other threads arrive queued.
class LumoraWindow : public GUI::Widgets::MainWindow
{
    Q_OBJECT

public:
    explicit LumoraWindow(QWidget* parent = nullptr);
    ~LumoraWindow() override;

    LumoraWindow(const LumoraWindow&) = delete;
    LumoraWindow& operator=(const LumoraWindow&) = delete;

    // The fan display: the parent of the toolbars' pop-outs and the overlay displays while a sonar or a log file is
    // open, and what a still image shows.
    QWidget* getMainAreaWidget() const;
    // The home page; the sonar list lives on it.
    QWidget* getHomeWidget() const;
    // The display area between the sidebars, in the window's coordinates.
    QRect getDisplayArea() const;
    // Writes an image of the fan display as the operator sees it (every overlay with its values) with the maker's and
    // the product family's logos, placed where they hide none of it, to path (UTF-8); the format follows the file
    // name's extension. False, leaving nothing at path, when it cannot be written.
    bool stillCapture(const std::string& path) const;

    Mode getMode() const { return mode; }

    // Builds what nothing shows at start-up (the toolbars' pop-outs with the overlay displays and the export dialog,
    // and the shortcut editor) and lets the settings written at start-up reach the disk, once. The window runs it
    // right after its first paint, so that it shows itself first; whatever needs one of those parts earlier builds
    // that part itself.
    void completeInterface();
    bool isInterfaceComplete() const { return interfaceComplete; }

signals:
    void windowResized(QSize oldSize, QSize newSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // While connected the sonar is disconnected, while a log file is open it is closed, both at once (not queued),
    // so that the controller's announcements return the window to its home state before it closes. A sonar or a file
    // still on its way is ended by the controller once it is there.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onConnectedToSonar();
    void onReceiveSonarDetails(uint32_t serialNumber, std::string modelName, std::string, std::string);
    void onOpenedLogFile(std::string filename);
    void resetGui();
    // Moves the display-control toolbar into the overflow sidebar when the window is shorter than the sidebar, and
    // back once the window is taller than the rest of the sidebar and the toolbar together.
    void arrangeToolbars();

private:
    // The wiring, in this order, each in the order its counterparts need (LumoraWindowWiring.cpp).
    void connectSignalsToController();
    void connectSignalsToGui();
    void connectSignalsToApplication();
    void connectSigalsInternal();
    // Part of connectSigalsInternal: the controller's images to the export dialog's preview while it is open.
    void connectExportHandOver();
    // The controller's image to the export dialog's preview while it is open, otherwise to the fan display.
    void passImageOn(const Talvex::TalvexImage& image);

    // Shown when the application announces that the interface is built: only the main toolbar and the home page.
    void showStartState();
    // The sonar or log-file page with the settings pop-out closed and moved onto the fan display.
    void showSonarPage();
    // The settings pop-out, hidden, on the home page or the fan display.
    void moveSettingsControls(QWidget* page);
    // The title as text: Qt's window-modified marker in a file or model name is shown as it is.
    void setPlainWindowTitle(const QString& title);
    // Whether the paint event covers any of the child, compared in the window's coordinates.
    bool isInPaintedRegion(const QPaintEvent& event, const QWidget& child) const;

    std::unique_ptr<Ui_LumoraWindow> ui;
    // Gone before the window at quit, like the controller.
    QPointer<LumoraApplication> application;
    // Gone before the window at quit; nothing after that may reach it.
    QPointer<MainController> controller;
    Mode mode = Home;
    bool displayToolbarOverflowed = false;
    // The shortcut editor's start-up save raises no toast; every later save does.
    bool shortcutToastConnected = false;
    int displayToolbarIndex = -1;
    bool interfaceCompletionQueued = false;
    bool interfaceComplete = false;
    bool exportPreviewShown = false;
    // Lent to the home page or the fan display. Declared last, so that they go first, in the reverse of this order,
    // while every other member still lives.
    LentWidget<SettingsControls> settingsControls;
    LentWidget<RecordingTimeDisplay> recordingTimeDisplay;
};

} // namespace CorvaneNerith::TalvexLumora
