#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"

#include "gui/Widgets/Bases/FontAtlasCache.h"
#include "gui/Widgets/Bases/OpenGLWidget.h"

#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPointer>
#include <QtDebug>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <list>
#include <unordered_map>

namespace CorvaneNerith::GUI::Widgets::Bases {

namespace {

constexpr GLuint PositionLocation = 0;
constexpr GLuint TextureCoordsLocation = 1;
constexpr int VerticesPerGlyph = 6;

// The unit circle, once round in 0.2-degree steps. A circle is drawn as a closed loop through every k-th point,
// with k as large as keeps each chord within a quarter pixel of the true circle: a small circle costs a few dozen
// segments, not 1800.
constexpr int CirclePointCount = 1800;
constexpr float CircleAngleStep = 0.2f * 0.017453292f;
constexpr int MinimumCircleSegments = 36;
constexpr double MaximumChordDeviationPixels = 0.25;

struct TexturedVertex
{
    float x;
    float y;
    float u;
    float v;
};
const void* const TextureCoordsOffset = reinterpret_cast<const void*>(offsetof(TexturedVertex, u));

// Images and circles are drawn from geometry that never changes (a unit square, a unit circle) placed by a matrix,
// so a draw uploads nothing but the texture. v = 0 is the image's top row, so images stand upright.
constexpr std::array<TexturedVertex, 6> UnitQuad = {{
    {0.0f, 0.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 1.0f, 1.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 0.0f},
    {1.0f, 0.0f, 1.0f, 1.0f},
}};

const std::array<float, 2 * CirclePointCount>& getUnitCircle()
{
    static const std::array<float, 2 * CirclePointCount> table = [] {
        std::array<float, 2 * CirclePointCount> points {};
        for (int i = 0; i < CirclePointCount; ++i) {
            const float angle = static_cast<float>(i) * CircleAngleStep;
            points[static_cast<std::size_t>(2 * i)] = std::cos(angle);
            points[static_cast<std::size_t>(2 * i + 1)] = std::sin(angle);
        }
        return points;
    }();
    return table;
}

// Every how many points of the unit circle a circle of that radius on screen is drawn through. The step divides the
// point count, so the loop ends one step before its first point.
int getCircleStep(double radiusPixels)
{
    if (!std::isfinite(radiusPixels)) {
        return 1;
    }
    int segments = MinimumCircleSegments;
    if (radiusPixels > MaximumChordDeviationPixels) {
        const double halfAngle = std::acos(1.0 - MaximumChordDeviationPixels / radiusPixels);
        segments = static_cast<int>(std::min(std::ceil(M_PI / halfAngle), static_cast<double>(CirclePointCount)));
    }
    segments = std::clamp(segments, MinimumCircleSegments, CirclePointCount);
    for (int step = CirclePointCount / segments; step > 1; --step) {
        if (CirclePointCount % step == 0) {
            return step;
        }
    }
    return 1;
}

// Texts are ASCII in practice; anything else must never index outside the atlas. A character without a glyph is
// drawn as '?', once per UTF-8 sequence so that a degree sign does not become two marks.
class GlyphSequence
{
public:
    static constexpr int Skip = -1;

    int next(unsigned char character)
    {
        if (pendingContinuations > 0 && (character & 0xC0u) == 0x80u) {
            --pendingContinuations;
            return Skip;
        }
        pendingContinuations = 0;
        if (character >= FontAtlas::FirstCharacter && character <= FontAtlas::LastCharacter) {
            return character - FontAtlas::FirstCharacter;
        }
        if (character >= 0xC2 && character <= 0xDF) {
            pendingContinuations = 1;
        } else if (character >= 0xE0 && character <= 0xEF) {
            pendingContinuations = 2;
        } else if (character >= 0xF0 && character <= 0xF4) {
            pendingContinuations = 3;
        }
        return '?' - FontAtlas::FirstCharacter;
    }

private:
    int pendingContinuations = 0;
};

// Keeps the caller's blending as it was: text and images with alpha blend with source alpha, lines do not touch it.
// Opaque images are drawn with blending off: with a source alpha of 1 the blend would give the source unchanged, and
// the rasteriser then need not read the destination at all.
class Blending
{
public:
    Blending(QOpenGLFunctions& gl, bool byAlpha)
        : gl(gl)
        , byAlpha(byAlpha)
    {
        wasEnabled = gl.glIsEnabled(GL_BLEND);
        if (!byAlpha) {
            if (wasEnabled) {
                gl.glDisable(GL_BLEND);
            }
            return;
        }
        gl.glGetIntegerv(GL_BLEND_SRC_RGB, &sourceRgb);
        gl.glGetIntegerv(GL_BLEND_DST_RGB, &destinationRgb);
        gl.glGetIntegerv(GL_BLEND_SRC_ALPHA, &sourceAlpha);
        gl.glGetIntegerv(GL_BLEND_DST_ALPHA, &destinationAlpha);
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    ~Blending()
    {
        if (!byAlpha) {
            if (wasEnabled) {
                gl.glEnable(GL_BLEND);
            }
            return;
        }
        gl.glBlendFuncSeparate(static_cast<GLenum>(sourceRgb), static_cast<GLenum>(destinationRgb),
            static_cast<GLenum>(sourceAlpha), static_cast<GLenum>(destinationAlpha));
        if (!wasEnabled) {
            gl.glDisable(GL_BLEND);
        }
    }
    Blending(const Blending&) = delete;
    Blending& operator=(const Blending&) = delete;

private:
    QOpenGLFunctions& gl;
    bool byAlpha;
    GLboolean wasEnabled = GL_FALSE;
    GLint sourceRgb = GL_ONE;
    GLint destinationRgb = GL_ZERO;
    GLint sourceAlpha = GL_ONE;
    GLint destinationAlpha = GL_ZERO;
};

// Binds a texture to unit 0 and puts back the caller's active unit and its unit-0 texture afterwards.
class TextureOnUnitZero
{
public:
    TextureOnUnitZero(QOpenGLFunctions& gl, GLuint texture)
        : gl(gl)
    {
        gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~TextureOnUnitZero()
    {
        gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
        gl.glActiveTexture(static_cast<GLenum>(previousUnit));
    }
    TextureOnUnitZero(const TextureOnUnitZero&) = delete;
    TextureOnUnitZero& operator=(const TextureOnUnitZero&) = delete;

private:
    QOpenGLFunctions& gl;
    GLint previousUnit = GL_TEXTURE0;
    GLint previousTexture = 0;
};

// Describes an image's rows to GL as they really lie in memory. QImage pads rows to 4 bytes, but images that wrap
// outside data may be packed tightly; a wrong alignment would shear every row of a width that is not a multiple of 4.
class UnpackLayout
{
public:
    UnpackLayout(QOpenGLFunctions& gl, int alignment, int rowLength)
        : gl(gl)
    {
        gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
        gl.glGetIntegerv(GL_UNPACK_ROW_LENGTH, &previousRowLength);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    }
    ~UnpackLayout()
    {
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, previousRowLength);
    }
    UnpackLayout(const UnpackLayout&) = delete;
    UnpackLayout& operator=(const UnpackLayout&) = delete;

private:
    QOpenGLFunctions& gl;
    GLint previousAlignment = 4;
    GLint previousRowLength = 0;
};

// How GL reads an image's pixels: directly where it can, otherwise after a conversion to straight 32-bit colour
// (premultiplied alpha is made straight, because the painter blends with source alpha). Packed 24-bit RGB is widened
// as well: the driver stores it in four bytes anyway, and Qt widens it several times faster than the driver does.
struct PixelReading
{
    GLenum format = GL_BGRA;
    int bytesPerPixel = 4;
    QImage::Format convertTo = QImage::Format_Invalid;
};

PixelReading getPixelReading(QImage::Format format)
{
    // 32-bit ARGB lies in memory as B, G, R, A on little-endian machines and as A, R, G, B elsewhere.
    constexpr bool LittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return LittleEndian ? PixelReading {GL_BGRA, 4, QImage::Format_Invalid}
                            : PixelReading {GL_RGBA, 4, QImage::Format_RGBA8888};
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        return {GL_RGBA, 4, QImage::Format_Invalid};
    case QImage::Format_RGBA8888_Premultiplied:
        return {GL_RGBA, 4, QImage::Format_RGBA8888};
    case QImage::Format_RGB888:
        return LittleEndian ? PixelReading {GL_BGRA, 4, QImage::Format_RGB32}
                            : PixelReading {GL_RGBA, 4, QImage::Format_RGBX8888};
    case QImage::Format_Grayscale8:
        return {GL_LUMINANCE, 1, QImage::Format_Invalid};
    default:
        return LittleEndian ? PixelReading {GL_BGRA, 4, QImage::Format_ARGB32}
                            : PixelReading {GL_RGBA, 4, QImage::Format_RGBA8888};
    }
}

// An image's pixels on their way into a texture. Images GL reads directly go as they lie, with the unpack layout that
// describes their rows; the others are converted a band of rows at a time, each band sent while it is still in the
// processor's cache rather than written out whole and read back.
class UploadPixels
{
public:
    explicit UploadPixels(const QImage& image)
        : image(image)
        , reading(getPixelReading(image.format()))
    {
        if (reading.convertTo != QImage::Format_Invalid && image.colorCount() > 0) {
            // A band of an indexed image would lose its colour table.
            this->image = image.convertToFormat(reading.convertTo);
            reading.convertTo = QImage::Format_Invalid;
        }
        pixels = this->image.constBits();
        if (reading.convertTo == QImage::Format_Invalid) {
            describeRows();
        }
    }
    UploadPixels(const UploadPixels&) = delete;
    UploadPixels& operator=(const UploadPixels&) = delete;

