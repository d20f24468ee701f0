#pragma once

#include "gui/Widgets/Bases/OpenGLWidget.h"
#include "talvex-visualisation/TalvexVisualisationExport.h"

#include <QColor>
#include <memory>

namespace CorvaneNerith::Talvex::Visualisation {

class FanGeometryEngine;
class FanDisplay;

// A second view of a fan display's image, from the same engine (same palette, filters and mirror), magnified 4 to
// 10 times and without overlays: a distance in the zoom view spans 4 to 10 times as many pixels as on the fan
// display, whatever the sizes of the two widgets. Its rotation follows the fan display's, its scale is the
// magnification of the fan display's picture and its translation the pan; the fan display outlines the area it shows
// and pans it when the outline is dragged. Made by the fan display, without a parent; it draws through the fan
// display's engine, so both widgets must share their OpenGL contexts (Qt::AA_ShareOpenGLContexts). GUI thread only.
class CN_TALVEX_VISUALISATION_EXPORT ZoomDisplay : public GUI::Widgets::Bases::OpenGLWidget
{
    Q_OBJECT

public:
    ZoomDisplay(FanGeometryEngine& engine, FanDisplay& display);
    ~ZoomDisplay() override;

    // One zoom level up or down (4×, 4.5×, ... 10×), keeping the fan point at the centre of the view there.
    void zoomIn();
    void zoomOut();
    // 4×, and the point a quarter of the range out along the centre line at the centre.
    void reset();
    void pan(float dx, float dy, bool absolute);
    // Follows the fan display's rotation (degrees), turning the pan with it.
    void setRotation(float degrees);
    void setClearColour(const QColor& colour);
    // The fan display it belongs to; only valid while that display exists.
    FanDisplay& getParentDisplay() const;
    int getZoomLevelIndex() const;

protected:
    void initialise() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class FanDisplay;
    // The fan display's scale and size as it paints: the zoom level keeps magnifying its picture, about the point
    // at the centre of the view, when it is fitted anew or resized.
    void followFanDisplay(const Vec3<float>& fanScale, const QSize& fanSize);
    // The fan display is going: from now on there is nothing to draw but the background.
    void detachFromDisplay();

    class ZoomDisplayPrivate;
    std::unique_ptr<ZoomDisplayPrivate> d;
};

} // namespace CorvaneNerith::Talvex::Visualisation
