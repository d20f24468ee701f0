/*
 * Turns sonar images into a fan-shaped mesh with a texture of intensities and draws it through a
 * palette in the current OpenGL context. Taking in an image or flipping the fan needs no context:
 * it changes plain data and sets newImage or newGeometry, and the next draw does the pending
 * rebuilds and uploads. Programs are kept for each context, while the textures and the vertex
 * buffer exist once, so contexts that draw one engine must share their objects. The samples
 * pointer refers to keptImage or fittedSamples and has to change together with them. destroy
 * releases the OpenGL objects but keeps the image, so that drawing can start again in another
 * context.
 */
#include "talvex-visualisation/FanGeometryEngine.h"

#include "talvex-visualisation/Geometry/Despeckle.h"
#include "talvex-visualisation/Geometry/ImageIntake.h"
#include "talvex-visualisation/Palettes/AquaPalette.h"
#include "talvex-visualisation/Palettes/FirePalette.h"
#include "talvex-visualisation/Palettes/PaletteRamps.h"
#include "talvex-visualisation/Palettes/StandardPalettes.h"
#include "talvex/TalvexImage.h"

#include <QFile>
#include <QOpenGLContext>
#include <QtDebug>
#include <algorithm>

namespace CorvaneNerith::Talvex::Visualisation {

namespace {

// Both programs are linked with these two locations, so drawFanImage can set the attributes
// without asking the program.
constexpr GLuint PositionLocation = 0;
constexpr GLuint TextureCoordsLocation = 1;
// Three vertices of four floats each: two for the position, two for the texture coordinates. A
// mesh of 256 beams has 3072 floats.
constexpr int FloatsPerBeam = 12;
// In bytes: 16 from one vertex to the next, with the texture coordinates starting at byte 8.
constexpr int VertexStride = 4 * sizeof(float);
constexpr int PaletteUnit = 0;
constexpr int IntensityUnit = 1;
constexpr const char* DefaultVertexShaderPath = ":/corvane-talvex-visualisation/shaders/fan-image/VertexShader.glsl";
constexpr const char* DefaultFragmentShaderPath
    = ":/corvane-talvex-visualisation/shaders/fan-image/FragmentShader.glsl";

// Compiles a shader file; `definition` goes in right after its version line.
std::unique_ptr<QOpenGLShader> compileShader(
    QOpenGLShader::ShaderType type, const QString& path, const QByteArray& definition = {})
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Fan image shader" << path << "could not be read";
        return nullptr;
    }
    QByteArray source = file.readAll();
    if (!definition.isEmpty()) {
        // GLSL wants the version directive before any other code, so the definition cannot simply
        // go in front. With a first line of 12 characters the line break is at index 12 and the
        // definition goes in at 13; a source without a line break gets it at the end.
        const int lineEnd = source.indexOf('\n');
        source.insert(lineEnd < 0 ? source.size() : lineEnd + 1, definition);
    }
    auto shader = std::make_unique<QOpenGLShader>(type);
    if (!shader->compileSourceCode(source)) {
        qWarning().noquote() << "Fan image shader" << path << "did not compile:" << shader->log();
        return nullptr;
    }
    return shader;
}

} // namespace

FanGeometryEngine::FanGeometryEngine()
    : standardPalettes(std::make_unique<Palettes::StandardPalettes>())
    , firePalette(std::make_unique<Palettes::FirePalette>())
    , aquaPalette(std::make_unique<Palettes::AquaPalette>())
{
    vertexShaderPath = DefaultVertexShaderPath;
    fragmentShaderPath = DefaultFragmentShaderPath;
}

// Does not call destroy: the owner has to do that beforehand with the context current, as
// FanDisplay's destructor does.
FanGeometryEngine::~FanGeometryEngine() = default;

bool FanGeometryEngine::initFanImageShaders()
{
    initializeOpenGLFunctions();
    // Called to store the limit while a context is current, since processNewImage reads
    // maxTextureSize and may run without one.
    getMaxTextureSize();
    // Builds anew even if this context already has programs, which also gives a failed build
    // another try.
    const ContextPrograms* programs = getContextPrograms(true);
    return programs != nullptr && programs->linked;
}

// Returns the current context's programs, built on first use, or null without a context. An entry
// counts as linked only when both of its programs were built, even though a draw uses just one.
// The pointer leads into contextPrograms and holds only until the next call, which may add or
// remove entries.
FanGeometryEngine::ContextPrograms* FanGeometryEngine::getContextPrograms(bool rebuild)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr) {
        return nullptr;
    }
    // The programs of a context that has gone: its share group frees them, or they went with it.
    contextPrograms.erase(std::remove_if(contextPrograms.begin(), contextPrograms.end(),
                              [](const ContextPrograms& programs) { return programs.context.isNull(); }),
        contextPrograms.end());
    auto found = std::find_if(contextPrograms.begin(), contextPrograms.end(),
        [context](const ContextPrograms& programs) { return programs.context == context; });
    if (found != contextPrograms.end() && !rebuild) {
        return &*found;
    }
    if (found == contextPrograms.end()) {
        found = contextPrograms.insert(contextPrograms.end(), ContextPrograms());
        found->context = context;
    }
    // Filtering the samples once per image spares every fragment the filter's taps; the other program draws the
    // filter per fragment, as the shader states it. A failed build stays noted, so that it is not tried at every
    // drawing.
    found->linked = buildProgram(found->prefiltered, true) && buildProgram(found->perFragment, false);
    return &*found;
}

// A failure can leave the target half filled; the caller then stores linked as false, and
// drawFanImage does not touch it.
bool FanGeometryEngine::buildProgram(FanProgram& target, bool forPrefilteredSamples)
{
    // A program made in an earlier context cannot be linked again in this one.
    target.program = std::make_unique<QOpenGLShaderProgram>();
    target.vertexShader = compileShader(QOpenGLShader::Vertex, vertexShaderPath);
    if (!target.vertexShader) {
        return false;
    }
    target.fragmentShader = compileShader(QOpenGLShader::Fragment, fragmentShaderPath,
        forPrefilteredSamples ? QByteArray("#define PREFILTERED_INTENSITIES\n") : QByteArray());
    if (!target.fragmentShader) {
        return false;
    }
    QOpenGLShaderProgram& program = *target.program;
    // The program does not take ownership of its shaders, so the target keeps them beside it.
    program.addShader(target.vertexShader.get());
    program.addShader(target.fragmentShader.get());
    // Attribute locations take effect at linking, so they have to be bound before it.
    program.bindAttributeLocation("aPosition", PositionLocation);
    program.bindAttributeLocation("aTextureCoords", TextureCoordsLocation);
    if (!program.link()) {
        qWarning().noquote() << "Fan image shaders did not link:" << program.log();
        return false;
    }
    UniformLocations& uniforms = target.uniforms;
    // A name that the compiled shader does not use gives -1, and setting a uniform at -1 does
    // nothing. The two variants can therefore share this list and the drawing code.
    uniforms.palettes = program.uniformLocation("palettes");
    uniforms.intensities = program.uniformLocation("intensities");
    uniforms.chosenPalette = program.uniformLocation("chosenPalette");
    uniforms.projection = program.uniformLocation("projection");
    uniforms.spread = program.uniformLocation("Spread");
    uniforms.kernelSize = program.uniformLocation("KernelSize");
    uniforms.texelSize = program.uniformLocation("TexelSize");
    uniforms.upperThreshold = program.uniformLocation("UpperThreshold");
    uniforms.lowerThreshold = program.uniformLocation("LowerThreshold");
    return true;
}

void FanGeometryEngine::initPalettes()
{
    standardPalettes->initialisePalette();
    firePalette->initialisePalette();
    aquaPalette->initialisePalette();
}

// Fills the texture directly and leaves samples alone, so these bytes are not uploaded again after
// destroy. More bytes than needed are accepted and the rest ignored.
bool FanGeometryEngine::initIntensities(std::uint16_t w, std::uint16_t h, const std::vector<std::uint8_t>& bytes)
{
    initializeOpenGLFunctions();
    // Widened before multiplying: 65535 * 65535 does not fit into a 32-bit int.
    if (w == 0 || h == 0 || bytes.size() < static_cast<std::size_t>(w) * h) {
        return false;
    }
    return uploadTexture(w, h, bytes.data());
}