    int getWidth() const { return image.width(); }
    int getHeight() const { return image.height(); }
    GLenum getFormat() const { return reading.format; }

    // Fills the texture bound to GL_TEXTURE_2D: replaces its storage, or only its pixels when the storage has this
    // size and was made for this pixel format.
    void upload(QOpenGLFunctions& gl, bool intoExistingStorage) const
    {
        const int width = getWidth();
        const int height = getHeight();
        if (reading.convertTo == QImage::Format_Invalid) {
            UnpackLayout layout(gl, alignment, rowLength);
            if (intoExistingStorage) {
                gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, reading.format, GL_UNSIGNED_BYTE, pixels);
            } else {
                gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, reading.format, GL_UNSIGNED_BYTE, pixels);
            }
            return;
        }
        // Converted rows are 4-byte pixels, which keeps every row aligned to 4 bytes.
        UnpackLayout layout(gl, 4, 0);
        if (!intoExistingStorage) {
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, reading.format, GL_UNSIGNED_BYTE, nullptr);
        }
        const int bandRows = std::max(1, BandBytes / (width * reading.bytesPerPixel));
        for (int top = 0; top < height; top += bandRows) {
            const int rows = std::min(bandRows, height - top);
            const QImage band(image.constScanLine(top), width, rows, image.bytesPerLine(), image.format());
            const QImage converted = band.convertToFormat(reading.convertTo);
            gl.glTexSubImage2D(
                GL_TEXTURE_2D, 0, 0, top, width, rows, reading.format, GL_UNSIGNED_BYTE, converted.constBits());
        }
    }

private:
    static constexpr int BandBytes = 256 * 1024;

    // QImage pads rows to 4 bytes, but images that wrap outside data may be packed tightly or padded otherwise.
    void describeRows()
    {
        const int rowBytes = getWidth() * reading.bytesPerPixel;
        const int stride = static_cast<int>(image.bytesPerLine());
        if (stride == rowBytes) {
            return;
        }
        for (int candidate : {2, 4, 8}) {
            if (stride == (rowBytes + candidate - 1) / candidate * candidate) {
                alignment = candidate;
                return;
            }
        }
        if (stride % reading.bytesPerPixel == 0) {
            rowLength = stride / reading.bytesPerPixel;
            return;
        }
        packed.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(getHeight()));
        for (int row = 0; row < getHeight(); ++row) {
            std::copy_n(image.constScanLine(row), rowBytes,
                packed.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes));
        }
        pixels = packed.data();
    }

    QImage image;
    PixelReading reading;
    const uchar* pixels = nullptr;
    int alignment = 1;
    int rowLength = 0;
    std::vector<uchar> packed;
};

// How an image's texture is filtered. GL samples with the magnification filter (nearest) where a texel covers at
// least a pixel and with the minification filter (linear) where it covers less, choosing per pixel.
enum class ImageFilter
{
    ByScale,
    Nearest,
    Linear,
};

void applyFilter(QOpenGLFunctions& gl, ImageFilter filter)
{
    const GLint minification = filter == ImageFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint magnification = filter == ImageFilter::Linear ? GL_LINEAR : GL_NEAREST;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification);
}

