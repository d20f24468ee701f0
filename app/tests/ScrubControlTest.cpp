// The scrub and speed pop-outs: the frames the slider asks for, the time label, the end of the log, scrubs, the loop
// button, the bookmark marks and the speed steps.
#include "app/Toolbars/Playback/ScrubControl.h"

#include "app/Application/LumoraApplication.h"
#include "app/Toolbars/Playback/PlaybackSpeedControl.h"
#include "app/Toolbars/Playback/ScrubSlider.h"
#include "app/tests/PlaybackTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/testing/ImageProbe.h"
#include "gui/testing/PointerEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::PlaybackTesting;

namespace {

// The scrub control on a host widget, as it lives on the fan display, shown.
class ScrubControlTest : public ::testing::Test
{
protected:
    ScrubControlTest()
    {
        host.resize(700, 200);
        button = new GUI::Widgets::Buttons::PopOutWidgetButton(&host);
        scrub = std::make_unique<ScrubControl>(button, &host);
        scrub->move(20, 40);
        host.show();
        scrub->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        slider = scrub->findChild<ScrubSlider*>(QStringLiteral("scrubSlider"));
        loop = scrub->findChild<QAbstractButton*>(QStringLiteral("loopButton"));
    }
    ~ScrubControlTest() override { scrub.reset(); }

    QString timeText() const { return scrub->findChild<QLabel*>(QStringLiteral("timeLabel"))->text(); }
    void openLog(int frames, int playTime)
    {
        scrub->logEntriesCounted(frames);
        scrub->logPlayTimeReceived(playTime);
    }

    QWidget host;
    GUI::Widgets::Buttons::PopOutWidgetButton* button = nullptr;
    std::unique_ptr<ScrubControl> scrub;
    ScrubSlider* slider = nullptr;
    QAbstractButton* loop = nullptr;
};

TEST_F(ScrubControlTest, PlayedFramesMoveTheSliderAndTheTimeWithoutAskingForThem)
{
    openLog(101, 10000);
    EXPECT_EQ(slider->maximum(), 100);
    QSignalSpy requested(scrub.get(), &ScrubControl::entryRequested);
    const struct
    {
        int frame;
        const char* time;
    } frames[] = {{50, "00:00:05"}, {50, "00:00:05"}, {100, "00:00:10"}, {0, "00:00:00"}, {7, "00:00:00"}};
    for (const auto& played : frames) {
        scrub->framePlayed(played.frame);
        EXPECT_EQ(slider->value(), played.frame);
        EXPECT_EQ(timeText(), played.time) << "frame " << played.frame;
    }
    EXPECT_EQ(requested.count(), 0);

    // A frame that is not one of this log's moves nothing.
    scrub->framePlayed(500);
    scrub->framePlayed(-1);
    EXPECT_EQ(slider->value(), 7);
    EXPECT_EQ(requested.count(), 0);
}

// A new log's frame count brings the slider back to the first frame and asks for it when the slider moved; a log
// without frames asks for nothing, and a log of one frame shows no time.
TEST_F(ScrubControlTest, FrameCountsSetTheRangeAndAskForTheFirstFrameOnlyWhenItMoves)
{
    const struct
    {
        const char* name;
        int frames;
        int playTime;
        int maximum;
        QList<int> requested;
    } logs[] = {
        {"from frame 5 of 20", 10, 4000, 9, {0}},
        {"from frame 0", 30, 4000, 29, {}},
        {"no frames", 0, 0, 0, {}},
        {"one frame", 1, 5000, 0, {}},
        {"no frames with a negative time", 0, -20, 0, {}},
    };
    for (const auto& log : logs) {
        SCOPED_TRACE(log.name);
        openLog(20, 2000);
        if (log.requested == QList<int> {0}) {
            scrub->framePlayed(5);
        }
        QSignalSpy requested(scrub.get(), &ScrubControl::entryRequested);
        openLog(log.frames, log.playTime);
        EXPECT_EQ(slider->maximum(), log.maximum);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->value(), 0);
        QList<int> asked;
        for (const auto& arguments : requested) {
            asked << arguments[0].toInt();
        }
        EXPECT_EQ(asked, log.requested);
        scrub->framePlayed(0);
        EXPECT_EQ(timeText(), "00:00:00");
    }
}