bool FanGeometryEngine::uploadTexture(int width, int height, const std::uint8_t* bytes)
{
    const int limit = getMaxTextureSize();
    // A limit of 0 means that it is not known, and nothing is checked. Too many beams are refused,
    // while too many range lines are averaged down below.
    if (limit > 0 && width > limit) {
        return false;
    }
    const IntensityTexture::Format format
        = forcedFormat ? *forcedFormat : IntensityTexture::chooseFormatForCurrentContext();
    if (limit > 0 && height > limit) {
        // Only an image taken in before any context could say how high a texture may be gets here.
        const std::vector<std::uint8_t> fitted = Geometry::downsampleRangeLines(
            bytes, static_cast<std::size_t>(width), static_cast<std::size_t>(height), static_cast<std::size_t>(limit));
        intensityTexture.upload(*this, width, limit, fitted.data(), format);
        return true;
    }
    intensityTexture.upload(*this, width, height, bytes, format);
    return true;
}

// The filter writes to a buffer of its own and leaves samples as received, so another level starts
// from unfiltered values and does not filter twice.
void FanGeometryEngine::uploadIntensities()
{
    // Before the first image the texture keeps what initIntensities put there.
    if (samples == nullptr) {
        return;
    }
    const int level = Geometry::getEffectiveKernelSize(despeckleLevel);
    if (prefiltered && level > 0) {
        Geometry::despeckle(
            samples, beamCount, rangeLineCount, level, Geometry::DespeckleSpread, filteredSamples, filterScratch);
        uploadTexture(beamCount, rangeLineCount, filteredSamples.data());
    } else {
        uploadTexture(beamCount, rangeLineCount, samples);
    }
    // Remembers which kernel the texture's content was filtered with, 0 for none;
    // setDespeckleLevel compares against it to spare a needless upload.
    filteredLevel = prefiltered ? level : 0;
}

// Asked once and then remembered. Returns 0 as long as no context has been current, which callers
// take as no known limit.
int FanGeometryEngine::getMaxTextureSize()
{
    if (maxTextureSize == 0 && QOpenGLContext::currentContext() != nullptr) {
        GLint size = 0;
        QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        maxTextureSize = size;
    }
    return maxTextureSize;
}

bool FanGeometryEngine::processNewImage(const TalvexImage& image)
{
    const std::uint16_t width = image.getWidth();
    const std::uint16_t height = image.getHeight();
    const std::vector<std::int16_t>& imageBearings = image.getBearings();
    const std::vector<std::uint8_t>& data = image.getData();
    const Geometry::ImageCheck check
        = Geometry::checkImage(width, height, imageBearings.size(), data.size(), maxTextureSize);
    // Nothing has been changed up to here, so a refused image leaves the previous picture, range
    // and thresholds whole.
    if (check == Geometry::ImageCheck::Reject) {
        return false;
    }

    range = image.getRange();
    // Another beam count changes the mesh even when the first bearing stays the same.
    if (width != beamCount) {
        beamCount = width;
        newGeometry = true;
    }
    if (imageBearings.front() != bearings.front() || newGeometry) {
        // One bearing for each beam is kept, even if the image carries more.
        bearings.assign(imageBearings.begin(), imageBearings.begin() + width);
        newGeometry = true;
        // Worked out at once and not with the rest of the geometry: getFanBounds and
        // getRangeLabelParams read the shape without a rebuild, and resizeGL calls them before the
        // fan is drawn.
        shape = Geometry::getFanShape(bearings);
    }

    // The image's own samples are kept by sharing the image, not copied; only an image too high for a texture gets
    // samples of its own, averaged down to fit.
    if (check == Geometry::ImageCheck::AcceptDownsampled) {
        fittedSamples
            = Geometry::downsampleRangeLines(data.data(), width, height, static_cast<std::size_t>(maxTextureSize));
        // With a limit of 2048, an image of 3000 range lines is kept as 2048. The limit is below
        // the image's 16-bit height here, so the cast loses nothing.
        rangeLineCount = static_cast<std::uint16_t>(maxTextureSize);
        samples = fittedSamples.data();
        // Lets go of the earlier image, which samples no longer points into.
        keptImage = TalvexImage();
    } else {
        keptImage = image;
        rangeLineCount = height;
        // Taken from keptImage and not from the parameter, which may be gone after this call.
        samples = keptImage.getData().data();
        fittedSamples = {};
    }

    const std::size_t count = static_cast<std::size_t>(width) * rangeLineCount;
    // Counted before any de-speckling, so the thresholds do not depend on the de-speckle level.
    Geometry::fillHistogram(samples, count, histogram);
    thresholds = Geometry::updateThresholds(thresholds, histogram, count, clampLevel);
    newImage = true;
    return true;
}

