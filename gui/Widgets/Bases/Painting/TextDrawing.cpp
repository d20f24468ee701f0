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
    textRunTexture.emplace(*this, fontTexture);
    textRunBlending.emplace(*this, true);
    glBindBuffer(GL_ARRAY_BUFFER, textBuffer);
    textProgram.bind();
    glUniform1i(textAtlas, 0);
    enableTexturedVertices();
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
    glDisableVertexAttribArray(TextureCoordsLocation);
    glDisableVertexAttribArray(PositionLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    textProgram.release();
    textRunBlending.reset();
    textRunTexture.reset();
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