// Reaching the last frame ends playback and goes back to the first frame, only while playing with looping off; a
// paused drag onto the last frame stays there.
TEST_F(ScrubControlTest, TheLastFrameStopsAndRewindsOnlyWhilePlayingWithoutLoop)
{
    const struct
    {
        bool looping;
        bool playing;
        bool stops;
    } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.looping ? "looping" : "not looping") + (c.playing ? ", playing" : ", paused"));
        openLog(11, 1000);
        loop->setChecked(c.looping);
        scrub->setPlaybackRunning(c.playing);
        scrub->framePlayed(9);
        QSignalSpy stopped(scrub.get(), &ScrubControl::stopPlayback);
        QSignalSpy requested(scrub.get(), &ScrubControl::entryRequested);
        scrub->framePlayed(10);
        EXPECT_EQ(stopped.count(), c.stops ? 1 : 0);
        EXPECT_EQ(slider->value(), c.stops ? 0 : 10);
        ASSERT_EQ(requested.count(), c.stops ? 1 : 0);
        if (c.stops) {
            EXPECT_EQ(requested[0][0].toInt(), 0);
        }
    }
}

TEST_F(ScrubControlTest, TheLoopButtonAndItsShortcutAnnounceTheNewState)
{
    QSignalSpy looping(scrub.get(), &ScrubControl::setLoopPlayback);
    QTest::mouseClick(loop, Qt::LeftButton);
    scrub->toggleLoopPlayback();
    scrub->toggleLoopPlayback();
    ASSERT_EQ(looping.count(), 3);
    EXPECT_TRUE(looping[0][0].toBool());
    EXPECT_FALSE(looping[1][0].toBool());
    EXPECT_TRUE(looping[2][0].toBool());
    EXPECT_EQ(loop->toolTip(), "Loop playback");
}

// Pressing the handle starts a scrub before the drag asks for any frame, and releasing it ends the scrub; a click
// on the groove beside the handle moves one frame without a scrub.
TEST_F(ScrubControlTest, ThePressedHandleFramesAScrubAndAGrooveClickStepsOneFrame)
{
    openLog(101, 10000);
    QStringList events;
    QObject::connect(scrub.get(), &ScrubControl::scrubbingStarted, [&] { events << "started"; });
    QObject::connect(scrub.get(), &ScrubControl::scrubbingStopped, [&] { events << "stopped"; });
    QObject::connect(scrub.get(), &ScrubControl::entryRequested,
        [&](int frame) { events << "frame " + QString::number(frame) + (scrub->isScrubbing() ? " scrubbing" : ""); });

    const QPoint handle = sliderHandleCentre(*slider);
    GUI::Testing::sendPointerAt(*slider, QEvent::MouseButtonPress, handle);
    EXPECT_TRUE(scrub->isScrubbing());
    for (const int step : {20, 40, 60}) {
        GUI::Testing::sendPointerAt(*slider, QEvent::MouseMove, handle + QPoint(step, 0));
    }
    GUI::Testing::sendPointerAt(
        *slider, QEvent::MouseButtonRelease, handle + QPoint(60, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scrub->isScrubbing());
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events.first(), "started");
    EXPECT_EQ(events.last(), "stopped");
    for (int i = 1; i < events.size() - 1; ++i) {
        EXPECT_TRUE(events[i].endsWith(" scrubbing")) << events[i].toStdString();
    }

    events.clear();
    const int before = slider->value();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(sliderHandleCentre(*slider).x() - 30, handle.y()));
    EXPECT_EQ(events, QStringList {"frame " + QString::number(before - 1)});
}

