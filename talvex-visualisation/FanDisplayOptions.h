#pragma once

#include "gui/Vec3.h"
#include "talvex-visualisation/TalvexVisualisationExport.h"

#include <QColor>
#include <QMetaType>
#include <cstdint>

namespace CorvaneNerith::Talvex::Visualisation::FanDisplayOptions {

// The six bands of the palette image (top band first), then the two generated ramps whose knee is the palette
// modifier (0 to 255).
enum Palette : std::int32_t
{
    Grey = 0,
    Amber = 1,
    Blue = 2,
    Green = 3,
    RedYellow = 4,
    Spectrum = 5,
    Fire = 6,
    Aqua = 7,
};

enum OverlayFeature : std::int32_t
{
    RangeLabels = 0,
    RangeArcs = 1,
    SectorLines = 2,
};

enum MeasurementMode : std::int32_t
{
    StraightLine = 0,
    RectangleArea = 1,
    CircleAreaFromCentre = 2,
};

// A whole display configuration, handed from the main display to the export preview and the video exporter. The
// de-speckle and clamp levels, the units and the measuring tool are not part of it.
struct DisplaySettings
{
    std::int32_t palette = 0;
    std::uint8_t paletteModifier = 0; // of the selected palette when it is Fire or Aqua, else 0
    bool horizontallyFlipped = false;
    QColor clearColour;
    QColor textColour;
    bool rangeLabels = false;
    bool rangeArcs = false;
    bool sectorLines = false;
    Vec3<float> scale;
    Vec3<float> translation; // view units
    float rotation = 0.0f; // degrees
};

} // namespace CorvaneNerith::Talvex::Visualisation::FanDisplayOptions

Q_DECLARE_METATYPE(CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::Palette)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::OverlayFeature)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::MeasurementMode)
Q_DECLARE_METATYPE(CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings)
