#pragma once

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

namespace CorvaneNerith::GUI::Testing {

// What the widget's last paint left in its frame buffer, in device pixels, read without painting it again: a grab
// paints anew, and so would hide a widget that was never repainted after a change. The widget must have painted.
inline QImage lastPainted(QOpenGLWidget& widget)
{
    widget.makeCurrent();
    const QSize pixels = widget.size() * widget.devicePixelRatioF();
    QImage picture(pixels, QImage::Format_RGBA8888);
    QOpenGLContext::currentContext()->functions()->glReadPixels(
        0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
    widget.doneCurrent();
    // OpenGL's rows run bottom up.
    return picture.mirrored().convertToFormat(QImage::Format_RGB32);
}

} // namespace CorvaneNerith::GUI::Testing
