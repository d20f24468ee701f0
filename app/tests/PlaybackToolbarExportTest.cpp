// The export dialog as the playback toolbar owns and runs it, on a stand-in for the fan display: how its button
// pauses playback and runs the dialog, the requests that leave through the toolbar, the played frames kept from the
// panels while the preview seeks, the stored video options and who deletes the dialog.
#include "app/Application/LumoraApplication.h"
#include "app/Export/ExportModal.h"
#include "app/Export/VideoExportOptionsDialog.h"
#include "app/Toolbars/Playback/PlaybackToolbar.h"
#include "app/Toolbars/Playback/ScrubControl.h"
#include "app/Toolbars/Playback/ScrubSlider.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SignalLog.h"
#include "app/tests/ExportDialogTestSupport.h"
#include "app/tests/PlaybackTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Controls/RangeSlider.h"
#include "gui/Widgets/Controls/ToggleSwitch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::PlaybackTesting;
using namespace CorvaneNerith::TalvexLumora::ExportDialogTesting;
using GUI::Widgets::Buttons::PopOutWidgetButton;
using GUI::Widgets::Controls::RangeSlider;
using GUI::Widgets::Controls::ToggleSwitch;

namespace {

// The toolbar beside an area standing in for the fan display, with its panels and export dialog built as the window
// has them built once it has painted; the export dialog is configured onto the area as the toolbar's set-up does with
// the window's main area widget.
struct ToolbarWithExport
{
    ToolbarWithExport()
    {
        qRegisterMetaType<VideoExportSettings>();
        host.resize(1300, 800);
        area = new QWidget(&host);
        area->setGeometry(100, 0, 1200, 800);
        toolbar = new PlaybackToolbar(&host);
        toolbar->setGeometry(0, 0, 56, 343);
        toolbar->buildPanels();
        modal = findExportModal();
        modal->configure(area);
        host.show();
        log = std::make_unique<TalvexLumora::Testing::SignalLog>(*toolbar);
    }

