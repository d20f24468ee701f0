#pragma once

#include "app/Application/LentWidget.h"
#include "app/SonarLog/ControllerTypes.h"
#include "app/Export/VideoExportSettings.h"
#include "app/Toolbars/ToolbarBase/ToolbarBase.h"
#include "talvex-visualisation/FanDisplayOptions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Ui_PlaybackToolbar;

namespace CorvaneNerith::TalvexLumora {

class BookmarkControls;
class ExportModal;
class PlaybackSpeedControl;
class ScrubControl;

// The sidebar toolbar of an open log file: play and pause, and the buttons of its pop-outs (the scrub control, the
// speed control and the bookmark panel) and the export dialog. It is the only object the window connects to those
// pop-outs and that dialog: their requests leave through its signals, and the controller's playback news enter
// through its signals, which it passes on to them. It pauses playback while the operator drags the scrub slider or
// writes a new bookmark and resumes it afterwards, keeps its pop-outs' state in the settings file and reads its four
// keys from it.
//
// The pop-outs and the export dialog belong to the toolbar but live on the main window's fan display once they are
// built (ToolbarBase::buildPanels), and Qt may destroy them first with it; each is destroyed exactly once. While the
// export dialog is visible its preview seeks frames: played frames then reach neither the scrub control nor the
// bookmark panel, and once it closes the frame shown before is requested again. GUI thread only: news from the player's
// thread arrive queued through the window's connections.
class PlaybackToolbar : public ToolbarBase
{
    Q_OBJECT

public:
    explicit PlaybackToolbar(QWidget* parent = nullptr);
    ~PlaybackToolbar() override;

    // Restores the pop-outs (a pop-out without a stored state is docked and closed) and asks for the speed the speed
    // control shows, so that the newly opened log plays at it. The mode is not used.
    void load(Mode mode) override;
    void save() override;
    // Paused look without a request, pop-outs closed, the closed log's bookmarks forgotten; the toolbar hides.
    void hideAll() override;

    // Whether the toolbar counts playback as running: the pause button is offered.
    bool isPlaying() const;

signals:
    // News in (the window connects the controller's signals to these).
    void logEntriesCounted(int entryCount);
    void logPlayTimeReceived(int playTime);
    void newBookmarkList(const std::vector<Logging::Playback::PlayerBookmark>& bookmarks);
    // Requests out: a frame number to show.
    void entryRequested(int index);
    // News in: a frame number and its log entry id.
    void framePlayed(int32_t frame, int32_t entryId);
    void beginPlayback();
    void stopPlayback();
    void setLoopPlayback(bool enabled);
    void speedRequested(float speed);
    void exportModalOpened();
    void exportModalClosed();
    void displaySettingsReceived(Talvex::Visualisation::FanDisplayOptions::DisplaySettings settings);
    void newImageReceived(T::TalvexImage image);
    // Frame numbers, both included.
    void exportToLog(int firstFrame, int lastFrame);
    void exportToLegacyLog(int firstFrame, int lastFrame);
    // The video options with their frame range filled in, and the preview's look.
    void exportToVideo(CorvaneNerith::TalvexLumora::VideoExportSettings exportSettings,
        CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings displaySettings);
    // Entry ids; texts in UTF-8.
    void newBookmarkRequested(int32_t entryId, std::string title, std::string comments);
    void updateBookmarkRequested(int32_t entryId, std::string title, std::string comments);
    void removeBookmarkRequested(int32_t entryId);
    void bookmarkPassed(std::string title, std::string comments);

public slots:
    // The paused look, without a request.
    void resetPlayPauseButton();
    // Reads the four keys from the settings file; a key that is missing or does not read leaves its action without.
    void loadShortcuts();

private slots:
    // The export dialog's requests: playback is paused first, since its key works while the dialog is open.
    void forwardExportToLog(int firstFrame, int lastFrame);
    void forwardExportToLegacyLog(int firstFrame, int lastFrame);
    void forwardExportToVideo(CorvaneNerith::TalvexLumora::VideoExportSettings exportSettings,
        CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings displaySettings);

protected:
    void createPanels() override;

private:
    void connectSignalsFromGui();
    void connectPanels();
    void connectSignalsFromApplication();
    void configureExportModal();
    // Moves the pop-outs onto the fan display and makes the keys, once the interface is built.
    void finishSetUp();
    void createShortcuts();

    void play();
    void pause();
    void pauseIfPlaying();
    // Pauses playback, fits the export dialog to the fan display and runs it; nothing while it is open already.
    void openExportModal();
    // The dialog's preview moved the player: however the dialog closed, the frame shown before it opened is requested
    // again, so that the display, the scrub control and the log time show it and playing goes on from there.
    void exportModalHidden();
    // A scrub or a new bookmark pauses playback that runs, and resumes it when it ends.
    void startInterruption();
    void endInterruption();
    void handleFramePlayed(int32_t frame, int32_t entryId);
    // Tells the scrub control whether reaching the last frame ends playback: while it runs, also while a scrub or a
    // new bookmark holds it.
    void updatePlaybackRunning();

    std::unique_ptr<Ui_PlaybackToolbar> ui;
    bool wasPlaying = false;
    // The frame last passed to the scrub control and the bookmark panel: the one the operator sees.
    int32_t shownFrame = 0;
    // Where to return once the export dialog closes; none when the log closes with it.
    std::optional<int32_t> frameBeforeExport;
    // Showing that frame again passes no bookmark.
    bool returningToFrame = false;
    // The pop-outs and the export dialog, lent to the fan display. Declared last, so that they go first, in the
    // reverse of this order, while every other member still lives.
    LentWidget<ScrubControl> scrubControl;
    LentWidget<PlaybackSpeedControl> speedControl;
    LentWidget<BookmarkControls> bookmarkControls;
    LentWidget<ExportModal> exportModal;
};

} // namespace CorvaneNerith::TalvexLumora
