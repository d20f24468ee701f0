#pragma once

#include "gui/GuiExport.h"
#include "gui/Vec3.h"
#include "gui/Widgets/Bases/OpenGLWidgetPainter.h"

#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <memory>

namespace CorvaneNerith::GUI::Widgets::Bases {

// Base of the toolkit's OpenGL views. Adds a two-dimensional view transform (rotation about the screen normal,
// then scale, then translation, in clip-space units with y up) combined into one cached projection, and a painter
// for text, lines, circles and images in the same coordinates. Subclasses do their GL set-up in initialise(),
// which runs with the context current once the painter exists, and override resizeGL and paintGL.
class CN_GUI_EXPORT OpenGLWidget : public QOpenGLWidget, protected QOpenGLFunctions
{
public:
    explicit OpenGLWidget(QWidget* parent);
    ~OpenGLWidget() override;

    OpenGLWidget(const OpenGLWidget&) = delete;
    OpenGLWidget& operator=(const OpenGLWidget&) = delete;

    // Absolute sets the rotation; otherwise it is added. The result is brought once into range: above 360 loses
    // 360, below 0 gains 360.
    void rotate(float degrees, bool absolute);
    // Absolute sets the scale; otherwise it is multiplied component by component.
    void scale(float x, float y, float z, bool absolute);
    // Absolute sets the translation; otherwise it is added component by component.
    void translate(float x, float y, float z, bool absolute);

    // Translation × scale × rotation, rebuilt only after a transform call. A new widget answers the identity
    // until its first transform call, although its stored scale is zero.
    const QMatrix4x4& getCurrentProjection();
    const Vec3<float>& getCurrentScale() const;
    const Vec3<float>& getCurrentTranslation() const;
    float getCurrentRotation() const;

    // Paints as QOpenGLWidget does, then ends the painter's run of text draws like the end of a paint.
    QImage grabFramebuffer();
    // The same picture as grabFramebuffer converted to Format_BGR888 (three bytes a pixel in blue, green, red order,
    // top row first, as video writers take it), read back in that order in one pass instead of as a 32-bit copy that
    // is then flipped and converted. Uses the memory of `reusable` when nothing else holds it and its size and format
    // fit. GUI thread.
    QImage grabFramebufferBgr888(QImage reusable = QImage());

protected:
    void initializeGL() override;
    // Qt's paint (which calls paintGL), then the painter's run of text draws is ended, so that the context holds the
    // state paintGL left, whatever GL code runs in it next.
    void paintEvent(QPaintEvent* event) override;
    virtual void initialise() = 0;

    // Null until the first initializeGL; replaced whenever Qt gives the widget a new context.
    std::unique_ptr<OpenGLWidgetPainter> painter;

private:
    void releasePainter();
    void endPainting();

    class OpenGLWidgetPrivate;
    std::unique_ptr<OpenGLWidgetPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases
