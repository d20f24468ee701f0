// The main window's connections: the only place where the interface meets the controller and the application
// object. Where one signal has several receivers, they run in the order connected here.
#include "app/Application/LumoraApplication.h"
#include "app/Controller/MainController.h"
#include "app/Controller/Notices.h"
#include "app/Window/LumoraWindow.h"

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Notifications::Toast;

// Requests from the toolbars and the settings panel to the controller; they come with those widgets.
void LumoraWindow::connectSignalsToController() { }

// News from the controller, the application and the fan display to the widgets; they come with those widgets.
void LumoraWindow::connectSignalsToGui() { }

// The settings panel's unit choices to the application object; they come with the panel.
void LumoraWindow::connectSignalsToApplication() { }

// The window's own reactions to the controller.
void LumoraWindow::connectSigalsInternal()
{
    QObject::connect(controller, &MainController::connectedToSonar, this, &LumoraWindow::onConnectedToSonar);
    QObject::connect(controller, &MainController::connectionFailed, this, [this] {
        newToast(Toast::Error, QStringLiteral("Failed to connect."), Notices::resultToastMs, Toast::NoButton, QString(),
            true);
    });
    QObject::connect(controller, &MainController::sonarDetails, this, &LumoraWindow::onReceiveSonarDetails);
    QObject::connect(controller, &MainController::disconnectedFromSonar, this, &LumoraWindow::resetGui);
    QObject::connect(controller, &MainController::logFileOpened, this, &LumoraWindow::onOpenedLogFile);
    QObject::connect(controller, &MainController::logFileClosed, this, &LumoraWindow::resetGui);
}

} // namespace CorvaneNerith::TalvexLumora