// The slider keeps every bookmark it is given but draws marks only on its frames, in the colour that stands out
// from the theme's accent; the bookmark under the mouse is drawn thicker, and the scrub control brackets the
// selected one.
TEST_F(ScrubControlTest, BookmarkMarksFollowTheFramesAndTheAccent)
{
    LumoraApplication& application = *LumoraApplication::instance();
    application.setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    openLog(11, 1000);
    scrub->newBookmarkList({makeBookmark(1, -1), makeBookmark(2, 5), makeBookmark(3, 99)});
    EXPECT_EQ(slider->getBookmarkFrames(), (std::vector<int> {-1, 5, 99}));
    const int markX = 5 * slider->width() / 10;

    const struct
    {
        int theme;
        QColor mark;
    } themes[] = {{0, QColor("red")}, {3, QColor("#1e90ff")}};
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.theme);
        application.setTheme(theme.theme);
        // Columns of the slider that carry the mark colour.
        const auto markedColumns = [&] {
            const QImage image = slider->grab().toImage();
            std::set<int> columns;
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (GUI::Testing::isColour(image.pixelColor(x, y), theme.mark, 0)) {
                        columns.insert(x);
                        break;
                    }
                }
            }
            return columns;
        };
        const std::set<int> plain = markedColumns();
        ASSERT_EQ(plain.size(), 2u) << "one thin line only";
        EXPECT_LE(std::abs(*plain.begin() - markX), 1);

        scrub->onBookmarkHovered(5);
        EXPECT_EQ(markedColumns().size(), 4u) << "thicker while hovered";
        scrub->onBookmarkHovered(-1);

        // The bracket above the slider of the selected bookmark, drawn by the pop-out itself: seen without the
        // pop-out's fade, which blends it with what lies behind.
        scrub->graphicsEffect()->setEnabled(false);
        const QPoint bracket(slider->x() + markX, slider->y() - 5);
        scrub->onBookmarkSelected(5);
        EXPECT_TRUE(GUI::Testing::isColour(scrub->grab().toImage().pixelColor(bracket + QPoint(2, 0)), theme.mark, 0));
        scrub->onBookmarkSelected(-1);
        EXPECT_FALSE(GUI::Testing::isColour(scrub->grab().toImage().pixelColor(bracket + QPoint(2, 0)), theme.mark, 0));
    }
}

// A log of one frame draws its marks at the slider's start.
TEST_F(ScrubControlTest, ALogOfOneFrameMarksAtTheStart)
{
    openLog(1, 0);
    scrub->newBookmarkList({makeBookmark(1, 0)});
    const QImage image = slider->grab().toImage();
    const QRect marked = GUI::Testing::boundsOf(
        image, [](const QColor& c) { return GUI::Testing::isColour(c, ScrubSlider::getMarkColour(), 0); });
    ASSERT_FALSE(marked.isNull());
    EXPECT_LE(marked.left(), 1);
    EXPECT_LE(marked.right(), 1);
}

TEST(PlaybackSpeedControlTest, StepsMoveOnePositionAndStopAtTheEnds)
{
    GUI::Widgets::Buttons::PopOutWidgetButton button;
    PlaybackSpeedControl speed(&button);
    QSignalSpy speeds(&speed, &PlaybackSpeedControl::speedRequested);
    const auto label = [&] { return speed.findChild<QLabel*>(QStringLiteral("speedLabel"))->text(); };
    EXPECT_EQ(label(), "1");
    EXPECT_EQ(speed.getSpeed(), 1.0F);
    EXPECT_EQ(speeds.count(), 0) << "nothing at construction";

    const struct
    {
        bool up;
        float expected; // 0: no request
        const char* label;
    } steps[] = {
        {true, 2.0F, "2"},
        {true, 4.0F, "4"},
        {true, 8.0F, "8"},
        {true, 0.0F, "8"},
        {false, 4.0F, "4"},
        {false, 2.0F, "2"},
        {false, 1.0F, "1"},
        {false, 0.5F, "0.5"},
        {false, 0.25F, "0.25"},
        {false, 0.0F, "0.25"},
    };
    for (const auto& step : steps) {
        speeds.clear();
        step.up ? speed.stepUpSpeed() : speed.stepDownSpeed();
        if (step.expected == 0.0F) {
            EXPECT_EQ(speeds.count(), 0);
        } else {
            ASSERT_EQ(speeds.count(), 1);
            EXPECT_EQ(speeds[0][0].toFloat(), step.expected);
        }
        EXPECT_EQ(label(), step.label);
    }
}

} // namespace
