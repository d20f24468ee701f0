#pragma once

#include <QColor>
#include <QSlider>
#include <vector>

namespace CorvaneNerith::Logging::Playback {
struct PlayerBookmark;
}

namespace CorvaneNerith::TalvexLumora {

// The scrub control's slider over the frames of the open log file, with a thin line at each bookmark's frame and a
// thicker one at the bookmark under the mouse in the bookmark panel. Bookmarks outside the frames (a log without
// frames, a damaged list) are kept but not drawn.
class ScrubSlider : public QSlider
{
public:
    explicit ScrubSlider(QWidget* parent = nullptr);

    void newBookmarkList(const std::vector<Logging::Playback::PlayerBookmark>& bookmarks);
    // Frame numbers; -1 for none.
    void setHoveredBookmark(int frame);
    void setSelectedBookmark(int frame);

    const std::vector<int>& getBookmarkFrames() const { return bookmarkFrames; }
    int getHoveredBookmark() const { return hoveredBookmark; }
    int getSelectedBookmark() const { return selectedBookmark; }

    // The colour of bookmark marks under the application's current theme, read at every paint so that a theme change
    // shows at the next repaint.
    static QColor getMarkColour();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // In the order received.
    std::vector<int> bookmarkFrames;
    // The marks' pixel columns, worked out again only when the bookmarks, the range or the width change: the slider
    // repaints at every played frame, and a log may hold a million bookmarks.
    std::vector<int> markColumns;
    int markedMaximum = -1;
    int markedWidth = -1;
    int hoveredBookmark = -1;
    int selectedBookmark = -1;
};

} // namespace CorvaneNerith::TalvexLumora