// Only the mesh is mirrored. Sector lines, arcs, labels and the hit-test polygon are made from the
// shape, which knows nothing of the flip.
void FanGeometryEngine::horizontalFlip()
{
    horizontallyFlipped = !horizontallyFlipped;
    newGeometry = true;
}

// paletteRow is passed to the shader at the next draw. Fire and Aqua have textures of their own,
// which drawFanImage picks by paletteIndex.
void FanGeometryEngine::setPalette(FanDisplayOptions::Palette palette)
{
    paletteIndex = palette;
    Palettes::getPaletteRow(palette, paletteRow);
}

// With one of the other palettes selected the value is dropped, so the palette has to be set
// before its modifier. Each of the two ramps keeps its own.
void FanGeometryEngine::setPaletteModifier(std::uint8_t modifier)
{
    if (paletteIndex == FanDisplayOptions::Fire) {
        firePalette->changeModifier(modifier);
    } else if (paletteIndex == FanDisplayOptions::Aqua) {
        aquaPalette->changeModifier(modifier);
    }
}

void FanGeometryEngine::setDespeckleLevel(int level)
{
    // When the filter runs per fragment, storing the level is enough: the next draw passes it to
    // the shader as a uniform.
    despeckleLevel = level;
    // Samples filtered once per image must be filtered again for the new level.
    if (prefiltered && Geometry::getEffectiveKernelSize(level) != filteredLevel && samples != nullptr) {
        newImage = true;
    }
}

void FanGeometryEngine::setClampLevel(float level)
{
    // Enters the thresholds when the next image is taken in; the current ones stay until then.
    clampLevel = level;
}

void FanGeometryEngine::setDistanceUnit(const DataProcessing::Units::AbstractUnit* unit)
{
    distanceUnit = unit;
}

FanDisplayOptions::DisplaySettings FanGeometryEngine::getCurrentDisplaySettings() const
{
    FanDisplayOptions::DisplaySettings settings;
    settings.palette = paletteIndex;
    if (paletteIndex == FanDisplayOptions::Aqua) {
        settings.paletteModifier = aquaPalette->getModifier();
    } else if (paletteIndex == FanDisplayOptions::Fire) {
        settings.paletteModifier = firePalette->getModifier();
    }
    settings.horizontallyFlipped = horizontallyFlipped;
    return settings;
}

void FanGeometryEngine::configureFromSettings(const FanDisplayOptions::DisplaySettings& settings)
{
    // Comes first, because the modifier below goes to the ramp that is selected.
    setPalette(static_cast<FanDisplayOptions::Palette>(settings.palette));
    if (paletteIndex == FanDisplayOptions::Aqua) {
        aquaPalette->changeModifier(settings.paletteModifier);
    } else if (paletteIndex == FanDisplayOptions::Fire) {
        firePalette->changeModifier(settings.paletteModifier);
    }
    horizontallyFlipped = settings.horizontallyFlipped;
    // The mesh has the mirror built into it, so it must be made again.
    newGeometry = true;
}

double FanGeometryEngine::getRange() const
{
    return range;
}

void FanGeometryEngine::calculateFanGeometry()
{
    meshVertices = Geometry::makeFanMesh(bearings, beamCount, horizontallyFlipped);
    // Only marked for upload: a rebuild can also start from a mouse event through
    // pointIsWithinFan, when no context need be current.
    meshUploadPending = true;
    fanPolygonStale = true;
}

void FanGeometryEngine::calculateStraightLineGeometry()
{
    sectorLineVertices = Geometry::makeSectorLines(shape);
}

void FanGeometryEngine::calculateArcGeometry()
{
    rangeArcVertices = Geometry::makeRangeArcs(shape, beamCount);
}

// Called by whatever reads the mesh, lines, arcs or polygon, so several changes between two paints
// cost one rebuild.
void FanGeometryEngine::checkForNewGeometry()
{
    if (!newGeometry) {
        return;
    }
    calculateFanGeometry();
    calculateStraightLineGeometry();
    calculateArcGeometry();
    newGeometry = false;
}

const std::array<float, 20>& FanGeometryEngine::getRangeLineVertices()
{
    checkForNewGeometry();
    return sectorLineVertices;
}

const std::array<std::vector<float>, 5>& FanGeometryEngine::getRangeArcVertices()
{
    checkForNewGeometry();
    return rangeArcVertices;
}

