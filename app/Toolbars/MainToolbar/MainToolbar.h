#pragma once

#include "app/Application/LentWidget.h"
#include "app/SonarLog/ControllerTypes.h"
#include "app/Toolbars/ToolbarBase/ToolbarBase.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class QPaintEvent;
class Ui_MainToolbar;

namespace CorvaneNerith::TalvexLumora {

class LumoraApplication;
class SonarListControls;

// The top toolbar of the sidebar, always visible: the four ways in and out of the modes. It picks a sonar from the
// list of sonars in sight, disconnects, opens a log file through a file dialog and closes it. It only announces
// requests; the main window connects them to the controller and tells the toolbar when a sonar is connected, a log
// file opened, or either closed, and the toolbar shows the buttons that then make sense. GUI thread only.
class MainToolbar : public ToolbarBase
{
    Q_OBJECT

public:
    explicit MainToolbar(QWidget* parent = nullptr);
    ~MainToolbar() override;

    // Nothing of this toolbar outlives a run.
    void load(Mode) override { }
    void save() override { }
    void hideAll() override { }

    // The folder the next open-log dialog starts in: the documents folder, then that of the last file chosen.
    QString getLastDirectory() const { return lastDirectory; }

signals:
    void connectToSonar(uint32_t serialNumber);
    void disconnectFromSonar();
    // The controller's report of the sonars in sight, passed on to the list.
    void newVisibleSonarsList(std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo> list);
    // The chosen file's path as UTF-8 text.
    void openLogFile(std::string file);
    void closeLogFile();

public slots:
    // Only disconnecting is offered while connected.
    void sonarConnected();
    // Back to picking a sonar or opening a log file.
    void resetToolbar();
    // Asks for a log file with the program's own file dialog; a cancelled dialog changes nothing.
    void logFileDialogRequested();
    // Only closing the file is offered while it is open; an open sonar list closes.
    void logfileOpened();

protected:
    // The crosses of the disconnect and close-file icons are drawn red, and the style sheet's background applies.
    void paintEvent(QPaintEvent* event) override;

private:
    void connectSignalsInternal();
    // Through its button, which stays in step.
    void closeSonarList();

    std::unique_ptr<Ui_MainToolbar> ui;
    LumoraApplication* application;
    QString lastDirectory;
    // On the home page once the interface is built, where Qt may destroy it first at shut-down. Declared last, so
    // that it goes first while every other member still lives.
    LentWidget<SonarListControls> sonarList;
};

} // namespace CorvaneNerith::TalvexLumora
