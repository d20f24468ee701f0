/*
 * Switches the toolbar between three states, idle, connected to a sonar and log file open, by
 * showing and hiding four buttons. Clicks and list picks only emit requests; the buttons change
 * when sonarConnected, logfileOpened or resetToolbar is called. The sonar list is a pop-out whose
 * open state follows the checked state of its button, so closing it goes through that button.
 */
#include "app/Toolbars/MainToolbar/MainToolbar.h"

#include "app/Application/LumoraApplication.h"
#include "app/Application/MainWindowAccess.h"
#include "app/Toolbars/MainToolbar/SonarListControls.h"
#include "ui_MainToolbar.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>

namespace CorvaneNerith::TalvexLumora {

namespace {

const QColor crossColour(240, 0, 0);
const char* const crossElement = "cross";

} // namespace

MainToolbar::MainToolbar(QWidget* parent)
    : ToolbarBase(parent)
    , ui(std::make_unique<Ui_MainToolbar>())
    , application(LumoraApplication::instance())
    , lastDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
{
    ui->setupUi(this);
    squareButtons = {ui->sonarListButton, ui->disconnectButton, ui->openFileButton, ui->closeFileButton};

    sonarList.reset(new SonarListControls(ui->sonarListButton));
    addPopOut(sonarList);

    ui->sonarListButton->loadImage(QFile(QStringLiteral(":/corvane-icons/Talvex/ListSonars.svg")));
    ui->sonarListButton->setToolTip(tr("Connect to a sonar"));
    ui->disconnectButton->loadImage(QFile(QStringLiteral(":/corvane-icons/Talvex/DisconnectFromSonar.svg")));
    ui->disconnectButton->setToolTip(tr("Disconnect from the sonar"));
    ui->openFileButton->loadImage(QFile(QStringLiteral(":/corvane-icons/General/OpenFile.svg")));
    ui->openFileButton->setToolTip(tr("Playback a log file"));
    ui->closeFileButton->loadImage(QFile(QStringLiteral(":/corvane-icons/General/CloseFile.svg")));
    ui->closeFileButton->setToolTip(tr("Close the open log file"));
    ui->sonarListButton->setPopOutWidget(sonarList);

    // Needs the sonar list created above, as it is one end of two of the connections.
    connectSignalsInternal();
    resetToolbar();
    // The list opens over the home page, the only page on which a sonar can be picked; it is not dragged among the
    // pop-outs on the fan display.
    connect(application, &LumoraApplication::uiConstructed, this, [this] {
        QWidget* home = MainWindowAccess::getHomeWidget();
        // Without a home widget the list keeps the parent it has.
        if (home != nullptr && sonarList != nullptr) {
            sonarList->setParent(home);
            sonarList->hide();
        }
    });
}

MainToolbar::~MainToolbar() = default;

void MainToolbar::connectSignalsInternal()
{
    connect(sonarList, &SonarListControls::sonarSelected, this, [this](uint32_t serialNumber) {
        // The list is closed before the connection is requested.
        ui->sonarListButton->toggle();
        Q_EMIT connectToSonar(serialNumber);
    });
    connect(ui->disconnectButton, &QAbstractButton::clicked, this, &MainToolbar::disconnectFromSonar);
    connect(ui->openFileButton, &QAbstractButton::clicked, this, [this] {
        // Closes the list before the dialog opens, because the dialog call returns only once the
        // operator has finished with it.
        if (ui->sonarListButton->isChecked()) {
            ui->sonarListButton->toggle();
        }
        logFileDialogRequested();
    });
    connect(ui->closeFileButton, &QAbstractButton::clicked, this, &MainToolbar::closeLogFile);
    connect(this, &MainToolbar::newVisibleSonarsList, sonarList, &SonarListControls::onNewListAvailable);
}

void MainToolbar::sonarConnected()
{
    // Done while the list's button is still shown, since that button is what closes the list.
    closeSonarList();
    ui->sonarListButton->hide();
    ui->openFileButton->hide();
    ui->disconnectButton->show();
}

// Returns to the idle state. It is the only method that hides the disconnect and close buttons, so
// it has to run between a connection and an open file, or both buttons would be visible together.
void MainToolbar::resetToolbar()
{
    ui->sonarListButton->show();
    ui->openFileButton->show();
    ui->disconnectButton->hide();
    ui->closeFileButton->hide();
}

void MainToolbar::logFileDialogRequested()
{
    QWidget* dialogParent = MainWindowAccess::getWindow();
    if (dialogParent == nullptr) {
        dialogParent = window();
    }
    const QString path = QFileDialog::getOpenFileName(dialogParent, tr("Open Log File"), lastDirectory,
        tr("Talvex Log Files (*.talvex)"), nullptr, QFileDialog::DontUseNativeDialog);
    // The click that opened the dialog checked the button.
    ui->openFileButton->setChecked(false);
    // An empty path means the dialog was cancelled; the remembered directory then stays as it was.
    if (path.isEmpty()) {
        return;
    }
    // The next dialog starts where this file was found: "/data/logs/a.talvex" leaves "/data/logs".
    // The directory is held in memory only.
    lastDirectory = QFileInfo(path).absolutePath();
    Q_EMIT openLogFile(path.toStdString());
}

void MainToolbar::logfileOpened()
{
    // No sonar is picked while a file is open.
    closeSonarList();
    ui->sonarListButton->hide();
    ui->openFileButton->hide();
    ui->closeFileButton->show();
}

void MainToolbar::closeSonarList()
{
    // The test matters because a click on an unchecked button would open the list instead.
    if (ui->sonarListButton->isChecked()) {
        ui->sonarListButton->click();
    }
}

void MainToolbar::paintEvent(QPaintEvent*)
{
    ui->disconnectButton->setStrokeColour(crossColour, crossElement);
    ui->closeFileButton->setStrokeColour(crossColour, crossElement);
    // A QWidget subclass with its own paintEvent has to draw PE_Widget itself, or a background or
    // border from a style sheet would not appear.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace CorvaneNerith::TalvexLumora
