#include "gui/Widgets/Bases/OpenGLWidget.h"

#include "gui/Widgets/Bases/FramebufferPixels.h"

#include <QOpenGLContext>
#include <algorithm>
#include <utility>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Bases {

class OpenGLWidget::OpenGLWidgetPrivate
{
public:
    float rotation = 0.0f;
    Vec3<float> scale {0.0f, 0.0f, 0.0f};
    Vec3<float> translation {0.0f, 0.0f, 0.0f};
    QMatrix4x4 translationMatrix;
    QMatrix4x4 rotationMatrix;
    QMatrix4x4 scaleMatrix;
    QMatrix4x4 projection;
    bool dirty = false;
    QMetaObject::Connection contextDestruction;
    std::vector<unsigned char> readBand;
};

namespace {

// 64 rows of full-HD pixels: half a megabyte.
constexpr int ReadBandRows = 64;

} // namespace

OpenGLWidget::OpenGLWidget(QWidget* parent)
    : QOpenGLWidget(parent)
    , d(std::make_unique<OpenGLWidgetPrivate>())
{
}

OpenGLWidget::~OpenGLWidget()
{
    // The base class deletes the context after this destructor has run; the handler must not see a half-gone widget.
    QObject::disconnect(d->contextDestruction);
    releasePainter();
}

void OpenGLWidget::releasePainter()
{
    if (!painter) {
        return;
    }
    makeCurrent();
    painter.reset();
    doneCurrent();
}

void OpenGLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    // The painter's GL objects belong to this context: free them while it can still be made current, so that a
    // context made later (after moving the widget into another window) starts with a fresh painter.
    QObject::disconnect(d->contextDestruction);
    d->contextDestruction = QObject::connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { releasePainter(); }, Qt::DirectConnection);
    painter.reset();
    painter = std::make_unique<OpenGLWidgetPainter>(*this);
    initialise();
}

void OpenGLWidget::paintEvent(QPaintEvent* event)
{
    QOpenGLWidget::paintEvent(event);
    endPainting();
}

QImage OpenGLWidget::grabFramebuffer()
{
    QImage picture = QOpenGLWidget::grabFramebuffer();
    endPainting();
    return picture;
}

QImage OpenGLWidget::grabFramebufferBgr888(QImage reusable)
{
    const QSize pixels = size() * devicePixelRatioF();
    // Qt makes a hidden widget's context and frame buffer only in its own grab; a picture with alpha is converted as
    // Qt converts it, and a multisampled frame buffer is resolved by Qt before it can be read.
    if (!isValid() || pixels.isEmpty() || format().hasAlpha() || format().samples() > 0) {
        return grabFramebuffer().convertToFormat(QImage::Format_BGR888);
    }
    makeCurrent();
    glViewport(0, 0, pixels.width(), pixels.height());
    paintGL();
    endPainting();

    QImage picture = FramebufferPixels::imageToFill(std::move(reusable), pixels, QImage::Format_BGR888);
    if (picture.isNull()) {
        return picture;
    }
    // Read as stored (red first, four bytes a pixel: a plain copy) a band of rows at a time, small enough to stay in
    // the cache, and packed here, OpenGL's bottom row first into the picture's last row: Mesa's own conversion to
    // three bytes goes byte by byte at three times the cost.
    const int width = pixels.width();
    const int height = pixels.height();
    d->readBand.resize(static_cast<std::size_t>(width) * 4 * ReadBandRows);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int first = 0; first < height; first += ReadBandRows) {
        const int rows = std::min(ReadBandRows, height - first);
        glReadPixels(0, first, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, d->readBand.data());
        for (int row = 0; row < rows; ++row) {
            FramebufferPixels::packRgbaRowAsBgr(&d->readBand[static_cast<std::size_t>(row) * width * 4],
                picture.scanLine(height - 1 - (first + row)), width);
        }
    }
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return picture;
}

void OpenGLWidget::endPainting()
{
    if (!painter || context() == nullptr) {
        return;
    }
    if (QOpenGLContext::currentContext() != context()) {
        makeCurrent();
    }
    painter->endTextRun();
}

void OpenGLWidget::rotate(float degrees, bool absolute)
{
    float value = absolute ? degrees : d->rotation + degrees;
    if (value > 360.0f) {
        value -= 360.0f;
    } else if (value < 0.0f) {
        value += 360.0f;
    }
    d->rotation = value;
    d->dirty = true;
}

void OpenGLWidget::scale(float x, float y, float z, bool absolute)
{
    if (absolute) {
        d->scale = {x, y, z};
    } else {
        d->scale = {d->scale.x * x, d->scale.y * y, d->scale.z * z};
    }
    d->dirty = true;
}

void OpenGLWidget::translate(float x, float y, float z, bool absolute)
{
    if (absolute) {
        d->translation = {x, y, z};
    } else {
        d->translation = {d->translation.x + x, d->translation.y + y, d->translation.z + z};
    }
    d->dirty = true;
}

const QMatrix4x4& OpenGLWidget::getCurrentProjection()
{
    if (d->dirty) {
        d->rotationMatrix.setToIdentity();
        d->rotationMatrix.rotate(d->rotation, 0.0f, 0.0f, 1.0f);
        d->scaleMatrix.setToIdentity();
        d->scaleMatrix.scale(d->scale.x, d->scale.y, d->scale.z);
        d->translationMatrix.setToIdentity();
        d->translationMatrix.translate(d->translation.x, d->translation.y, d->translation.z);
        d->projection = d->translationMatrix * d->scaleMatrix * d->rotationMatrix;
        d->dirty = false;
    }
    return d->projection;
}

const Vec3<float>& OpenGLWidget::getCurrentScale() const
{
    return d->scale;
}

const Vec3<float>& OpenGLWidget::getCurrentTranslation() const
{
    return d->translation;
}

float OpenGLWidget::getCurrentRotation() const
{
    return d->rotation;
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
