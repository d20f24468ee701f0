#pragma once

#include "core/Units/AbstractUnit.h"
#include "gui/Widgets/Bases/OpenGLWidget.h"
#include "talvex-visualisation/FanDisplayOptions.h"
#include "talvex-visualisation/TalvexVisualisationExport.h"
#include "talvex/TalvexImage.h"

#include <QColor>
#include <QFont>
#include <cstdint>
#include <functional>
#include <memory>

namespace CorvaneNerith::Talvex::Visualisation {

class ZoomDisplay;
class MeasuringToolBase;

// The widget that shows live and played sonar images: each image drawn as a fan (palette, de-speckle, automatic
// clamp), with range arcs, range labels and sector lines over it, fitted into the widget at every paint, turned and
// mirrored on request; one measuring tool at a time; the outline of its zoom view, which the operator drags; the
// cursor's position over the fan and the number of images per second; optionally the maker's and the product
// family's logos in its top corners.
//
// GUI thread only: images from a sonar's or a player's thread arrive through queued connections. The distance unit
// must be set before labels can be drawn and both units before a measurement can be shown; until then they are not
// drawn. The units are lent: the caller keeps them alive while the display uses them.
//
// The zoom view belongs to whoever gives it a parent; one without a parent is destroyed with the display. The
// display never touches a zoom view that its parent has destroyed, and a zoom view that outlives the display draws
// only its background.
class CN_TALVEX_VISUALISATION_EXPORT FanDisplay : public GUI::Widgets::Bases::OpenGLWidget
{
    Q_OBJECT

public:
    explicit FanDisplay(QWidget* parent = nullptr);
    ~FanDisplay() override;

    ZoomDisplay* getZoomDisplay() const;

    // Palette, modifier and mirror from the engine; colours and overlay switches; the view's scale, translation and
    // rotation.
    FanDisplayOptions::DisplaySettings getCurrentDisplaySettings() const;
    // Takes effect at the next paint; the scale and translation are replaced by the next fit, the rotation stays.
    void configureFromSettings(const FanDisplayOptions::DisplaySettings& settings);

    // A colour of the same name as the current one changes nothing.
    void setTextColour(const QColor& colour);
    void setFont(const QFont& font);
    // The zoom view gets the same colour made darker (factor 120).
    void setClearColour(const QColor& colour);
    void setBranding(bool shown);
    // First: the maker logo's first glyph and word; second: its second glyph and word; third: the product logo.
    void setBrandingColours(const QColor& first, const QColor& second, const QColor& third);
    void horizontalFlip();
    // A half turn, then a horizontal flip.
    void verticalFlip();
    void setRotation(int degrees);
    // Other values only repaint.
    void setOverlayFeature(FanDisplayOptions::OverlayFeature feature, bool enabled);
    void toggleOverlayFeature(FanDisplayOptions::OverlayFeature feature);

    // The clock the frame rate is counted by: milliseconds that never go back (a steady clock unless set). Tests set
    // their own to count without depending on how fast the machine draws.
    void setFrameRateClock(std::function<std::int64_t()> msClock);

    // Inspection, for owners and tests.
    FanDisplayOptions::MeasurementMode getMeasurementMode() const;
    const MeasuringToolBase& getMeasuringTool() const;
    bool overlayFeatureIsEnabled(FanDisplayOptions::OverlayFeature feature) const;

signals:
    // The images received and drawn during the last second: told at once when images start to arrive (0 for the very
    // first), then once a second while they arrive, and once more after a second without any (0). Images that arrive
    // faster than the display paints count once per paint; a display that is not painted draws none.
    void frameRateChanged(int frameRate);
    // The cursor over the fan: x across and y along the centre line, r slant range (metres), theta bearing from
    // the centre line (degrees, positive clockwise).
    void newMousePosition(double x, double y, double r, double theta);

public slots:
    // Images that do not hold together are ignored: the previous picture stays.
    void newImageReceived(const CorvaneNerith::Talvex::TalvexImage& image);
    void sonarDisconnected();
    // Replaces the measuring tool (its measurement goes); other values are only stored.
    void setMeasurementMode(CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::MeasurementMode mode);
    // The de-speckle kernel size: 0 unfiltered, the application sends 1, 3, ... 15.
    void setDespeckleLevel(int level);
    // The fraction of samples cut off at each end (0.000 to 0.075 from the application).
    void setClampLevel(float level);
    void setDistanceUnit(const CorvaneNerith::DataProcessing::Units::AbstractUnit* unit);
    void setAreaUnit(const CorvaneNerith::DataProcessing::Units::AbstractUnit* unit);
    void setPalette(CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::Palette palette);
    // Reaches the fire or aqua ramp only while that palette is selected.
    void setPaletteModifier(std::uint8_t modifier);

protected:
    void initialise() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class FanDisplayPrivate;
    std::unique_ptr<FanDisplayPrivate> d;
};

} // namespace CorvaneNerith::Talvex::Visualisation
