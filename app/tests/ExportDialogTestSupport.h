#pragma once

#include "app/Export/ExportModal.h"
#include "app/Export/VideoExportOptionsDialog.h"
#include "app/Toolbars/Playback/PlaybackToolbar.h"
#include "app/Window/LumoraWindow.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SonarLogFiles.h"
#include "core/testing/TemporaryFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>

// What the tests of the export dialog run from the playback toolbar share.
namespace CorvaneNerith::TalvexLumora::ExportDialogTesting {

// The export dialog the playback toolbar made; before its set-up it is a hidden window of its own.
inline ExportModal* findExportModal()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* modal = qobject_cast<ExportModal*>(widget)) {
            return modal;
        }
    }
    return nullptr;
}

// Presses the toolbar's export button; the step runs inside the dialog's modal run once it is shown. A dialog the step
// left open is closed (and the test fails), so that a failing test cannot hang. Returns where the dialog was while
// open.
inline QRect runExportDialog(
    QAbstractButton& toolbarButton, ExportModal& modal, const std::function<void(ExportModal&)>& whileOpen)
{
    QRect shownAt;
    QTimer::singleShot(0, &modal, [&modal, &shownAt, whileOpen] {
        shownAt = modal.geometry();
        const QPointer<ExportModal> guard(&modal);
        whileOpen(modal);
        if (guard != nullptr && guard->isVisible()) {
            ADD_FAILURE() << "the export dialog was left open";
            guard->hide();
        }
    });
    toolbarButton.click();
    return shownAt;
}

// Triggers the export menu's choice of that text ("Log file", "Legacy log file").
inline void chooseFromMenu(const ExportModal& modal, const QString& text)
{
    for (QAction* action : modal.findChild<QToolButton*>(QStringLiteral("exportButton"))->menu()->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu choice " << text.toStdString();
}

// "Video": the dialog closes and the video options open.
inline void chooseVideo(const ExportModal& modal)
{
    modal.findChild<QToolButton*>(QStringLiteral("exportButton"))->click();
}

// Export in the video options, with the choices they show.
inline void confirmVideoOptions(const ExportModal& modal)
{
    modal.getVideoOptionsDialog()->findChild<QPushButton*>(QStringLiteral("exportButton"))->click();
}

// The program with a log of thirty pings (10 ms apart unless said otherwise), "survey.talvex" in a folder of its own,
// opened. Ping i has the range 1 + i / 10 metres.
class ProgramWithLog
{
public:
    static constexpr int frameCount = 30;
    static constexpr std::int64_t firstTimestamp = 1700000000000;

    explicit ProgramWithLog(int msBetweenPings = 10)
    {
        {
            Testing::LogFileBuilder builder(path);
            const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 1234u, 1041);
            for (int i = 0; i < frameCount; ++i) {
                builder.addEntry(source, 0,
                    Testing::makePingMessage(Talvex::Testing::PingLayout::Version1, static_cast<std::uint32_t>(i)),
                    firstTimestamp + std::int64_t {i} * msBetweenPings);
            }
        }
        controller.openLogFile(path);
        modal = findExportModal();
    }

    QAbstractButton& exportButton() const
    {
        return *window.findChild<PlaybackToolbar*>(QStringLiteral("playbackToolbar"))
                    ->findChild<QAbstractButton*>(QStringLiteral("exportButton"));
    }
    PlaybackToolbar& toolbar() const { return *window.findChild<PlaybackToolbar*>(QStringLiteral("playbackToolbar")); }

    Testing::RunningProgram program;
    MainController& controller = program.getController();
    LumoraWindow& window = program.getWindow();
    CorvaneNerith::Testing::TemporaryFolder folder;
    std::string path = folder.pathOf("survey.talvex");
    ExportModal* modal = nullptr;
};

} // namespace CorvaneNerith::TalvexLumora::ExportDialogTesting