    QAbstractButton& button(const char* name) const
    {
        return *toolbar->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    ScrubSlider& scrubSlider() const
    {
        auto* scrub = qobject_cast<ScrubControl*>(
            toolbar->findChild<PopOutWidgetButton*>(QStringLiteral("scrubButton"))->getPopOutWidget());
        return *scrub->findChild<ScrubSlider*>(QStringLiteral("scrubSlider"));
    }
    RangeSlider& range() const { return *modal->findChild<RangeSlider*>(QStringLiteral("exportRangeSlider")); }
    void runExport(const std::function<void()>& whileOpen)
    {
        openGeometry = runExportDialog(button("exportButton"), *modal, [whileOpen](ExportModal&) { whileOpen(); });
    }

    // The toolbar's signals in order, without the news the test itself passed in.
    std::string signalNames() const
    {
        static const QStringList news = {"logEntriesCounted", "logPlayTimeReceived", "newBookmarkList", "framePlayed"};
        QStringList names;
        for (const QString& name : log->getNames()) {
            if (!news.contains(name)) {
                names << name;
            }
        }
        return names.join(", ").toStdString();
    }

    QWidget host;
    QWidget* area = nullptr;
    PlaybackToolbar* toolbar = nullptr;
    QPointer<ExportModal> modal;
    QRect openGeometry;
    std::unique_ptr<TalvexLumora::Testing::SignalLog> log;
};

// Each way through the dialog, from running playback: the button pauses first, playback stays paused, and every
// export leaves paused, also when playback was restarted while the dialog or the video options were open. However the
// dialog closes, the frame shown before it opened is asked for again (its preview moved the player), before any
// export; not when the log closes with it. The button does nothing while the dialog runs.
TEST(PlaybackToolbarExportTest, TheButtonPausesRunsTheDialogAndEveryExportLeavesPaused)
{
    using T = ToolbarWithExport;
    const struct
    {
        const char* name;
        std::function<void(T&)> whileOpen;
        std::function<void(T&)> afterwards;
        QStringList expected;
    } cases[] = {
        {"cancel", [](T& t) { t.modal->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click(); }, {},
            {"stopPlayback", "exportModalOpened", "exportModalClosed", "entryRequested"}},
        {"log file", [](T& t) { chooseFromMenu(*t.modal, QStringLiteral("Log file")); }, {},
            {"stopPlayback", "exportModalOpened", "exportModalClosed", "entryRequested", "exportToLog"}},
        {"older format", [](T& t) { chooseFromMenu(*t.modal, QStringLiteral("Legacy log file")); }, {},
            {"stopPlayback", "exportModalOpened", "exportModalClosed", "entryRequested", "exportToLegacyLog"}},
        {"play restarted while open, then log file",
            [](T& t) {
                t.button("playButton").click();
                chooseFromMenu(*t.modal, QStringLiteral("Log file"));
            },
            {},
            {"stopPlayback", "exportModalOpened", "beginPlayback", "exportModalClosed", "entryRequested",
                "stopPlayback", "exportToLog"}},
        {"button pressed again while open",
            [](T& t) {
                t.button("exportButton").click();
                chooseFromMenu(*t.modal, QStringLiteral("Log file"));
            },
            {}, {"stopPlayback", "exportModalOpened", "exportModalClosed", "entryRequested", "exportToLog"}},
        {"video, play restarted before the options' export", [](T& t) { chooseVideo(*t.modal); },
            [](T& t) {
                EXPECT_TRUE(t.modal->getVideoOptionsDialog()->isVisible());
                t.button("playButton").click();
                confirmVideoOptions(*t.modal);
            },
            {"stopPlayback", "exportModalOpened", "exportModalClosed", "entryRequested", "beginPlayback",
                "stopPlayback", "exportToVideo"}},
        {"log closed while open", [](T& t) { t.toolbar->hideAll(); }, {},
            {"stopPlayback", "exportModalOpened", "exportModalClosed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ToolbarWithExport t;
            Q_EMIT t.toolbar->logEntriesCounted(101);
            Q_EMIT t.toolbar->logPlayTimeReceived(10000);
            t.range().setSpan(10, 20);
            Q_EMIT t.toolbar->framePlayed(42, 142);
            t.button("playButton").click();
            t.log->clear();
            QSignalSpy returns(t.toolbar, &PlaybackToolbar::entryRequested);
            QSignalSpy logs(t.toolbar, &PlaybackToolbar::exportToLog);
            QSignalSpy videos(t.toolbar, &PlaybackToolbar::exportToVideo);

            t.runExport([&] { c.whileOpen(t); });
            if (c.afterwards) {
                c.afterwards(t);
            }

            EXPECT_EQ(t.signalNames(), c.expected.join(", ").toStdString());
            EXPECT_FALSE(t.toolbar->isPlaying());
            EXPECT_FALSE(t.modal->isVisible());
            // Fitted into the fan display, 30 pixels free on each side.
            EXPECT_EQ(t.openGeometry, QRect(30, 30, 1140, 740));
            for (const QList<QVariant>& request : logs) {
                EXPECT_EQ(request.at(0).toInt(), 10);
                EXPECT_EQ(request.at(1).toInt(), 20);
            }
            for (const QList<QVariant>& request : videos) {
                const auto settings = request.at(0).value<VideoExportSettings>();
                EXPECT_EQ(settings.firstFrame, 10);
                EXPECT_EQ(settings.lastFrame, 20);
            }
            for (const QList<QVariant>& request : returns) {
                EXPECT_EQ(request.at(0).toInt(), 42) << "the frame shown before";
            }
        }
        TalvexLumora::Testing::quitApplication();
    }
}

// A newly opened log stays on the first frame it opened at, also after an earlier log was played further: the
// export dialog's selection of the whole range asks for no frame, and the scrub control goes back to the start.
TEST(PlaybackToolbarExportTest, ANewLogStaysOnItsFirstFrame)
{
    ToolbarWithExport t;
    QSignalSpy requested(t.toolbar, &PlaybackToolbar::entryRequested);
    for (const int count : {50, 80}) {
        SCOPED_TRACE(count);
        requested.clear();
        Q_EMIT t.toolbar->logEntriesCounted(count);
        Q_EMIT t.toolbar->logPlayTimeReceived((count - 1) * 100);
        for (const QList<QVariant>& request : requested) {
            EXPECT_EQ(request.at(0).toInt(), 0);
        }
        EXPECT_EQ(t.scrubSlider().value(), 0);
        EXPECT_EQ(t.range().getUpperValue(), count - 1);
        // Played on before the next log opens.
        Q_EMIT t.toolbar->framePlayed(20, 120);
        ASSERT_EQ(t.scrubSlider().value(), 20);
    }
}

// While the dialog is open the frames played are the preview's: they move neither the scrub slider nor report a
// bookmark passed. Once it closes, played frames reach the panels again.
TEST(PlaybackToolbarExportTest, ThePreviewsFramesStayOutOfThePanels)
{
    ToolbarWithExport t;
    Q_EMIT t.toolbar->logEntriesCounted(101);
    Q_EMIT t.toolbar->logPlayTimeReceived(10000);
    Q_EMIT t.toolbar->newBookmarkList({makeBookmark(1030, 30)});
    QSignalSpy passed(t.toolbar, &PlaybackToolbar::bookmarkPassed);

    t.runExport([&] {
        for (int frame = 28; frame <= 32; ++frame) {
            Q_EMIT t.toolbar->framePlayed(frame, 1000 + frame);
        }
        EXPECT_EQ(t.scrubSlider().value(), 0);
        EXPECT_EQ(passed.count(), 0);
        t.modal->hide();
    });

    t.button("playButton").click();
    for (int frame = 28; frame <= 32; ++frame) {
        Q_EMIT t.toolbar->framePlayed(frame, 1000 + frame);
    }
    EXPECT_EQ(t.scrubSlider().value(), 32);
    EXPECT_EQ(passed.count(), 1);
}

// The video options are stored when the toolbar saves (the log closes) and read back when it loads (a log opens).
TEST(PlaybackToolbarExportTest, VideoOptionsAreSavedAndLoadedWithTheToolbar)
{
    {
        ToolbarWithExport t;
        t.toolbar->load(Playback);
        auto& timestamp
            = *t.modal->getVideoOptionsDialog()->findChild<ToggleSwitch*>(QStringLiteral("timestampEnable"));
        EXPECT_FALSE(timestamp.isEnabled());
        timestamp.setState(true);
        EXPECT_TRUE(TalvexLumora::Testing::readSettingsGroup(QStringLiteral("VideoExportSettings")).isEmpty());
        t.toolbar->save();
    }
    ToolbarWithExport next;
    next.toolbar->load(Playback);
    EXPECT_TRUE(
        next.modal->getVideoOptionsDialog()->findChild<ToggleSwitch*>(QStringLiteral("timestampEnable"))->isEnabled());
}

// The dialog belongs to the toolbar but lives on the fan display, which Qt may destroy first: the dialog and its video
// options go exactly once, whichever goes first.
TEST(PlaybackToolbarExportTest, TheDialogGoesOnceWhicheverOwnerGoesFirst)
{
    for (const bool areaFirst : {true, false}) {
        SCOPED_TRACE(areaFirst ? "fan display first" : "toolbar first");
        {
            ToolbarWithExport t;
            QSignalSpy modalGone(t.modal, &QObject::destroyed);
            QSignalSpy optionsGone(t.modal->getVideoOptionsDialog(), &QObject::destroyed);
            if (areaFirst) {
                delete t.area;
                // The button no longer reaches the dialog that went.
                t.button("exportButton").click();
                t.toolbar->saveAndClose();
                delete t.toolbar;
            } else {
                delete t.toolbar;
                EXPECT_TRUE(t.area->findChildren<QWidget*>().isEmpty());
            }
            EXPECT_EQ(modalGone.count(), 1);
            EXPECT_EQ(optionsGone.count(), 1);
        }
        TalvexLumora::Testing::quitApplication();
    }
}

} // namespace