// Every texture the painter makes: filtered by scale until a draw names a filter, clamped at its edges. Applies to the
// bound texture.
void applyNewTextureParameters(QOpenGLFunctions& gl)
{
    applyFilter(gl, ImageFilter::ByScale);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// When the image lies along the pixel axes its scale is the same everywhere, so GL's choice is known beforehand:
// naming that filter for both cases spares the rasteriser the choice at every pixel, and nearest is far cheaper than
// linear. At one texel per pixel the choice hangs on rounding, and the two filters agree only where pixel centres fall
// on texel centres: there the picture is drawn nearest, elsewhere (and for turned or perspective images) GL chooses.
ImageFilter chooseFilter(
    const QMatrix4x4& placement, int imageWidth, int imageHeight, const std::array<GLint, 4>& viewport)
{
    constexpr double OneToOne = 1e-5;
    constexpr double OnPixelEdge = 1e-3;
    const double w = placement(3, 3);
    if (placement(3, 0) != 0.0f || placement(3, 1) != 0.0f || w == 0.0 || imageWidth <= 0 || imageHeight <= 0) {
        return ImageFilter::ByScale;
    }
    // From the unit square to pixels: clip space spans the viewport.
    const double halfWidth = 0.5 * viewport[2] / w;
    const double halfHeight = 0.5 * viewport[3] / w;
    // Pixels moved per texel along the image's rows and along its columns.
    const double rowX = placement(0, 0) * halfWidth / imageWidth;
    const double rowY = placement(1, 0) * halfHeight / imageWidth;
    const double columnX = placement(0, 1) * halfWidth / imageHeight;
    const double columnY = placement(1, 1) * halfHeight / imageHeight;
    double rowScale = 0.0;
    double columnScale = 0.0;
    if (rowY == 0.0 && columnX == 0.0) {
        rowScale = std::abs(rowX);
        columnScale = std::abs(columnY);
    } else if (rowX == 0.0 && columnY == 0.0) {
        rowScale = std::abs(rowY);
        columnScale = std::abs(columnX);
    } else {
        return ImageFilter::ByScale;
    }
    const double smaller = std::min(rowScale, columnScale);
    if (smaller < 1.0 - OneToOne) {
        return ImageFilter::Linear;
    }
    if (smaller > 1.0 + OneToOne) {
        return ImageFilter::Nearest;
    }
    const auto onPixelEdge = [](double pixel) { return std::abs(pixel - std::round(pixel)) <= OnPixelEdge; };
    const double cornerX = viewport[0] + (placement(0, 3) / w + 1.0) * 0.5 * viewport[2];
    const double cornerY = viewport[1] + (placement(1, 3) / w + 1.0) * 0.5 * viewport[3];
    const bool oneToOne = std::max(rowScale, columnScale) <= 1.0 + OneToOne;
    return oneToOne && onPixelEdge(cornerX) && onPixelEdge(cornerY) ? ImageFilter::Nearest : ImageFilter::ByScale;
}

} // namespace

class OpenGLWidgetPainter::OpenGLWidgetPainterPrivate : public QOpenGLFunctions
{
public:
    struct ImageCacheEntry
    {
        qint64 key = 0;
        GLuint texture = 0;
        int width = 0;
        int height = 0;
        // Images without an alpha channel are drawn without blending.
        bool opaque = false;
        ImageFilter filter = ImageFilter::ByScale;
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;

        std::size_t getBytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u; }
    };
    using CacheOrder = std::list<ImageCacheEntry>;

    explicit OpenGLWidgetPainterPrivate(OpenGLWidget& widget);
    ~OpenGLWidgetPainterPrivate();
    OpenGLWidgetPainterPrivate(const OpenGLWidgetPainterPrivate&) = delete;
    OpenGLWidgetPainterPrivate& operator=(const OpenGLWidgetPainterPrivate&) = delete;

    bool buildProgram(QOpenGLShaderProgram& program, const char* name, bool textured);
    void initFontShaders();
    void initLineShaders();
    void initImageShaders();
    void initFontTexture();

    bool fitsTexture(const QImage& image);
    GLuint uploadTexture(const QImage& image);
    ImageCacheEntry* findOrCacheImage(const QImage& image, float x, float y, float w, float h);
    ImageCacheEntry* streamImage(const QImage& image, float x, float y, float w, float h);
    void evictBeyondLimits(std::size_t keep);

    // Points the text and image programs at the bound buffer of (x, y, u, v) vertices.
    void enableTexturedVertices();
    bool calculateTextGeometry(const std::string& text, unsigned char alignment);
    QMatrix4x4 calculateTextTransform(float x, float y, int rotation, bool raw);
    void drawLineBuffer(GLuint buffer, GLsizei count, GLenum mode, int width, const QColor& colour,
        const QMatrix4x4& matrix, GLsizei stride = 2 * sizeof(float));
    void drawImageEntry(ImageCacheEntry& entry, bool raw);

    OpenGLWidget& widget;
    // The context the GL objects below were made in; they are freed only where that context can reach them.
    QPointer<QOpenGLContext> context;
    FontAtlasCache atlases;
    int currentFont = 0;
    GLuint fontTexture = 0;
    GLuint textBuffer = 0;
    QOpenGLShaderProgram textProgram;
    GLuint lineBuffer = 0;
    GLuint circleBuffer = 0;
    QOpenGLShaderProgram lineProgram;
    ImageCacheMode imageCacheMode = CacheByImageKey;
    CacheOrder imageCache; // most recently drawn first
    std::unordered_map<qint64, CacheOrder::iterator> imageCacheIndex;
    std::size_t imageCacheBytes = 0;
    std::size_t maxCachedImages = DefaultCachedImageLimit;
    std::size_t maxCachedImageBytes = DefaultCachedImageByteLimit;
    // Uncached images are refilled into this one texture: allocating a texture's storage for each frame of a video
    // would cost as much again as copying the frame in.
    ImageCacheEntry streamEntry;
    GLenum streamFormat = 0;
    GLuint quadBuffer = 0;
    QOpenGLShaderProgram imageProgram;

    bool textProgramReady = false;
    bool lineProgramReady = false;
    bool imageProgramReady = false;
    int textProjection = -1;
    int textAtlas = -1;
    int lineProjection = -1;
    int lineColour = -1;
    int imageProjection = -1;
    int imageTexture = -1;
    GLint maxTextureSize = 0;
    bool oversizeReported = false;
    std::vector<const FontGlyph*> textGlyphs;
    std::vector<TexturedVertex> textVertices;
};

OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::OpenGLWidgetPainterPrivate(OpenGLWidget& widget)
    : widget(widget)
    , context(QOpenGLContext::currentContext())
{
    initializeOpenGLFunctions();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);

    GLint previousBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    glGenBuffers(1, &quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(UnitQuad), UnitQuad.data(), GL_STATIC_DRAW);
    const auto& circle = getUnitCircle();
    glGenBuffers(1, &circleBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, circleBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(circle), circle.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &textBuffer);
    glGenBuffers(1, &lineBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
}

OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::~OpenGLWidgetPainterPrivate()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (context.isNull() || current == nullptr || !QOpenGLContext::areSharing(current, context)) {
        // The context is gone and took the objects with it; deleting their names elsewhere would hit other objects.
        return;
    }
    glDeleteTextures(1, &fontTexture);
    for (const ImageCacheEntry& entry : imageCache) {
        glDeleteTextures(1, &entry.texture);
    }
    glDeleteTextures(1, &streamEntry.texture);
    const std::array<GLuint, 4> buffers = {textBuffer, lineBuffer, circleBuffer, quadBuffer};
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
}

bool OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::buildProgram(
    QOpenGLShaderProgram& program, const char* name, bool textured)
{
    const QString folder = QStringLiteral(":/corvane-gui/shaders/OpenGLWidget/") + QLatin1String(name);
    bool built = program.addShaderFromSourceFile(QOpenGLShader::Vertex, folder + QStringLiteral("/VertexShader.glsl"));
    built = program.addShaderFromSourceFile(QOpenGLShader::Fragment, folder + QStringLiteral("/FragmentShader.glsl"))
        && built;
    program.bindAttributeLocation("aPosition", PositionLocation);
    if (textured) {
        program.bindAttributeLocation("aTextureCoords", TextureCoordsLocation);
    }
    built = built && program.link() && program.bind();
    if (!built) {
        // Qt has printed the compiler's or linker's log; a view that cannot draw its overlays is not shown. The
        // close waits for the event loop: the first set-up runs while the view is being shown, which would undo it.
        QMetaObject::invokeMethod(&widget, "close", Qt::QueuedConnection);
        return false;
    }
    program.release();
    return true;
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::initFontShaders()
{
    textProgramReady = buildProgram(textProgram, "Text", true);
    textProjection = textProgram.uniformLocation("projection");
    textAtlas = textProgram.uniformLocation("atlas");
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::initLineShaders()
{
    lineProgramReady = buildProgram(lineProgram, "Line", false);
    lineProjection = lineProgram.uniformLocation("projection");
    lineColour = lineProgram.uniformLocation("uColour");
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::initImageShaders()
{
    imageProgramReady = buildProgram(imageProgram, "Image", true);
    imageProjection = imageProgram.uniformLocation("projection");
    imageTexture = imageProgram.uniformLocation("texture");
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::initFontTexture()
{
    glDeleteTextures(1, &fontTexture);
    fontTexture = 0;
    const FontAtlas* atlas = atlases.get(static_cast<unsigned int>(currentFont));
    if (atlas != nullptr) {
        // The glyphs' texture coordinates count rows from the bottom.
        fontTexture = uploadTexture(atlas->image.mirrored(false, true));
    }
}

bool OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::fitsTexture(const QImage& image)
{
    if (image.width() <= maxTextureSize && image.height() <= maxTextureSize) {
        return true;
    }
    if (!oversizeReported) {
        qWarning("OpenGLWidgetPainter: a %dx%d image exceeds the largest texture (%d); it is not drawn.", image.width(),
            image.height(), maxTextureSize);
        oversizeReported = true;
    }
    return false;
}

GLuint OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::uploadTexture(const QImage& image)
{
    if (!fitsTexture(image)) {
        return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    TextureOnUnitZero binding(*this, texture);
    applyNewTextureParameters(*this);
    UploadPixels(image).upload(*this, false);
    return texture;
}

OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::ImageCacheEntry*
OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::findOrCacheImage(
    const QImage& image, float x, float y, float w, float h)
{
    const qint64 key = image.cacheKey();
    const auto found = imageCacheIndex.find(key);
    if (found != imageCacheIndex.end()) {
        imageCache.splice(imageCache.begin(), imageCache, found->second);
        return &imageCache.front();
    }
    const GLuint texture = uploadTexture(image);
    if (texture == 0) {
        return nullptr;
    }
    imageCache.push_front(
        {key, texture, image.width(), image.height(), !image.hasAlphaChannel(), ImageFilter::ByScale, x, y, w, h});
    imageCacheIndex.emplace(key, imageCache.begin());
    imageCacheBytes += imageCache.front().getBytes();
    evictBeyondLimits(1);
    return &imageCache.front();
}

OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::ImageCacheEntry*
OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::streamImage(const QImage& image, float x, float y, float w, float h)
{
    if (!fitsTexture(image)) {
        return nullptr;
    }
    const UploadPixels pixels(image);
    ImageCacheEntry& entry = streamEntry;
    const bool fresh = entry.texture == 0;
    if (fresh) {
        glGenTextures(1, &entry.texture);
    }
    TextureOnUnitZero binding(*this, entry.texture);
    if (fresh) {
        applyNewTextureParameters(*this);
        entry.filter = ImageFilter::ByScale;
    }
    // The driver picks the storage's layout by the format the pixels first came in; refilling it in another format
    // would convert every pixel.
    const bool sameStorage = !fresh && pixels.getWidth() == entry.width && pixels.getHeight() == entry.height
        && pixels.getFormat() == streamFormat;
    pixels.upload(*this, sameStorage);
    entry.key = image.cacheKey();
    entry.width = pixels.getWidth();
    entry.height = pixels.getHeight();
    entry.opaque = !image.hasAlphaChannel();
    streamFormat = pixels.getFormat();
    entry.x = x;
    entry.y = y;
    entry.w = w;
    entry.h = h;
    return &entry;
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::evictBeyondLimits(std::size_t keep)
{
    while (imageCache.size() > keep && (imageCache.size() > maxCachedImages || imageCacheBytes > maxCachedImageBytes)) {
        const ImageCacheEntry& oldest = imageCache.back();
        glDeleteTextures(1, &oldest.texture);
        imageCacheBytes -= oldest.getBytes();
        imageCacheIndex.erase(oldest.key);
        imageCache.pop_back();
    }
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::enableTexturedVertices()
{
    glEnableVertexAttribArray(PositionLocation);
    glEnableVertexAttribArray(TextureCoordsLocation);
    glVertexAttribPointer(
        PositionLocation, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(TexturedVertex)), nullptr);
    glVertexAttribPointer(TextureCoordsLocation, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(TexturedVertex)),
        TextureCoordsOffset);
}

bool OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::calculateTextGeometry(
    const std::string& text, unsigned char alignment)
{
    const FontAtlas* atlas = atlases.get(static_cast<unsigned int>(currentFont));
    const int widgetWidth = widget.width();
    const int widgetHeight = widget.height();
    if (atlas == nullptr || widgetWidth <= 0 || widgetHeight <= 0) {
        return false;
    }
    const float sx = 2.0f / static_cast<float>(widgetWidth);
    const float sy = 2.0f / static_cast<float>(widgetHeight);

    textGlyphs.clear();
    GlyphSequence sequence;
    int totalCellWidth = 0;
    for (char character : text) {
        const int index = sequence.next(static_cast<unsigned char>(character));
        if (index != GlyphSequence::Skip) {
            const FontGlyph& glyph = atlas->glyphs[static_cast<std::size_t>(index)];
            totalCellWidth += glyph.getCellWidth();
            textGlyphs.push_back(&glyph);
        }
    }
    if (textGlyphs.empty()) {
        return false;
    }

    float pen = 0.0f;
    if ((alignment & AlignRight) != 0) {
        pen = -static_cast<float>(totalCellWidth) * sx;
    } else if ((alignment & AlignHorizontalCentre) != 0) {
        pen = -static_cast<float>(totalCellWidth) * sx * 0.5f;
    }
    const float lineHeight = static_cast<float>(atlas->glyphs[0].height) * sy;
    float drop = 0.0f;
    if ((alignment & AlignVerticalCentre) != 0) {
        drop = lineHeight * 0.5f;
    } else if ((alignment & AlignTop) != 0) {
        drop = lineHeight;
    }
    const float bottom = -drop;
    const float top = lineHeight - drop;

    textVertices.resize(textGlyphs.size() * VerticesPerGlyph);
    TexturedVertex* quad = textVertices.data();
    for (const FontGlyph* glyph : textGlyphs) {
        // The cell begins with the glyph's left overhang, which reaches back over the pen position.
        const float left = pen - static_cast<float>(glyph->leftOverhang) * sx;
        const float right = left + static_cast<float>(glyph->getCellWidth()) * sx;
        const std::array<TexturedVertex, VerticesPerGlyph> vertices = {{
            {left, bottom, glyph->left, glyph->bottom},
            {right, bottom, glyph->right, glyph->bottom},
            {left, top, glyph->left, glyph->top},
            {left, top, glyph->left, glyph->top},
            {right, top, glyph->right, glyph->top},
            {right, bottom, glyph->right, glyph->bottom},
        }};
        quad = std::copy(vertices.begin(), vertices.end(), quad);
        // The pen moves by the advance alone: overhanging cells overlap their neighbours.
        pen += static_cast<float>(glyph->advance) * sx;
    }
    return true;
}

QMatrix4x4 OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::calculateTextTransform(
    float x, float y, int rotation, bool raw)
{
    QPointF anchor(x, y);
    float angle = static_cast<float>(rotation);
    if (!raw) {
        anchor = widget.getCurrentProjection().map(anchor);
        angle += widget.getCurrentRotation();
    }
    // The inner scale makes the quads isotropic before they turn, the outer one restores the viewport's aspect:
    // text keeps its pixel size and shape at any angle.
    const float aspect = static_cast<float>(widget.height()) / static_cast<float>(widget.width());
    QMatrix4x4 transform;
    transform.translate(static_cast<float>(anchor.x()), static_cast<float>(anchor.y()));
    if (aspect < 1.0f) {
        transform.scale(1.0f, 1.0f / aspect);
        transform.rotate(angle, 0.0f, 0.0f, 1.0f);
        transform.scale(1.0f, aspect);
    } else {
        transform.scale(aspect, 1.0f);
        transform.rotate(angle, 0.0f, 0.0f, 1.0f);
        transform.scale(1.0f / aspect, 1.0f);
    }
    return transform;
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::drawLineBuffer(GLuint buffer, GLsizei count, GLenum mode,
    int width, const QColor& colour, const QMatrix4x4& matrix, GLsizei stride)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    lineProgram.bind();
    glEnableVertexAttribArray(PositionLocation);
    glVertexAttribPointer(PositionLocation, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glUniform4f(lineColour, static_cast<GLfloat>(colour.redF()), static_cast<GLfloat>(colour.greenF()),
        static_cast<GLfloat>(colour.blueF()), static_cast<GLfloat>(colour.alphaF()));
    glUniformMatrix4fv(lineProjection, 1, GL_FALSE, matrix.constData());
    GLfloat previousWidth = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &previousWidth);
    glLineWidth(static_cast<GLfloat>(std::max(width, 1)));
    glDrawArrays(mode, 0, count);
    glLineWidth(previousWidth);
    glDisableVertexAttribArray(PositionLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    lineProgram.release();
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::drawImageEntry(ImageCacheEntry& entry, bool raw)
{
    QMatrix4x4 matrix;
    if (!raw) {
        matrix = widget.getCurrentProjection();
    }
    matrix.translate(entry.x, entry.y - entry.h);
    matrix.scale(entry.w, entry.h);
    std::array<GLint, 4> viewport {};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const ImageFilter filter = chooseFilter(matrix, entry.width, entry.height, viewport);

    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    imageProgram.bind();
    enableTexturedVertices();
    {
        TextureOnUnitZero binding(*this, entry.texture);
        if (filter != entry.filter) {
            applyFilter(*this, filter);
            entry.filter = filter;
        }
        glUniform1i(imageTexture, 0);
        glUniformMatrix4fv(imageProjection, 1, GL_FALSE, matrix.constData());
        Blending blending(*this, !entry.opaque);
        glDrawArrays(GL_TRIANGLES, 0, VerticesPerGlyph);
    }
    glDisableVertexAttribArray(TextureCoordsLocation);
    glDisableVertexAttribArray(PositionLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    imageProgram.release();
}

OpenGLWidgetPainter::OpenGLWidgetPainter(OpenGLWidget& widget)
    : d(std::make_unique<OpenGLWidgetPainterPrivate>(widget))
{
    initializeOpenGLFunctions();
    addFont(QFont(QStringLiteral("Verdana"), 14), QColor(QStringLiteral("white")));
    setFont(0);
    d->initFontShaders();
    d->initLineShaders();
    d->initImageShaders();
}

OpenGLWidgetPainter::~OpenGLWidgetPainter() = default;

OpenGLWidgetPainter::OpenGLWidgetPainter(OpenGLWidgetPainter&& other) noexcept = default;

OpenGLWidgetPainter& OpenGLWidgetPainter::operator=(OpenGLWidgetPainter&& other) noexcept = default;

int OpenGLWidgetPainter::addFont(const QFont& font, const QColor& colour)
{
    if (!d) {
        return -1;
    }
    return d->atlases.add(font, colour);
}

bool OpenGLWidgetPainter::setFont(int index)
{
    if (!d || index < 0 || d->atlases.get(static_cast<unsigned int>(index)) == nullptr) {
        return false;
    }
    if (index == d->currentFont && d->fontTexture != 0) {
        return true;
    }
    d->currentFont = index;
    d->initFontTexture();
    return true;
}

int OpenGLWidgetPainter::getCurrentFont() const
{
    return d ? d->currentFont : -1;
}

void OpenGLWidgetPainter::setImageCacheMode(ImageCacheMode mode)
{
    if (d) {
        d->imageCacheMode = mode;
    }
}

OpenGLWidgetPainter::ImageCacheMode OpenGLWidgetPainter::getImageCacheMode() const
{
    return d ? d->imageCacheMode : CacheByImageKey;
}

void OpenGLWidgetPainter::setImageCacheLimits(std::size_t maxImages, std::size_t maxBytes)
{
    if (!d) {
        return;
    }
    d->maxCachedImages = maxImages;
    d->maxCachedImageBytes = maxBytes;
    d->evictBeyondLimits(0);
}

std::size_t OpenGLWidgetPainter::getCachedImageCount() const
{
    return d ? d->imageCache.size() : 0;
}

void OpenGLWidgetPainter::drawText(
    float x, float y, int rotation, const std::string& text, unsigned char alignment, bool raw)
{
    if (!d || !d->textProgramReady || d->fontTexture == 0 || !d->calculateTextGeometry(text, alignment)) {
        return;
    }
    const QMatrix4x4 transform = d->calculateTextTransform(x, y, rotation, raw);
    const auto& vertices = d->textVertices;

    glBindBuffer(GL_ARRAY_BUFFER, d->textBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TexturedVertex)), vertices.data(),
        GL_STREAM_DRAW);
    d->textProgram.bind();
    d->enableTexturedVertices();
    {
        TextureOnUnitZero binding(*this, d->fontTexture);
        glUniform1i(d->textAtlas, 0);
        glUniformMatrix4fv(d->textProjection, 1, GL_FALSE, transform.constData());
        Blending blending(*this, true);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    }
    glDisableVertexAttribArray(TextureCoordsLocation);
    glDisableVertexAttribArray(PositionLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    d->textProgram.release();
}

void OpenGLWidgetPainter::drawLines(
    const std::vector<float>& xy, int width, const QColor& colour, bool raw, bool connected, bool closed)
{
    const std::size_t pointCount = xy.size() / 2;
    if (!d || !d->lineProgramReady || pointCount == 0) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, d->lineBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pointCount * 2 * sizeof(float)), xy.data(), GL_STREAM_DRAW);
    const GLenum mode = connected ? (closed ? GL_LINE_LOOP : GL_LINE_STRIP) : GL_LINES;
    d->drawLineBuffer(d->lineBuffer, static_cast<GLsizei>(pointCount), mode, width, colour,
        raw ? QMatrix4x4() : d->widget.getCurrentProjection());
}

void OpenGLWidgetPainter::drawLine(float x1, float y1, float x2, float y2, int width, const QColor& colour, bool raw)
{
    drawLines({x1, y1, x2, y2}, width, colour, raw, false, false);
}

void OpenGLWidgetPainter::drawCircle(const QPointF& centre, float radius, int width, const QColor& colour)
{
    if (!d || !d->lineProgramReady) {
        return;
    }
    const Vec3<float>& scale = d->widget.getCurrentScale();
    // A view whose scale was never set has a zero y scale; its circle stays round rather than vanishing.
    const float aspectCorrection = scale.y != 0.0f ? scale.x / scale.y : 1.0f;
    QMatrix4x4 placement;
    placement.translate(static_cast<float>(centre.x()), static_cast<float>(centre.y()));
    placement.scale(aspectCorrection * radius, radius);

    const double radiusPixels
        = std::max(std::abs(aspectCorrection * radius) * d->widget.width(), std::abs(radius) * d->widget.height())
        * 0.5;
    const int step = getCircleStep(radiusPixels);
    d->drawLineBuffer(d->circleBuffer, CirclePointCount / step, GL_LINE_LOOP, width, colour, placement,
        static_cast<GLsizei>(step * 2 * sizeof(float)));
}

void OpenGLWidgetPainter::drawImage(float x, float y, float w, float h, const QImage& image, bool raw)
{
    if (!d || !d->imageProgramReady || image.isNull()) {
        return;
    }
    auto* entry
        = d->imageCacheMode == NoCache ? d->streamImage(image, x, y, w, h) : d->findOrCacheImage(image, x, y, w, h);
    if (entry != nullptr) {
        d->drawImageEntry(*entry, raw);
    }
}

void OpenGLWidgetPainter::drawImage(float x, float y, float w, float h, const QImage& image)
{
    drawImage(x, y, w, h, image, false);
}

void OpenGLWidgetPainter::drawImage(float x, float y, const QImage& image, bool raw)
{
    if (!d) {
        return;
    }
    const float w = 2.0f * static_cast<float>(image.width()) / static_cast<float>(d->widget.width());
    const float h = 2.0f * static_cast<float>(image.height()) / static_cast<float>(d->widget.height());
    drawImage(x, y, w, h, image, raw);
}

void OpenGLWidgetPainter::drawImage(float x, float y, const QImage& image)
{
    drawImage(x, y, image, false);
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
