/*
 * Makes and frees the painter's GL objects, builds its three shader programs and uploads textures
 * for images and the font atlas. The constructor needs a current context, which it remembers so
 * that the destructor can tell whether the objects are still within reach. Line and image draws do
 * nothing until initShaders has set their ready flags. Every new texture passes fitsTexture, which
 * relies on the size limit the constructor reads.
 */
#include "gui/Widgets/Bases/Painting/OpenGLWidgetPainterPrivate.h"

#include "gui/Widgets/Bases/OpenGLWidget.h"
#include "gui/Widgets/Bases/Painting/CircleGeometry.h"
#include "gui/Widgets/Bases/Painting/GlStateGuards.h"
#include "gui/Widgets/Bases/Painting/ShaderPrograms.h"

#include <QtDebug>
#include <array>

namespace CorvaneNerith::GUI::Widgets::Bases {

using namespace Painting;

OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::OpenGLWidgetPainterPrivate(OpenGLWidget& widget)
    : widget(widget)
    , context(QOpenGLContext::currentContext())
{
    // The inherited GL functions are resolved for the current context here, so no GL call may come
    // before this.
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
    // The name refers to a std::array, not a pointer, so sizeof gives all 3600 floats, 14400
    // bytes.
    glBufferData(GL_ARRAY_BUFFER, sizeof(circle), circle.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &textBuffer);
    // Only the name is made here; drawLines gives the buffer its storage on each call.
    glGenBuffers(1, &lineBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
}

OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::~OpenGLWidgetPainterPrivate()
{
    // Textures and buffers belong to the whole share group, so any context sharing with the
    // painter's own can free them.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (context.isNull() || current == nullptr || !QOpenGLContext::areSharing(current, context)) {
        // The context is gone and took the objects with it; deleting their names elsewhere would hit other objects.
        return;
    }
    // Bindings belong to one context: only the painter's own gets its caller's state back.
    if (current == context) {
        endTextRun();
    }
    // GL ignores the name 0, so textures that were never made need no check.
    glDeleteTextures(1, &fontTexture);
    for (const ImageCacheEntry& entry : imageCache) {
        glDeleteTextures(1, &entry.texture);
    }
    glDeleteTextures(1, &streamEntry.texture);
    const std::array<GLuint, 4> buffers = {textBuffer, lineBuffer, circleBuffer, quadBuffer};
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::initShaders()
{
    textProgramReady = buildProgram(textProgram, "Text", true);
    // Locations exist only once a program is linked. For one that failed, Qt returns -1, which GL
    // ignores when a uniform is set.
    textProjection = textProgram.uniformLocation("projection");
    textAtlas = textProgram.uniformLocation("atlas");
    lineProgramReady = buildProgram(lineProgram, "Line", false);
    lineProjection = lineProgram.uniformLocation("projection");
    lineColour = lineProgram.uniformLocation("uColour");
    imageProgramReady = buildProgram(imageProgram, "Image", true);
    imageProjection = imageProgram.uniformLocation("projection");
    imageTexture = imageProgram.uniformLocation("texture");
    if (!textProgramReady || !lineProgramReady || !imageProgramReady) {
        // A view that cannot draw its overlays is not shown. The close waits for the event loop: the first set-up
        // runs while the view is being shown, which would undo it.
        QMetaObject::invokeMethod(&widget, "close", Qt::QueuedConnection);
    }
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::initFontTexture()
{
    // The old texture goes first, so this can run again after a change of font. Without an atlas,
    // or with one too large to upload, the name stays 0.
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
    // Reported once in the painter's life, since an oversized image may be drawn again with every
    // frame.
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
        // glGenTextures never hands out 0, so callers can take it as failure.
        return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Binding turns the new name into a 2D texture that the next two calls can fill. The guard
    // gives the caller's texture back on return, so callers must bind the result themselves.
    TextureOnUnitZero binding(*this, texture);
    applyNewTextureParameters(*this);
    UploadPixels(image).upload(*this, false);
    return texture;
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::enableTexturedVertices()
{
    glEnableVertexAttribArray(PositionLocation);
    glEnableVertexAttribArray(TextureCoordsLocation);
    // Each pointer call records the buffer bound at that moment, so the vertex buffer must be
    // bound before this method is called. Position and texture coordinates lie interleaved, so
    // both step by a whole vertex.
    glVertexAttribPointer(
        PositionLocation, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(TexturedVertex)), nullptr);
    glVertexAttribPointer(TextureCoordsLocation, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(TexturedVertex)),
        getTextureCoordsOffset());
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
