#pragma once

#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/TalvexVisualisationExport.h"

#include <memory>

namespace CorvaneNerith::Talvex::Visualisation {

// A fan display that magnifies its own view about the centre, at once or animated over about ten 30-ms steps.
class CN_TALVEX_VISUALISATION_EXPORT ZoomableFanDisplay : public FanDisplay
{
    Q_OBJECT

public:
    explicit ZoomableFanDisplay(QWidget* parent = nullptr);
    ~ZoomableFanDisplay() override;

    // Zooms that are not a positive finite number are ignored.
    void setZoomLevel(float zoom, bool animate);
    // The zoom asked for last (an animation may still be on its way there).
    float getZoomLevel() const;
    // Where an animation stands.
    float getCurrentZoom() const;

protected:
    void resizeGL(int width, int height) override;

private:
    class ZoomableFanDisplayPrivate;
    std::unique_ptr<ZoomableFanDisplayPrivate> d;
};

} // namespace CorvaneNerith::Talvex::Visualisation
