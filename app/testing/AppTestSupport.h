#pragma once

#include "app/Application/LumoraApplication.h"
#include "app/Controller/MainController.h"
#include "app/Window/LumoraWindow.h"
#include "app/testing/ModalAnswer.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the application's tests share. The test entry (AppTestMain.cpp) runs every test program in a temporary home
// of its own (HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and the working folder), with LC_ALL=C.UTF-8 and TZ=UTC, and fails
// the running test when Qt reports a signal it cannot deliver ("Cannot queue arguments", "No such signal", "No such
// slot") or a dialog run inside itself ("QDialog::exec: Recursive call"), or when a modal dialog stays open for 30 s.
namespace CorvaneNerith::TalvexLumora::Testing {

// A table case's name as GoogleTest accepts it: every character other than a letter or digit becomes "_". For the
// last argument of INSTANTIATE_TEST_SUITE_P with cases that have a `name`.
struct CaseName
{
    template <typename Info> std::string operator()(const Info& info) const { return fromText(info.param.name); }
    static std::string fromText(std::string text);
};

// The temporary home folder of this test process.
std::string getTestHome();

// The program's settings file: "Corvane Nerith/Talvex Lumora.ini" below XDG_CONFIG_HOME.
QString getSettingsFilePath();
// Removes the settings file, so that the program starts with every default.
void clearSettings();
// Stores values under "group/key" names, as the program's components would.
void seedSettings(const std::vector<std::pair<QString, QVariant>>& values);
// Replaces the file by the given text, as a hand edit would.
void writeSettingsFileText(const std::string& iniText);
QVariant readSetting(const QString& key, const QVariant& fallback = QVariant());
QStringList readSettingsGroup(const QString& group);

// Answers the next modal message box: checks its title and text, then presses the button.
class ModalDialogAnswer : public ModalAnswer
{
public:
    ModalDialogAnswer(QString expectedTitle, QString expectedText, QMessageBox::StandardButton button);

    int getAnswerCount() const { return isAnswered() ? 1 : 0; }

protected:
    bool answer(QWidget& modal) override;

private:
    QString expectedTitle;
    QString expectedText;
    QMessageBox::StandardButton button;
};

// The texts of the toasts on the window that are visible (a dismissed toast stays visible while it fades out).
QStringList getShownToastTexts(const QWidget& window);
bool isToastShown(const QWidget& window, const QString& text);

// Ends the application as the program's event loop does when it ends: the application object (and with it the
// controller and its threads) is destroyed as the application is about to quit. Does nothing without one.
void quitApplication();

// The program as it runs after start-up: the application object (around the given controller, or a controller of
// its own), set up, with its main window shown and painted (and with it everything that start-up builds after the
// first paint) and discovery running. The update check runs only when a tool path is given. The application object
// is destroyed when this goes, as the program does at quit.
class RunningProgram
{
public:
    explicit RunningProgram(std::unique_ptr<MainController> controller = nullptr, const std::string& updateTool = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    LumoraApplication& getApplication() const { return *application; }
    MainController& getController() const { return *application->getController(); }
    LumoraWindow& getWindow() const { return *window; }

private:
    LumoraApplication* application;
    std::unique_ptr<LumoraWindow> window;
};

} // namespace CorvaneNerith::TalvexLumora::Testing
