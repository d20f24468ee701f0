#pragma once

#include "gui/Widgets/Bases/FontAtlasCache.h"
#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"
#include "gui/Widgets/Bases/Painting/GlStateGuards.h"
#include "gui/Widgets/Bases/Painting/TextureUpload.h"
#include "gui/Widgets/Bases/Painting/VertexLayout.h"

#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPointer>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Bases {

// The painter's GL objects and the state of its drawing. Its work is split by subject: the life of the GL objects
// and the shader programs (OpenGLWidgetPainterPrivate.cpp), text (TextDrawing.cpp), lines and circles
// (LineDrawing.cpp) and images (ImageDrawing.cpp).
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
        Painting::ImageFilter filter = Painting::ImageFilter::ByScale;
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

    // GL objects and programs.
    void initShaders();
    void initFontTexture();
    bool fitsTexture(const QImage& image);
    GLuint uploadTexture(const QImage& image);

    // Text.
    void drawText(float x, float y, int rotation, const std::string& text, unsigned char alignment, bool raw);
    void beginTextRun();
    void endTextRun();

    // Lines and circles.
    void drawLines(
        const std::vector<float>& xy, int width, const QColor& colour, bool raw, bool connected, bool closed);
    void drawCircle(const QPointF& centre, float radius, int width, const QColor& colour);
    void drawLineBuffer(GLuint buffer, GLsizei count, GLenum mode, int width, const QColor& colour,
        const QMatrix4x4& matrix, GLsizei stride = 2 * sizeof(float));

    // Images.
    void drawImage(float x, float y, float w, float h, const QImage& image, bool raw);
    ImageCacheEntry* findOrCacheImage(const QImage& image, float x, float y, float w, float h);
    ImageCacheEntry* streamImage(const QImage& image, float x, float y, float w, float h);
    void evictBeyondLimits(std::size_t keep);
    void drawImageEntry(ImageCacheEntry& entry, bool raw);
    // Points the text and image programs at the bound buffer of (x, y, u, v) vertices.
    void enableTexturedVertices();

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
    std::vector<Painting::TexturedVertex> textVertices;

    // Text draws in a row share one set-up: program, vertex arrays, atlas on unit 0 and blending stay in place from
    // the first to the last; these guards hold the caller's texture and blending from the first draw until the run
    // ends.
    bool inTextRun = false;
    std::optional<Painting::TextureOnUnitZero> textRunTexture;
    std::optional<Painting::Blending> textRunBlending;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases
