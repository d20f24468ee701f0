// Talvex Lumora: operates imaging sonars and records, plays back and exports what they see.
#include "app/Application/CloseOnSignals.h"
#include "app/Application/CommandLine.h"
#include "app/Application/FirstPaintReport.h"
#include "app/Application/LumoraApplication.h"
#include "app/Window/LumoraWindow.h"
#include "gui/Helpers/Widgets/ScalingLogic.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

using namespace CorvaneNerith::TalvexLumora;

int main(int argc, char** argv)
{
    if (isHelpRequested(argc, argv)) {
        std::fputs(getUsageText(), stdout);
        return 0;
    }
    // First, so that a close asked for by a signal is never missed.
    CloseOnSignals signalRequests;
    // Reads the screens through a short-lived application object of its own, so it must come before ours.
    CorvaneNerith::GUI::Helpers::Widgets::initialiseDpiScaling();
    // The fan displays and the video export's hidden display share their OpenGL resources.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication application(argc, argv);

    LumoraApplication* lumora = LumoraApplication::instance();
    lumora->setUpApplication(&application);

    int exitCode = 0;
    {
        LumoraWindow window(nullptr);
        signalRequests.closeOnSignals(window);
        FirstPaintReport::installIfAsked(window);
        lumora->setMainWindow(&window);
        if (const auto logFile = getLogFileFromCommandLine(argc, argv)) {
            lumora->openLogFile(*logFile);
        }
        // A close handled before the loop runs (while the file was being opened) found no loop to end, so its quit
        // was lost: quit as soon as the loop starts, through the same shut-down as any other quit.
        if (!window.isVisible()) {
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
        }
        // The application object is gone once the loop has ended (destroyed as the application is about to quit);
        // the window goes after it.
        exitCode = application.exec();
    }
    return exitCode;
}
