#include "gui/Widgets/Bases/OpenGLWidget.h"
#include "gui/Widgets/Bases/Painting/GlyphLayout.h"
#include "gui/Widgets/Bases/Painting/OpenGLWidgetPainterPrivate.h"

namespace CorvaneNerith::GUI::Widgets::Bases {

using namespace Painting;

// A run of text draws binds once what every one of them needs. Rebinding and releasing the program, the atlas and the
// vertex arrays for each label, as a self-contained draw would, makes a software rasteriser validate its whole
// pipeline again every time, which costs as much as drawing the label.
void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::drawText(
    float x, float y, int rotation, const std::string& text, unsigned char alignment, bool raw)
{
    const FontAtlas* atlas = atlases.get(static_cast<unsigned int>(currentFont));
    if (!textProgramReady || fontTexture == 0 || atlas == nullptr
        || !layOutText(*atlas, text, alignment, widget.width(), widget.height(), textVertices)) {
        return;
    }
    QPointF anchor(x, y);
    float angle = static_cast<float>(rotation);
    if (!raw) {
        anchor = widget.getCurrentProjection().map(anchor);
        angle += widget.getCurrentRotation();
    }
    const QMatrix4x4 transform = calculateTextTransform(anchor, angle, widget.width(), widget.height());

    if (!inTextRun) {
        beginTextRun();
    }
    // The attribute pointers name the buffer object, so refilling it keeps them valid.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(textVertices.size() * sizeof(TexturedVertex)),
        textVertices.data(), GL_STREAM_DRAW);
    glUniformMatrix4fv(textProjection, 1, GL_FALSE, transform.constData());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(textVertices.size()));
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::beginTextRun()
{
    CallersTextState& saved = callersTextState;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &saved.activeUnit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved.unitZeroTexture);
    saved.blendEnabled = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &saved.sourceRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &saved.destinationRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &saved.sourceAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &saved.destinationAlpha);

    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glBindBuffer(GL_ARRAY_BUFFER, textBuffer);
    textProgram.bind();
    glUniform1i(textAtlas, 0);
    enableTexturedVertices();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    inTextRun = true;
}

// Leaves what a self-contained text draw would leave: no program, no array buffer, no vertex arrays, and the
// caller's texture, texture unit and blending.
void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::endTextRun()
{
    if (!inTextRun) {
        return;
    }
    inTextRun = false;
    const CallersTextState& saved = callersTextState;
    glDisableVertexAttribArray(TextureCoordsLocation);
    glDisableVertexAttribArray(PositionLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    textProgram.release();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved.unitZeroTexture));
    glActiveTexture(static_cast<GLenum>(saved.activeUnit));
    glBlendFuncSeparate(static_cast<GLenum>(saved.sourceRgb), static_cast<GLenum>(saved.destinationRgb),
        static_cast<GLenum>(saved.sourceAlpha), static_cast<GLenum>(saved.destinationAlpha));
    if (!saved.blendEnabled) {
        glDisable(GL_BLEND);
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
