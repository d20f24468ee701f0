#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Bases/OpenGLWidget.h"

#include <QColor>
#include <QImage>
#include <memory>

class QResizeEvent;

namespace CorvaneNerith::GUI::Widgets::Displays {

// Shows camera frames, fitted with their aspect ratio kept or stretched over the widget, with a digital zoom about
// the centre, an upside-down mode and an optional crosshair that stays centred, upright and unzoomed. Until the first
// frame, and after showNoCamera, a no-camera picture stands in the middle instead.
class CN_GUI_EXPORT VideoDisplay : public Bases::OpenGLWidget
{
    Q_OBJECT

public:
    enum AspectRatioMode : int
    {
        // As large as fits, centred, with bars of the background colour on two sides.
        Fit = 0,
        // Any other value fills the whole widget.
        Stretch = 1,
    };

    enum CrosshairStyle : int
    {
        None = 0,
        Small = 1,
        Medium = 2,
        Large = 3,
        // Any other value draws lines across the whole widget.
        Full = 4,
    };

    explicit VideoDisplay(QWidget* parent = nullptr);
    ~VideoDisplay() override;

    // The image is shared with the caller, not copied. A null image shows the no-camera picture.
    void showFrame(const QImage& frame);
    // Keeps the last frame; the next showFrame replaces the picture again.
    void showNoCamera();

    void setBackgroundColour(const QColor& colour);
    QColor getBackgroundColour() const;

    void setAspectRatioMode(AspectRatioMode mode);
    AspectRatioMode getAspectRatioMode() const;

    // Animated, the zoom moves a tenth of the way from the previous target every 30 ms until it reaches the new one;
    // otherwise it is applied at once and any running animation stops. Not-a-number and infinite zooms are ignored.
    void setDigitalZoom(float zoom, bool animate);
    // The target, which an animation may not have reached yet.
    float getDigitalZoom() const;

    void setUpsideDown(bool upsideDown);
    bool isUpsideDown() const;

    // The crosshair's style and colour apply from the next repaint that something else requests.
    void setCrosshairStyle(CrosshairStyle style);
    CrosshairStyle getCrosshairStyle() const;
    void setCrosshairColour(const QColor& colour);
    QColor getCroshairColour() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintGL() override;
    void initialise() override;

private:
    void drawCameraFrame();
    void drawCrosshairs(float aspectRatio);
    void drawNoCamera();
    void updateBlankFrame();
    void applyZoom(float zoom);
    void stepZoom();

    class VideoDisplayPrivate;
    std::unique_ptr<VideoDisplayPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
