/*
 * Draws line lists, strips, loops and circles, all through drawLineBuffer. Lines upload their
 * points on every call, while a circle reuses the unit circle already in its buffer and varies
 * only the matrix and the stride. Both end an open text run first, since they replace its program
 * and vertex set-up.
 */
#include "gui/Widgets/Bases/OpenGLWidget.h"
#include "gui/Widgets/Bases/Painting/CircleGeometry.h"
#include "gui/Widgets/Bases/Painting/OpenGLWidgetPainterPrivate.h"

#include <algorithm>
#include <cmath>

namespace CorvaneNerith::GUI::Widgets::Bases {

using namespace Painting;

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::drawLines(
    const std::vector<float>& xy, int width, const QColor& colour, bool raw, bool connected, bool closed)
{
    // An odd value at the end is ignored: 7 floats make 3 points.
    const std::size_t pointCount = xy.size() / 2;
    if (!lineProgramReady || pointCount == 0) {
        return;
    }
    endTextRun();
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pointCount * 2 * sizeof(float)), xy.data(), GL_STREAM_DRAW);
    const GLenum mode = connected ? (closed ? GL_LINE_LOOP : GL_LINE_STRIP) : GL_LINES;
    drawLineBuffer(lineBuffer, static_cast<GLsizei>(pointCount), mode, width, colour,
        raw ? QMatrix4x4() : widget.getCurrentProjection());
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::drawCircle(
    const QPointF& centre, float radius, int width, const QColor& colour)
{
    if (!lineProgramReady) {
        return;
    }
    endTextRun();
    const Vec3<float>& scale = widget.getCurrentScale();
    // A view whose scale was never set has a zero y scale; its circle stays round rather than vanishing.
    const float aspectCorrection = scale.y != 0.0f ? scale.x / scale.y : 1.0f;
    // This matrix leads straight to clip space, without the widget's projection, so centre and
    // radius are clip-space values.
    QMatrix4x4 placement;
    placement.translate(static_cast<float>(centre.x()), static_cast<float>(centre.y()));
    placement.scale(aspectCorrection * radius, radius);

    // Clip space is 2 units across, hence the half: a radius of 0.5 in a view 400 pixels high is
    // 100 pixels. The longer half-axis decides, so the flatter one is never too coarse.
    const double radiusPixels
        = std::max(std::abs(aspectCorrection * radius) * widget.width(), std::abs(radius) * widget.height()) * 0.5;
    const int step = getCircleStep(radiusPixels);
    // At 100 pixels the step is 40, so the loop runs through 1800 / 40 = 45 points. The stride of
    // 40 * 8 = 320 bytes makes GL skip those between.
    drawLineBuffer(circleBuffer, CirclePointCount / step, GL_LINE_LOOP, width, colour, placement,
        static_cast<GLsizei>(step * 2 * sizeof(float)));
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
    // GL rejects a width of zero or less with an error and would keep the previous one.
    glLineWidth(static_cast<GLfloat>(std::max(width, 1)));
    glDrawArrays(mode, 0, count);
    glLineWidth(previousWidth);
    glDisableVertexAttribArray(PositionLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    lineProgram.release();
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
