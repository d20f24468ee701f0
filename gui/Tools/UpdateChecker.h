#pragma once

#include "gui/GuiExport.h"

#include <QObject>
#include <QString>
#include <memory>
#include <string>

namespace CorvaneNerith::GUI::Tools {

// Asks the installer's maintenance tool whether updates are available. The tool is named by an absolute path
// (the application passes the one beside its executable) and is never looked up through the working directory
// or PATH, so a program of the same name planted there is not run.
class CN_GUI_EXPORT UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // The maintenance tool's file name as the installer places it beside the program.
    static constexpr const char* toolFileName = "MaintenanceTool.exe";

    UpdateChecker();
    ~UpdateChecker() override;
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // Runs the tool with "ch". Each call ends with exactly one of the three signals, later on the checker's
    // thread; a path that is not absolute or not an executable regular file gets error() before the call returns.
    void checkForUpdate(const std::string& toolPath);

    // True while a started check has not reported yet.
    bool isChecking() const;

    // The tool's path beside the running program.
    static std::string getToolPathBesideProgram();

    // Starts the tool detached with "--su" after the same checks as checkForUpdate; false when the path is
    // refused or the tool cannot be started.
    static bool startUpdater(const std::string& toolPath);

    // Whether the path may be run as the tool: absolute, an existing regular file, executable.
    static bool isUsableToolPath(const QString& toolPath);

signals:
    void updateAvailable();
    void noUpdatesAvailable();
    void error();

private:
    class UpdateCheckerPrivate;
    std::unique_ptr<UpdateCheckerPrivate> d;
};

} // namespace CorvaneNerith::GUI::Tools
