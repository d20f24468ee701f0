#pragma once

#include "talvex-visualisation/FanDisplayOptions.h"
#include "talvex-visualisation/Geometry/FanGeometry.h"
#include "talvex-visualisation/Geometry/IntensityThresholds.h"
#include "talvex-visualisation/Geometry/RangeLabels.h"
#include "talvex-visualisation/IntensityTexture.h"
#include "talvex/TalvexImage.h"

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace CorvaneNerith::DataProcessing::Units {
class AbstractUnit;
}

namespace CorvaneNerith::Talvex::Visualisation {

namespace Palettes {
class StandardPalettes;
class FirePalette;
class AquaPalette;
} // namespace Palettes

// Turns one sonar image into a fan-shaped picture on the GPU (samples as an 8-bit texture, a triangle mesh from the
// per-beam bearings, de-speckle, automatic contrast clamp and palette look-up in one shader) and supplies what the
// fan display draws over it: sector lines, range arcs, range labels, the fan's bounds and a point-in-fan test.
//
// Geometry is in fan space: the apex at the origin, one unit per image range, bearing 0 along +y. Work is lazy: the
// mesh and overlays are rebuilt only after the beam layout, the mirror or the settings change, and an image is
// uploaded once, at the next drawing. Images come from outside and are checked before anything of them is kept.
//
// GUI thread only. initFanImageShaders, initPalettes, initIntensities, drawFanImage and destroy need a current
// context that shares with the one the engine was initialised in; nothing else touches OpenGL. Several widgets may
// draw one engine (a fan display and its zoom view): textures and buffers are shared, the shader programs are not
// (see ContextPrograms).
class FanGeometryEngine : protected QOpenGLFunctions
{
public:
    FanGeometryEngine();
    ~FanGeometryEngine();

    FanGeometryEngine(const FanGeometryEngine&) = delete;
    FanGeometryEngine& operator=(const FanGeometryEngine&) = delete;

    // Compiles and links the fan-image shaders for the current context (replacing its earlier ones), once for
    // samples filtered per image and once filtering per fragment. False, with the GL log on the debug output, as soon
    // as a shader does not compile or a program does not link. Another context that draws the engine builds its own
    // at its first drawing.
    bool initFanImageShaders();
    // The palette image, then the fire and aqua ramps.
    void initPalettes();
    // Uploads w × h samples (the fan display's placeholder); false when a texture cannot be that wide or the bytes
    // are too few.
    bool initIntensities(std::uint16_t w, std::uint16_t h, const std::vector<std::uint8_t>& bytes);

    // Takes an image in; false, with the previous image and geometry kept, for an image with fewer than two beams,
    // no range lines, fewer bearings than beams, fewer samples than beams × range lines, or more beams than a texture
    // can be wide. More range lines than a texture can be high are averaged down to fit.
    bool processNewImage(const TalvexImage& image);

    void horizontalFlip();
    // Values outside the enumeration are stored and draw with the palette image, in the row selected before.
    void setPalette(FanDisplayOptions::Palette palette);
    // Reaches the fire or aqua ramp only while that palette is selected.
    void setPaletteModifier(std::uint8_t modifier);
    // The de-speckle kernel size: 0 (or 1) unfiltered, up to 15 from the application.
    void setDespeckleLevel(int level);
    // The fraction of samples the automatic thresholds cut off at each end.
    void setClampLevel(float level);
    void setDistanceUnit(const DataProcessing::Units::AbstractUnit* unit);

    // Palette, palette modifier (of the selected ramp, else 0) and mirror; every other field zero or invalid.
    FanDisplayOptions::DisplaySettings getCurrentDisplaySettings() const;
    void configureFromSettings(const FanDisplayOptions::DisplaySettings& settings);

    double getRange() const;

    void calculateFanGeometry();
    void calculateStraightLineGeometry();
    void calculateArcGeometry();
    void checkForNewGeometry();
    const std::array<float, 20>& getRangeLineVertices();
    const std::array<std::vector<float>, 5>& getRangeArcVertices();
    // Empty until the distance unit is set.
    std::vector<RangeLabelParams> getRangeLabelParams(float rotation) const;
    QRectF getFanBounds(float rotation) const;
    // The point in view coordinates against the fan mapped by the projection.
    bool pointIsWithinFan(const QPointF& point, const QMatrix4x4& projection);

    // Draws the fan image with the current settings in the current context; nothing before the shaders link and the
    // first samples are uploaded.
    void drawFanImage(const QMatrix4x4& projection);
    // Releases every OpenGL object (the palettes' textures, the intensity texture, the vertex buffer, every context's
    // programs) with a context current. The engine keeps its image and settings: initialised again in a new context,
    // it draws as before.
    void destroy();

