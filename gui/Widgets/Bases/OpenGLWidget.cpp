#include "gui/Widgets/Bases/OpenGLWidget.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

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
};

OpenGLWidget::OpenGLWidget(QWidget* parent)
    : QOpenGLWidget(parent)
    , d(std::make_unique<OpenGLWidgetPrivate>())
{
}

OpenGLWidget::~OpenGLWidget()
{
    // The base class deletes the context after this destructor has run; the handler must not see a half-gone widget.
    QObject::disconnect(d->contextDestruction);
    if (context() == nullptr) {
        return;
    }
    // Software rasterisers still work on queued draws after a flush; the context goes only once they are done, so
    // that no draw of this widget runs against objects its context took with it.
    makeCurrent();
    painter.reset();
    context()->functions()->glFinish();
    doneCurrent();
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
