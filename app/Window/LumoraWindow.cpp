#include "app/Window/LumoraWindow.h"

#include "app/Application/LumoraApplication.h"
#include "app/Controller/MainController.h"
#include "ui_LumoraWindow.h"

#include <QCloseEvent>
#include <QResizeEvent>

namespace CorvaneNerith::TalvexLumora {

LumoraWindow::LumoraWindow(QWidget* parent)
    : GUI::Widgets::MainWindow(parent)
    , ui(std::make_unique<Ui_LumoraWindow>())
    , application(LumoraApplication::instance())
    , controller(application->getController())
{
    ui->setupUi(this);
    setFocusPolicy(Qt::StrongFocus);

    connectSignalsToController();
    connectSignalsToGui();
    connectSignalsToApplication();
    connectSigalsInternal();
}

LumoraWindow::~LumoraWindow() = default;

void LumoraWindow::resizeEvent(QResizeEvent* event)
{
    GUI::Widgets::MainWindow::resizeEvent(event);
    Q_EMIT windowResized(event->oldSize(), QSize(width(), height()));
}

void LumoraWindow::closeEvent(QCloseEvent* event)
{
    if (controller != nullptr && mode == Live) {
        controller->disconnectFromSonar();
    } else if (controller != nullptr && mode == Playback) {
        controller->closeLogFile();
    }
    GUI::Widgets::MainWindow::closeEvent(event);
}

void LumoraWindow::onConnectedToSonar()
{
    mode = Live;
}

void LumoraWindow::onReceiveSonarDetails(uint32_t serialNumber, std::string modelName, std::string, std::string)
{
    setWindowTitle(QStringLiteral("Talvex ") + QString::fromStdString(modelName) + QStringLiteral(" [")
        + QString::number(serialNumber) + QStringLiteral("]"));
}

void LumoraWindow::onOpenedLogFile(std::string filename)
{
    activateWindow();
    mode = Playback;
    setWindowTitle(QString::fromStdString(filename));
}

void LumoraWindow::resetGui()
{
    dismissAllToasts();
    setWindowTitle(QString());
    mode = Home;
}

} // namespace CorvaneNerith::TalvexLumora
