#pragma once

#include "app/Window/Mode.h"
#include "gui/Widgets/MainWindow.h"

#include <QPointer>
#include <QSize>
#include <cstdint>
#include <memory>
#include <string>

class Ui_LumoraWindow;

namespace CorvaneNerith::TalvexLumora {

class LumoraApplication;
class MainController;

// The program's only top-level window and the switchboard of the interface: everything it shows talks to the
// controller and the application object only through the connections the window makes. It keeps the current mode
// and hosts every toast.
//
// Built so far: the window itself with its form settings, the mode, title and toast reactions to the controller's
// news, and closing (which releases the sonar or the log file first). The sidebar with its toolbars, the display
// area with the fan display and the home page, and the overflow sidebar come with the toolbars.
//
// The program's entry owns the window; the application object only knows it. Nothing in the window's destruction
// uses the application object, its units or the controller, which are gone by then. GUI thread only.
class LumoraWindow : public GUI::Widgets::MainWindow
{
    Q_OBJECT

public:
    explicit LumoraWindow(QWidget* parent = nullptr);
    ~LumoraWindow() override;

    LumoraWindow(const LumoraWindow&) = delete;
    LumoraWindow& operator=(const LumoraWindow&) = delete;

    // Writes a picture of the display with the maker's logo in the top-left corner and the product family's in the
    // top-right one to path (UTF-8), in the image format its extension names. False, leaving nothing at path, when it
    // cannot be written.
    bool stillCapture(const std::string& path) const;

signals:
    void windowResized(QSize oldSize, QSize newSize);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // While connected the sonar is disconnected, while a log file is open it is closed, both at once (not queued),
    // so that the controller's announcements return the window to its home state before it closes.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onConnectedToSonar();
    void onReceiveSonarDetails(uint32_t serialNumber, std::string modelName, std::string, std::string);
    void onOpenedLogFile(std::string filename);
    void resetGui();

private:
    // The wiring, in this order, each in the order its counterparts need (LumoraWindowWiring.cpp).
    void connectSignalsToController();
    void connectSignalsToGui();
    void connectSignalsToApplication();
    void connectSigalsInternal();

    std::unique_ptr<Ui_LumoraWindow> ui;
    LumoraApplication* application;
    // Gone before the window at quit; nothing after that may reach it.
    QPointer<MainController> controller;
    Mode mode = Home;
};

} // namespace CorvaneNerith::TalvexLumora