// Works from the shape and range stored by processNewImage and so needs no rebuild first.
std::vector<RangeLabelParams> FanGeometryEngine::getRangeLabelParams(float rotation) const
{
    return Geometry::makeRangeLabels(shape, range, distanceUnit, rotation);
}

QRectF FanGeometryEngine::getFanBounds(float rotation) const
{
    return Geometry::getFanBounds(shape, rotation);
}

// The point and the polygon are both in view coordinates, after the projection. The polygon is
// kept between calls, so mouse moves over an unchanged view cost one containment test each.
bool FanGeometryEngine::pointIsWithinFan(const QPointF& point, const QMatrix4x4& projection)
{
    // Has to run before the test below, since a rebuild is what marks the polygon as stale.
    checkForNewGeometry();
    // Also rebuilt after the fan's shape changed under an unchanged projection.
    if (fanPolygonStale || projection != fanPolygonMatrix || fanPolygon.isEmpty()) {
        fanPolygon = Geometry::makeFanPolygon(shape, beamCount, projection);
        fanPolygonMatrix = projection;
        fanPolygonStale = false;
    }
    return fanPolygon.containsPoint(point, Qt::OddEvenFill);
}

void FanGeometryEngine::uploadMesh()
{
    // If no buffer can be made, meshUploadPending stays set and the next draw tries again.
    if (!vertexBuffer.isCreated() && !vertexBuffer.create()) {
        return;
    }
    vertexBuffer.bind();
    // The size is in bytes: 256 beams * 12 floats * 4 bytes = 12288.
    vertexBuffer.allocate(meshVertices.data(), static_cast<int>(meshVertices.size() * sizeof(float)));
    vertexBuffer.release();
    meshUploadPending = false;
}

void FanGeometryEngine::drawFanImage(const QMatrix4x4& projection)
{
    // Repeated at each draw because the current context may be another one than last time.
    initializeOpenGLFunctions();
    checkForNewGeometry();
    // Several images taken in since the last draw lead to one upload, of the newest.
    if (newImage) {
        uploadIntensities();
        newImage = false;
    }
    ContextPrograms* programs = getContextPrograms(false);
    // Without working programs or a texture the draw is skipped, and the caller sees its cleared
    // background.
    if (programs == nullptr || !programs->linked || !intensityTexture.isCreated()) {
        return;
    }
    FanProgram& fan = prefiltered ? programs->prefiltered : programs->perFragment;
    QOpenGLShaderProgram* program = fan.program.get();
    const UniformLocations& uniforms = fan.uniforms;
    if (meshUploadPending) {
        uploadMesh();
    }
    const int meshBeams = static_cast<int>(meshVertices.size()) / FloatsPerBeam;
    // A sector lies between two neighbouring beams, so a single beam gives nothing to draw.
    if (!vertexBuffer.isCreated() || meshBeams < 2) {
        return;
    }

    Palettes::AbstractPalette* palette = standardPalettes.get();
    if (paletteIndex == FanDisplayOptions::Fire) {
        palette = firePalette.get();
    } else if (paletteIndex == FanDisplayOptions::Aqua) {
        palette = aquaPalette.get();
    }

    program->bind();
    palette->bindPalette(PaletteUnit);
    program->setUniformValue(uniforms.palettes, PaletteUnit);
    intensityTexture.bind(*this, IntensityUnit);
    program->setUniformValue(uniforms.intensities, IntensityUnit);
    program->setUniformValue(uniforms.chosenPalette, paletteRow);
    program->setUniformValue(uniforms.projection, projection);
    program->setUniformValue(uniforms.spread, Geometry::DespeckleSpread);
    // Samples that were filtered at upload must not be filtered again, hence 0 for them.
    program->setUniformValue(uniforms.kernelSize, prefiltered ? 0 : Geometry::getEffectiveKernelSize(despeckleLevel));
    // Taken from the texture and not from the image, since uploadTexture may have reduced the
    // number of range lines.
    program->setUniformValue(uniforms.texelSize, 1.0f / static_cast<float>(intensityTexture.getWidth()),
        1.0f / static_cast<float>(intensityTexture.getHeight()));
    program->setUniformValue(uniforms.upperThreshold, thresholds.upper);
    program->setUniformValue(uniforms.lowerThreshold, thresholds.lower);

    vertexBuffer.bind();
    program->enableAttributeArray(PositionLocation);
    program->setAttributeBuffer(PositionLocation, GL_FLOAT, 0, 2, VertexStride);
    program->enableAttributeArray(TextureCoordsLocation);
    program->setAttributeBuffer(TextureCoordsLocation, GL_FLOAT, 2 * sizeof(float), 2, VertexStride);
    // One triangle for each gap between neighbouring beams: 256 beams give 255 triangles or 765
    // vertices, and the last beam's three vertices are left out.
    glDrawArrays(GL_TRIANGLES, 0, 3 * (meshBeams - 1));
    // Attributes, buffer, textures and program are let go again because FanDisplay draws its
    // overlays in the same context right afterwards.
    program->disableAttributeArray(PositionLocation);
    program->disableAttributeArray(TextureCoordsLocation);
    vertexBuffer.release();
    intensityTexture.release(*this, IntensityUnit);
    palette->release(PaletteUnit, QOpenGLTexture::ResetTextureUnit);
    program->release();
}

