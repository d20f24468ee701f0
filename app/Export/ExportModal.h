#pragma once

#include "app/Application/LentWidget.h"
#include "app/Export/VideoExportSettings.h"
#include "talvex-visualisation/FanDisplayOptions.h"
#include "talvex/TalvexImage.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QSize>
#include <memory>

class Ui_ExportModal;
class QAction;
class QHideEvent;
class QPaintEvent;
class QShowEvent;

namespace CorvaneNerith::TalvexLumora {

class LumoraApplication;
class VideoExportOptionsDialog;

// The export dialog "Export": a preview fan display that looks like the main one, a two-handle slider over all frames
// of the open log with "From:" and "To:" time fields, and an export button whose main part asks for a video (through
// the video options) and whose menu offers a new log file or one of the older format. It only asks: the playback
// toolbar passes its requests on, and the controller reports the outcome.
//
// The playback toolbar builds it hidden and without a parent, and configure makes it a child panel of the main area
// widget, 60 pixels smaller than that each way and centred on it. While it is open a shade covers the rest of the main
// area widget beneath it, so that nothing there (the overlay displays) shows over it or around it. The range stays
// where the operator left it between openings; a new log selects its whole range. A log without frames offers no export
// and asks for no frame.
//
// Times: frame f is shown at f × msPerFrame whole milliseconds (msPerFrame = play time / last frame number,
// truncated), in whole seconds, and the fields stop at 23:59:59; a time typed into a field selects the frame at or
// before it. GUI thread only.
class ExportModal : public QDialog
{
    Q_OBJECT

public:
    // The playback toolbar passes no parent; configure gives it one.
    explicit ExportModal(QWidget* parent = nullptr);
    // Deletes the video options unless their parent deleted them first.
    ~ExportModal() override;

    ExportModal(const ExportModal&) = delete;
    ExportModal& operator=(const ExportModal&) = delete;

    // Called once the interface is built, with the main area widget: becomes its child (an application-modal panel
    // drawn inside it), creates the video options and the shade over it, and follows the main window's resizes.
    void configure(QWidget* parent);
    // The video options' stored choices: read when a log file opens, written when it closes.
    void loadSettings();
    void saveSettings();
    // Fixes the size to the parent's less 60 pixels each way and centres it on the parent, and spreads the shade over
    // the parent; the sizes are not used.
    void updateSize(const QSize& oldSize, const QSize& newSize);
    // Writes the times of the two handles into the fields.
    void updateFromToTimes();

    int getMsPerFrame() const { return msPerFrame; }
    // None before configure.
    VideoExportOptionsDialog* getVideoOptionsDialog() const;

signals:
    void exportModalOpened();
    void exportModalClosed();
    // A handle moved to this frame; the preview should show it.
    void frameRequested(int frameNumber);
    // Images for the preview.
    void newImageReceived(CorvaneNerith::Talvex::TalvexImage image);
    // The selected range, both ends included.
    void exportToLog(int firstFrame, int lastFrame);
    void exportToLegacyLog(int firstFrame, int lastFrame);
    // The video options with the selected range, and the preview's look.
    void exportToVideo(CorvaneNerith::TalvexLumora::VideoExportSettings exportSettings,
        CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings displaySettings);

public slots:
    // The frame count of the open log (negative counts as 0); selects all its frames without asking for one.
    void logEntriesCounted(int entryCount);
    // Milliseconds from the first to the last frame (negative counts as 0).
    void logPlayTimeReceived(int playTime);
    // The main display's look, for the preview.
    void displaySettingsReceived(CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings settings);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void connectSignalsFromGui();
    void connectSignalsToGui();
    void handleMovedTo(int frame);
    void exportVideo(VideoExportSettings settings);
    // Exports are offered only for a log with frames.
    void updateExportsOffered();
    bool hasFrames() const { return frameCount > 0; }

    std::unique_ptr<Ui_ExportModal> ui;
    // Gone at quit, before the window and this dialog.
    QPointer<LumoraApplication> application;
    // The export button's drop-down.
    QMenu exportMenu;
    // A child of the main area widget, which may delete it first.
    LentWidget<VideoExportOptionsDialog> videoOptionsDialog;
    // The shade beneath the open dialog, a child of the main area widget like the dialog; none before configure.
    LentWidget<QWidget> backdrop;
    int msPerFrame = 0;
    int frameCount = 0;
    // The menu's actions, owned by the menu.
    QAction* logFileAction = nullptr;
    QAction* legacyLogFileAction = nullptr;
};

} // namespace CorvaneNerith::TalvexLumora
