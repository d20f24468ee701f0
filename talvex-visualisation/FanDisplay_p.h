#pragma once

#include "talvex-visualisation/Branding.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/FanGeometryEngine.h"
#include "talvex-visualisation/Geometry/FrameCounter.h"
#include "talvex-visualisation/Geometry/ViewTransform.h"
#include "talvex-visualisation/Measuring/MeasuringToolBase.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "talvex-visualisation/ZoomDisplayOutline.h"

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace CorvaneNerith::Talvex::Visualisation {

class FanDisplay::FanDisplayPrivate
{
public:
    explicit FanDisplayPrivate(FanDisplay& display);

    static QPointF pixelsToGL(const QPointF& pixel, const FanDisplay& display);

    bool zoomIsVisible() const { return zoom && zoom->isVisible(); }
    // Repaints the fan display and the zoom view after the engine's picture changed.
    void redrawPicture(FanDisplay& display);
    // The tool for a mode (0, 1 or 2), given the unit it shows its result in.
    std::unique_ptr<MeasuringToolBase> makeTool(FanDisplayOptions::MeasurementMode mode) const;
    // The range labels' boxes for the rotation, in the label font.
    std::vector<Geometry::AnchoredText> getRangeLabelBoxes(float rotation) const;

    // The engine comes first: the zoom view is built on it.
    FanGeometryEngine engine;
    QPointer<ZoomDisplay> zoom;
    ZoomDisplayOutline outline;
    bool rangeLabels = true;
    bool rangeArcs = true;
    bool sectorLines = true;
    QColor background {76, 76, 76};
    bool backgroundChanged = false;
    QFont labelFont {"Verdana", 14};
    QColor textColour {128, 128, 128};
    bool fontChanged = true;
    bool logosShown = false;
    std::array<QColor, 3> logoColours {QColor(255, 255, 255), QColor(30, 144, 255), QColor(255, 255, 255)};
    bool logosChanged = true;
    Branding::Logos logos;
    std::unique_ptr<MeasuringToolBase> tool;
    FanDisplayOptions::MeasurementMode measurementMode = FanDisplayOptions::StraightLine;
    // The mode of the tool in use, which decides its unit; differs from the stored mode only after a value outside
    // the enumeration.
    FanDisplayOptions::MeasurementMode toolMode = FanDisplayOptions::StraightLine;
    Geometry::CursorReadout readout;
    Geometry::FrameCounter frameCounter;
    // An image arrived that no paint has drawn yet; several arriving between two paints are drawn once.
    bool imageToDraw = false;
    // An image arrived since the last report.
    bool imageArrived = false;
    // Reports the frame rate once a second from the first image until a report of 0 with no image since the one
    // before.
    QTimer frameRateTimer;
    std::function<std::int64_t()> clock = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const DataProcessing::Units::AbstractUnit* distanceUnit = nullptr;
    const DataProcessing::Units::AbstractUnit* areaUnit = nullptr;
    QMetaObject::Connection contextDestruction;
};

} // namespace CorvaneNerith::Talvex::Visualisation
