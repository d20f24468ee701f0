#pragma once

#include "app/SonarLog/ControllerTypes.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <cstdint>
#include <memory>
#include <vector>

class Ui_ScrubControl;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

class ScrubSlider;

// The scrub pop-out of the playback toolbar: a slider over every frame of the open log file, the elapsed time of the
// frame shown, a loop button and marks for the log's bookmarks (brackets for the one hovered or selected in the
// bookmark panel). Moving the slider asks for that frame; pressing and releasing it start and end a scrub. When
// playback reaches the last frame with looping off, it asks to stop and returns to the first frame.
//
// Counts, play times and bookmarks come from files: a log without frames keeps the slider at 0 and asks for no
// frame, and a log of one frame shows 00:00:00 with its marks at the start. GUI thread only.
class ScrubControl : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    ScrubControl(GUI::Widgets::Buttons::PopOutWidgetButton* control, QWidget* parent = nullptr);
    ~ScrubControl() override;

    bool isScrubbing() const { return scrubbing; }
    // Whether the log is being played, so that reaching its last frame ends playback. Off while the operator has
    // paused: a paused drag onto the last frame stays there.
    void setPlaybackRunning(bool running);
    // Back to a control that has seen no log file: no bookmark marks, none hovered or selected.
    void reset();

    // Writes the time label for the frame.
    void setCurrentTime(int frame);

signals:
    void entryRequested(int index);
    void stopPlayback();
    void setLoopPlayback(bool enabled);
    void scrubbingStarted();
    void scrubbingStopped();

public slots:
    void logEntriesCounted(int entryCount);
    void logPlayTimeReceived(int playTime);
    void framePlayed(int frame);
    void toggleLoopPlayback();
    void newBookmarkList(const std::vector<Logging::Playback::PlayerBookmark>& bookmarks);
    void onBookmarkHovered(int32_t frame);
    void onBookmarkSelected(int32_t frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui_ScrubControl> ui;
    bool scrubbing = false;
    bool playbackRunning = false;
    float msPerFrame = 0.0F;
    int hoveredBookmarkFrame = -1;
    int selectedBookmarkFrame = -1;
};

} // namespace CorvaneNerith::TalvexLumora
