#pragma once

#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/FanGeometryEngine.h"
#include "talvex-visualisation/Geometry/FrameCounter.h"
#include "talvex-visualisation/Geometry/ViewTransform.h"
#include "talvex-visualisation/Measuring/MeasuringToolBase.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "talvex-visualisation/ZoomDisplayOutline.h"

#include <QDateTime>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <array>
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
    // The tool for a mode (0, 1 or 2), given the unit it shows its result in.
    std::unique_ptr<MeasuringToolBase> makeTool(FanDisplayOptions::MeasurementMode mode) const;
    void renderLogos(int widgetHeight);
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
    QImage makerLogo;
    QImage productLogo;
    std::unique_ptr<MeasuringToolBase> tool;
    FanDisplayOptions::MeasurementMode measurementMode = FanDisplayOptions::StraightLine;
    // The mode of the tool in use, which decides its unit; differs from the stored mode only after a value outside
    // the enumeration.
    FanDisplayOptions::MeasurementMode toolMode = FanDisplayOptions::StraightLine;
    Geometry::CursorReadout readout;
    Geometry::FrameCounter frameCounter;
    std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    const DataProcessing::Units::AbstractUnit* distanceUnit = nullptr;
    const DataProcessing::Units::AbstractUnit* areaUnit = nullptr;
    QMetaObject::Connection contextDestruction;
};

} // namespace CorvaneNerith::Talvex::Visualisation
