#pragma once

#include "gui/Widgets/Bases/OpenGLWidget.h"

#include <QImage>
#include <QOpenGLContext>
#include <QRect>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneNerith::GUI::Testing {

// Every GL test runs in a strict OpenGL 2.1 / GLSL 1.20 context, the oldest the system runs on, so that a shader or
// call that needs more fails here. Mesa reads these when it makes the first context, long after static start-up.
inline const bool strictGl21Requested = [] {
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "120", 1);
    return true;
}();

using Widgets::Bases::OpenGLWidget;
using Widgets::Bases::OpenGLWidgetPainter;

// An OpenGL view whose set-up and painting a test supplies; paints on black.
class GLTestWidget : public OpenGLWidget
{
public:
    using PainterStep = std::function<void(GLTestWidget&, OpenGLWidgetPainter&)>;

    explicit GLTestWidget(QWidget* parent = nullptr)
        : OpenGLWidget(parent)
    {
    }

    PainterStep onInitialise;
    PainterStep onPaint;
    int initialiseCount = 0;

    OpenGLWidgetPainter* getPainter() { return painter.get(); }
    QOpenGLFunctions& gl() { return *this; }

    // Paints once with the step and reads the widget's framebuffer back.
    QImage render(const PainterStep& step)
    {
        onPaint = step;
        return grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

protected:
    void initialise() override
    {
        ++initialiseCount;
        if (onInitialise) {
            onInitialise(*this, *painter);
        }
    }

    void paintGL() override
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (onPaint) {
            onPaint(*this, *painter);
        }
    }
};

// A shown top-level view of the given size with its context and painter ready.
template <typename View = GLTestWidget> std::unique_ptr<View> makeShownWidget(int width, int height)
{
    auto widget = std::make_unique<View>();
    widget->resize(width, height);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget.get())) {
        return nullptr;
    }
    // Rendering once makes sure the context exists even where exposure comes before initialisation.
    widget->grabFramebuffer();
    return widget;
}

// Puts the view into the window, covering it, and shows the window; false when the window does not come up. A view
// moved into another window gets a new context there.
inline bool showInWindow(QWidget& window, QWidget& view, const QSize& size)
{
    window.resize(size);
    if (view.parentWidget() != &window) {
        view.setParent(&window);
    }
    view.setGeometry(QRect(QPoint(0, 0), size));
    view.show();
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Red, green, blue and white quadrants from the top left: any turn or mirror of the picture shows in its corners.
inline QImage makeQuadrants(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool lower = y >= height / 2;
            image.setPixel(x, y,
                lower ? (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255)) : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)));
        }
    }
    return image.convertToFormat(format);
}

// The smallest rectangle holding every pixel that is not black.
inline QRect litBounds(const QImage& image)
{
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] & 0x00FFFFFFu) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

inline bool isLit(const QImage& image, int x, int y)
{
    return (image.pixel(x, y) & 0x00FFFFFFu) != 0;
}

// Whether any pixel within the given distance of (x, y) is lit: rasterisation may put an edge on either side of a
// pixel boundary.
inline bool isLitNear(const QImage& image, int x, int y, int distance = 1)
{
    for (int dy = -distance; dy <= distance; ++dy) {
        for (int dx = -distance; dx <= distance; ++dx) {
            if (image.valid(x + dx, y + dy) && isLit(image, x + dx, y + dy)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace CorvaneNerith::GUI::Testing
