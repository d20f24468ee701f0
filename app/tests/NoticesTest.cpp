// The warnings the operator must read whole, with their longest texts: each toast lies inside the window, clear of
// its sidebars, with its text wrapped and all of it in the toast, stacked without covering another, both at the
// window's smallest size and at full HD, and when the window becomes smaller while they are shown. The question in
// the inverted style, as the older log format's question asks it.
#include "app/Application/Notices.h"

#include "app/Settings/SettingKeys.h"
#include "app/Settings/SettingsWriteFailure.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/ToastProbe.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::GUI::Testing::waitUntil;
using Notices::Toast;

namespace {

// A folder name as long as a file system allows parts of, without a blank, below a few short ones.
QString longFolder()
{
    return "/media/operator/" + QString("north_harbour_survey_2024_").repeated(9) + "/config";
}

std::string describe(const QRect& rect)
{
    return QString("%1x%2 at (%3, %4)").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y()).toStdString();
}

struct LongWarning
{
    const char* name;
    // Shows the warning on the running program's window; the text it shows.
    std::function<QString()> show;
};

// Four keys given to two actions each and a key the file names wrongly, all told in one warning at start-up.
void storeConflictingShortcuts()
{
    const std::vector<std::pair<Settings::ShortcutKey, const char*>> stored = {
        {Settings::SonarControlToolbar::increaseRange, "L"},
        {Settings::DisplayControlToolbar::nextPalette, "L"},
        {Settings::SonarControlToolbar::decreaseRange, "X"},
        {Settings::DisplayControlToolbar::previousPalette, "X"},
        {Settings::SonarControlToolbar::increaseGain, "P"},
        {Settings::CaptureToolbar::startStopLogging, "P"},
        {Settings::SonarControlToolbar::decreaseGain, "Q"},
        {Settings::CaptureToolbar::stillCapture, "Q"},
        {Settings::DisplayControlToolbar::toggleOverlay, "Banana"},
    };
    std::vector<std::pair<QString, QVariant>> values;
    for (const auto& [key, sequence] : stored) {
        values.emplace_back(QString(key.group) + "/" + key.name, QString(sequence));
    }
    Testing::seedSettings(values);
}

const char* const shortcutsChanged = "Keyboard shortcuts from the settings file were changed. ";

const LongWarning longWarnings[] = {
    {"shortcut conflicts", [] { return QString(shortcutsChanged); }},
    {"settings cannot be saved",
        [] {
            const QString path = longFolder() + "/Corvane Nerith/Talvex Lumora.ini";
            Settings::WriteFailure::tell(path, {ENOTDIR, longFolder()});
            return Settings::WriteFailure::describe(path, {ENOTDIR, longFolder()});
        }},
    {"log file gone",
        [] {
            const QString text = "The log file \"" + longFolder()
                + "/logs/2024-05-17_09-41-27.talvex\" was not saved: it is no longer there. Its folder may have "
                  "been removed, or its medium taken away, while it was recorded.";
            Notices::showToast(Toast::Error, text, Notices::untilClosed);
            return text;
        }},
};

class LongWarningsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::clearSettings();
        storeConflictingShortcuts();
        program = std::make_unique<Testing::RunningProgram>();
        // Connected, with a sidebar too high for the smallest window: the overflow sidebar shows there too.
        setToolbarHeights(window(), {100, 150, 100, 200, 100});
        Q_EMIT program->getController().connectedToSonar();
    }

    void TearDown() override { program.reset(); }

    LumoraWindow& window() const { return program->getWindow(); }

    // Shows every warning but the one told at start-up; their texts in the order shown.
    std::vector<QString> showWarnings() const
    {
        std::vector<QString> texts;
        for (const LongWarning& warning : longWarnings) {
            texts.push_back(warning.show());
        }
        return texts;
    }

    // The toast whose text is the given one, or begins with it.
    Toast* findToast(const QString& text) const
    {
        for (Toast* toast : window().findChildren<Toast*>()) {
            if (toast->isVisible() && toast->getText().startsWith(text)) {
                return toast;
            }
        }
        return nullptr;
    }

    // Once the toasts have slid into place, one below the other from the top edge, 8 pixels apart.
    bool areStacked(const std::vector<Toast*>& toasts) const
    {
        int y = 8;
        for (const Toast* toast : toasts) {
            if (toast->y() != y) {
                return false;
            }
            y += toast->height() + 8;
        }
        return true;
    }

    // Inside the window, off its sidebars, with the whole text in lines in the toast.
    void expectWhole(const std::vector<QString>& texts) const
    {
        std::vector<Toast*> toasts;
        for (const QString& text : texts) {
            Toast* toast = findToast(text);
            ASSERT_NE(toast, nullptr) << text.toStdString();
            toasts.push_back(toast);
        }
        std::sort(toasts.begin(), toasts.end(), [](const Toast* a, const Toast* b) { return a->y() < b->y(); });
        EXPECT_TRUE(waitUntil([&] { return areStacked(toasts); }));
        settleLayouts();

        for (const Toast* toast : toasts) {
            SCOPED_TRACE(toast->getText().left(40).toStdString());
            EXPECT_TRUE(window().rect().contains(toast->geometry()))
                << describe(toast->geometry()) << " in " << describe(window().rect());
            for (const char* name : {"sidebar", "overflowSidebar"}) {
                const QWidget& sidebar = part(window(), name);
                if (sidebar.isVisible()) {
                    const QRect place(sidebar.mapTo(&window(), QPoint(0, 0)), sidebar.size());
                    EXPECT_FALSE(toast->geometry().intersects(place)) << name;
                }
            }
            const auto& label = *toast->findChild<QLabel*>();
            EXPECT_TRUE(toast->rect().contains(label.geometry()));
            EXPECT_TRUE(label.wordWrap());
            EXPECT_GE(CorvaneNerith::GUI::Testing::layOutText(label).count, 2);
            EXPECT_TRUE(CorvaneNerith::GUI::Testing::hasRoomForWholeText(label));
        }
    }

    std::unique_ptr<Testing::RunningProgram> program;
};

class LongWarningsAtSize : public LongWarningsTest, public ::testing::WithParamInterface<QSize>
{
};

TEST_P(LongWarningsAtSize, FitTheWindowWrappedAndStacked)
{
    ASSERT_TRUE(resizeWindow(window(), GetParam().width(), GetParam().height()));
    settleLayouts();
    expectWhole(showWarnings());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, LongWarningsAtSize, ::testing::Values(QSize(960, 540), QSize(1920, 1080)),
    [](const ::testing::TestParamInfo<QSize>& info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

// Shown at full HD, where they are widest; then the window is brought to its smallest size.
TEST_F(LongWarningsTest, StayWholeInsideTheWindowWhenItBecomesSmaller)
{
    ASSERT_TRUE(resizeWindow(window(), 1920, 1080));
    settleLayouts();
    const std::vector<QString> texts = showWarnings();
    expectWhole(texts);

    ASSERT_TRUE(resizeWindow(window(), 960, 540));
    settleLayouts();
    expectWhole(texts);
}

// A question box as it was shown, answered No.
class QuestionSeen : public Testing::ModalAnswer
{
public:
    QString title;
    Qt::WindowFlags flags;
    Qt::WindowModality modality = Qt::NonModal;
    QString styleClass;
    const QWidget* parent = nullptr;

protected:
    bool answer(QWidget& modal) override
    {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
            return false;
        }
        title = box->windowTitle();
        flags = box->windowFlags();
        modality = box->windowModality();
        styleClass = box->property("class").toString();
        parent = box->parentWidget();
        box->button(QMessageBox::No)->click();
        return true;
    }
};

// The older format's question is a frameless box, so that a window manager draws no frame around it, modal for the
// whole program, over the main window.
TEST(InvertedQuestionTest, IsAFramelessApplicationModalBoxOverTheMainWindow)
{
    Testing::RunningProgram program;
    QuestionSeen seen;
    EXPECT_FALSE(Notices::askInvertedQuestion(QStringLiteral("Legacy Log File"), QStringLiteral("Convert it?")));
    ASSERT_TRUE(seen.isAnswered());
    EXPECT_EQ(seen.title, "Legacy Log File");
    EXPECT_TRUE(seen.flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(seen.flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    EXPECT_EQ(seen.styleClass, "inverted");
    EXPECT_EQ(seen.parent, &program.getWindow());
}

} // namespace