void FanGeometryEngine::destroy()
{
    // Releasing OpenGL objects works on the current context; without one the call only warns and
    // everything stays as it was.
    if (QOpenGLContext::currentContext() == nullptr) {
        qWarning("FanGeometryEngine::destroy needs a current OpenGL context");
        return;
    }
    initializeOpenGLFunctions();
    for (Palettes::AbstractPalette* palette : {static_cast<Palettes::AbstractPalette*>(standardPalettes.get()),
             static_cast<Palettes::AbstractPalette*>(firePalette.get()),
             static_cast<Palettes::AbstractPalette*>(aquaPalette.get())}) {
        if (palette->isCreated()) {
            palette->destroy();
        }
    }
    intensityTexture.destroy(*this);
    vertexBuffer.destroy();
    // Every context's programs go; a context that draws the engine again builds its own anew.
    for (ContextPrograms& programs : contextPrograms) {
        for (FanProgram* fan : {&programs.prefiltered, &programs.perFragment}) {
            fan->program.reset();
            fan->vertexShader.reset();
            fan->fragmentShader.reset();
        }
    }
    contextPrograms.clear();
    // Initialised again in another context, the engine uploads its image and mesh anew.
    newImage = samples != nullptr;
    meshUploadPending = true;
    // The next context may have another limit. Until it is asked, images are taken in at any
    // height and uploadTexture averages them down if need be.
    maxTextureSize = 0;
}

Geometry::IntensityThresholds FanGeometryEngine::getThresholds() const
{
    return thresholds;
}

std::uint16_t FanGeometryEngine::getBeamCount() const
{
    return beamCount;
}

std::uint16_t FanGeometryEngine::getRangeLineCount() const
{
    return rangeLineCount;
}

Geometry::FanShape FanGeometryEngine::getFanShape() const
{
    return shape;
}

bool FanGeometryEngine::isFlipped() const
{
    return horizontallyFlipped;
}

int FanGeometryEngine::getDespeckleLevel() const
{
    return despeckleLevel;
}

float FanGeometryEngine::getPaletteRow() const
{
    return paletteRow;
}

const IntensityTexture& FanGeometryEngine::getIntensityTexture() const
{
    return intensityTexture;
}

// Null before the first image. The pointer holds until the next accepted image, which replaces the
// data behind it. These are the unfiltered samples, whatever the de-speckle level.
const std::uint8_t* FanGeometryEngine::getSamples() const
{
    return samples;
}

void FanGeometryEngine::setDespecklePrefiltered(bool on)
{
    // The texture holds filtered samples in one mode and raw ones in the other, so a switch needs
    // a new upload. The comparison has to come before the new value is stored.
    if (on != prefiltered && samples != nullptr) {
        newImage = true;
    }
    prefiltered = on;
}

// Used from the next upload on; the texture already there keeps its format. An empty value leaves
// the choice to the context again.
void FanGeometryEngine::setIntensityFormat(std::optional<IntensityTexture::Format> format)
{
    forcedFormat = format;
}

// Read at the next build: programs already built stay in use until initFanImageShaders runs again
// or another context draws.
void FanGeometryEngine::setShaderSources(const QString& vertexPath, const QString& fragmentPath)
{
    vertexShaderPath = vertexPath;
    fragmentShaderPath = fragmentPath;
}

} // namespace CorvaneNerith::Talvex::Visualisation