    // Inspection, for the display's read-outs and for tests.
    Geometry::IntensityThresholds getThresholds() const;
    std::uint16_t getBeamCount() const;
    std::uint16_t getRangeLineCount() const;
    Geometry::FanShape getFanShape() const;
    bool isFlipped() const;
    int getDespeckleLevel() const;
    float getPaletteRow() const;
    const IntensityTexture& getIntensityTexture() const;
    // The latest image's beam count × range-line count samples, row by row; null before the first image.
    const std::uint8_t* getSamples() const;

    // The de-speckle runs once per image on the samples (the default) or per fragment in the shader; both give the
    // same picture away from the image's edges.
    void setDespecklePrefiltered(bool prefiltered);
    // Forces the texture format the next uploads use (by default the best the context offers).
    void setIntensityFormat(std::optional<IntensityTexture::Format> format);
    // Where initFanImageShaders reads its shaders (the library's resources by default).
    void setShaderSources(const QString& vertexPath, const QString& fragmentPath);

private:
    void uploadIntensities();
    bool uploadTexture(int width, int height, const std::uint8_t* bytes);
    void uploadMesh();
    int getMaxTextureSize();

    struct UniformLocations
    {
        int palettes = -1;
        int intensities = -1;
        int chosenPalette = -1;
        int projection = -1;
        int spread = -1;
        int kernelSize = -1;
        int texelSize = -1;
        int upperThreshold = -1;
        int lowerThreshold = -1;
    };
    // The fan-image shaders linked into one program, with where its uniforms are.
    struct FanProgram
    {
        std::unique_ptr<QOpenGLShaderProgram> program;
        std::unique_ptr<QOpenGLShader> vertexShader;
        std::unique_ptr<QOpenGLShader> fragmentShader;
        UniformLocations uniforms;
    };
    bool buildProgram(FanProgram& target, bool forPrefilteredSamples);
    // The programs one context draws with: the one for samples filtered once per image and the one that filters per
    // fragment. Every context has programs of its own, though it could use another's, because uniform values belong
    // to the program: a context that sets the value another context has just set may go on drawing with the value it
    // had (Mesa takes a value equal to the stored one for no change, so the zoom view kept the old palette row).
    struct ContextPrograms
    {
        QPointer<QOpenGLContext> context; // null once that context has gone
        FanProgram prefiltered;
        FanProgram perFragment;
        bool linked = false;
    };
    // The current context's programs, built now when it has none or when `rebuild`; null without a current context.
    ContextPrograms* getContextPrograms(bool rebuild);

    std::vector<ContextPrograms> contextPrograms;
    int despeckleLevel = 0;
    float clampLevel = 0.0f;
    Geometry::IntensityThresholds thresholds;
    std::unique_ptr<Palettes::StandardPalettes> standardPalettes;
    std::unique_ptr<Palettes::FirePalette> firePalette;
    std::unique_ptr<Palettes::AquaPalette> aquaPalette;
    float paletteRow = 1.0f / 12.0f;
    std::int32_t paletteIndex = FanDisplayOptions::Spectrum;
    IntensityTexture intensityTexture;
    bool newImage = false;
    QOpenGLBuffer vertexBuffer {QOpenGLBuffer::VertexBuffer};
    std::array<float, 20> sectorLineVertices {};
    std::array<std::vector<float>, 5> rangeArcVertices;
    std::uint16_t beamCount = 256;
    std::uint16_t rangeLineCount = 0;
    Geometry::FanShape shape;
    std::vector<std::int16_t> bearings = std::vector<std::int16_t>(256, 0);
    // The latest image, whose samples are drawn, or, for an image higher than a texture can be, its range lines
    // averaged down to fit; `samples` points into one of them.
    TalvexImage keptImage;
    std::vector<std::uint8_t> fittedSamples;
    const std::uint8_t* samples = nullptr;
    bool horizontallyFlipped = false;
    double range = 0.0;
    bool newGeometry = true;
    QMatrix4x4 fanPolygonMatrix;
    QPolygonF fanPolygon;
    const DataProcessing::Units::AbstractUnit* distanceUnit = nullptr;

    // Beyond the fields above: what keeps the per-image work small.
    std::vector<float> meshVertices;
    bool meshUploadPending = false;
    bool fanPolygonStale = true;
    Geometry::Histogram histogram {};
    bool prefiltered = true;
    int filteredLevel = 0;
    std::vector<std::uint8_t> filteredSamples;
    std::vector<float> filterScratch;
    std::optional<IntensityTexture::Format> forcedFormat;
    int maxTextureSize = 0; // 0 until a context has told it
    QString vertexShaderPath;
    QString fragmentShaderPath;
};

} // namespace CorvaneNerith::Talvex::Visualisation
