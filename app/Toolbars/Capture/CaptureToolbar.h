#pragma once

#include "app/SonarLog/ControllerTypes.h"
#include "app/Toolbars/ToolbarBase/ToolbarBase.h"

#include <cstdint>
#include <memory>
#include <string>

class Ui_CaptureToolbar;

namespace CorvaneNerith::TalvexLumora {

// The lowest toolbar of the sidebar. While a sonar is connected it starts and stops recording, bookmarks the
// recording and takes still images; while a log file is open it takes still images only. It only announces
// requests: the main window routes them to the controller, and the controller's loggingStarted puts the toolbar into
// its recording state, so a recording that could not start leaves the record button in place. Stopping leaves that
// state at once. Two keys (start/stop recording, still capture) work anywhere in the window while it is shown.
// GUI thread only.
class CaptureToolbar : public ToolbarBase
{
    Q_OBJECT

public:
    enum DisplayMode : int
    {
        Live = 0, // recording offered
        Playback = 1, // still images only
    };

    explicit CaptureToolbar(QWidget* parent = nullptr);
    ~CaptureToolbar() override;

    // Nothing of this toolbar is stored; the main window hides it directly.
    void load(Mode) override { }
    void save() override { }
    void hideAll() override { }

    void setDisplayMode(DisplayMode mode);
    // The answer to currentEntryIdRequested: asks for the bookmark's title and comments and requests a bookmark at
    // the entry unless the operator cancels.
    void setCurrentEntryId(int entryId);

signals:
    void startLogging();
    void stopLogging();
    void stillCapture();
    void currentEntryIdRequested();
    void newBookmarkRequested(int32_t entryId, std::string title, std::string comments);

public slots:
    void loggingStarted();
    // Reads the two keys from the settings file; a key that is missing or does not read leaves its action without.
    void loadShortcuts();

private:
    void createShortcuts();
    void connectSignalsFromGui();
    // Starts a recording when none runs, stops the one that runs, and does nothing where recording is not offered.
    void startOrStopRecording();

    std::unique_ptr<Ui_CaptureToolbar> ui;
};

} // namespace CorvaneNerith::TalvexLumora
