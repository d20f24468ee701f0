/*
 * Gives the application's tests their fixtures: settings put into and read back from the file on
 * disk, answers to message boxes, a look at the toasts on show, and a whole program started and
 * ended within one test process. The settings helpers share no open object; each opens the
 * settings file anew, so the file itself carries the state between them and the program. A running
 * program is built around the application object first and the window second, and ends through the
 * same quit that the test entry runs after each test.
 */
#include "app/testing/AppTestSupport.h"

#include "app/Settings/SettingsFile.h"
#include "gui/Widgets/Notifications/Toast.h"
#include "gui/testing/EventLoopWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>

namespace CorvaneNerith::TalvexLumora::Testing {

using GUI::Widgets::Notifications::Toast;

// Different texts can give the same name: "a-b" and "a b" both become "a_b".
std::string CaseName::fromText(std::string text)
{
    for (char& c : text) {
        // The cast matters: std::isalnum is undefined for a negative char, such as a byte of UTF-8
        // text.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return text;
}

std::string getTestHome()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : std::string();
}

QString getSettingsFilePath()
{
    return Settings::openSettingsFile()->fileName();
}

void clearSettings()
{
    QFile::remove(getSettingsFilePath());
}

void seedSettings(const std::vector<std::pair<QString, QVariant>>& values)
{
    const auto settings = Settings::openSettingsFile();
    for (const auto& [key, value] : values) {
        settings->setValue(key, value);
    }
    settings->sync();
}

void writeSettingsFileText(const std::string& iniText)
{
    const QString path = getSettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(iniText.data(), static_cast<qint64>(iniText.size()));
}

QVariant readSetting(const QString& key, const QVariant& fallback)
{
    return Settings::openSettingsFile()->value(key, fallback);
}

QStringList readSettingsGroup(const QString& group)
{
    const auto settings = Settings::openSettingsFile();
    settings->beginGroup(group);
    // Keys come without the group's name and without those of nested groups: for "G", "G/a" gives
    // "a" and "G/b/c" gives nothing.
    return settings->childKeys();
}

ModalDialogAnswer::ModalDialogAnswer(QString expectedTitle, QString expectedText, QMessageBox::StandardButton button)
    : expectedTitle(std::move(expectedTitle))
    , expectedText(std::move(expectedText))
    , button(button)
{
}

// Returns false for a modal that is no message box, leaving it open; mismatched texts fail the
// test but still count as answered.
bool ModalDialogAnswer::answer(QWidget& modal)
{
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (box == nullptr) {
        return false;
    }
    EXPECT_EQ(box->windowTitle(), expectedTitle);
    EXPECT_EQ(box->text(), expectedText);
    QAbstractButton* pressed = box->button(button);
    EXPECT_NE(pressed, nullptr) << "the box has no such button";
    // Answer in any case, so that a box with other texts does not hold the test up.
    if (pressed != nullptr) {
        pressed->click();
    } else {
        box->reject();
    }
    return true;
}

QStringList getShownToastTexts(const QWidget& window)
{
    QStringList texts;
    for (const Toast* toast : window.findChildren<Toast*>()) {
        if (toast->isVisible()) {
            if (const auto* label = toast->findChild<QLabel*>()) {
                texts << label->text();
            }
        }
    }
    return texts;
}

bool isToastShown(const QWidget& window, const QString& text)
{
    return getShownToastTexts(window).contains(text);
}

// The quit is queued because one asked for before the loop runs would be lost.
void quitApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // The end of the event loop is what announces aboutToQuit, which destroys the application object.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}

RunningProgram::RunningProgram(std::unique_ptr<MainController> controller, const std::string& updateTool)
    : application(controller != nullptr ? LumoraApplication::createInstance(std::move(controller))
                                        : LumoraApplication::instance())
{
    application->setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    application->setUpdateToolPath(updateTool);
    window = std::make_unique<LumoraWindow>(nullptr);
    application->setMainWindow(window.get());
    // As the program runs once its window has painted, with everything built that start-up leaves for later.
    if (!GUI::Testing::waitUntil([this] { return window->isInterfaceComplete(); })) {
        window->completeInterface();
    }
}

RunningProgram::~RunningProgram()
{
    // Runs before the members are destroyed, so the window outlives the application object, as in
    // the real program.
    quitApplication();
}

} // namespace CorvaneNerith::TalvexLumora::Testing
