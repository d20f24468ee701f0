#include "gui/Widgets/Displays/VideoDisplay.h"

#include "gui/Widgets/Displays/SvgLabel.h"

#include <QFile>
#include <QPixmap>
#include <QResizeEvent>
#include <QSize>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Displays {

class VideoDisplay::VideoDisplayPrivate
{
public:
    // Half-lengths of the crosshair's arms and the picture sizes, in normalised device coordinates (the widget spans
    // -1 to 1 both ways).
    static constexpr float CrosshairSizeSmall = 0.1f;
    static constexpr float CrosshairSizeMedium = 0.25f;
    static constexpr float CrosshairSizeLarge = 0.5f;
    static constexpr float CrosshairSizeFull = 1.0f;
    static constexpr float GlNoCameraSize = 0.333f;
    static constexpr float GlViewportSize = 2.0f;

    static constexpr int ZoomTickMilliseconds = 30;
    static constexpr float ZoomTicks = 10.0f;

    explicit VideoDisplayPrivate(VideoDisplay* display)
        : zoomTimer(display)
    {
        zoomTimer.setInterval(ZoomTickMilliseconds);
        zoomTimer.setSingleShot(false);
    }

    QImage frame;
    QImage noCameraImage;
    bool noCamera = false;
    QColor backgroundColour {0, 0, 0, 255};
    float digitalZoom = 1.0f;
    float zoomStep = 0.0f;
    // A child of the display, so that it follows the widget into another thread and stops with it.
    QTimer zoomTimer;
    AspectRatioMode aspectRatioMode = Fit;
    CrosshairStyle crosshairStyle = None;
    QColor crosshairColour {255, 255, 255, 255};
};

VideoDisplay::VideoDisplay(QWidget* parent)
    : OpenGLWidget(parent)
    , d(std::make_unique<VideoDisplayPrivate>(this))
{
    updateBlankFrame();
    scale(1.0f, 1.0f, 1.0f, true);
    connect(&d->zoomTimer, &QTimer::timeout, this, [this] { stepZoom(); });
}

VideoDisplay::~VideoDisplay() = default;

void VideoDisplay::showFrame(const QImage& frame)
{
    d->noCamera = false;
    d->frame = frame;
    update();
}

void VideoDisplay::showNoCamera()
{
    d->noCamera = true;
    update();
}

void VideoDisplay::setBackgroundColour(const QColor& colour)
{
    d->backgroundColour = colour;
    update();
}

QColor VideoDisplay::getBackgroundColour() const
{
    return d->backgroundColour;
}

void VideoDisplay::setAspectRatioMode(AspectRatioMode mode)
{
    d->aspectRatioMode = mode;
    update();
}

VideoDisplay::AspectRatioMode VideoDisplay::getAspectRatioMode() const
{
    return d->aspectRatioMode;
}

void VideoDisplay::setDigitalZoom(float zoom, bool animate)
{
    // A target that no comparison can reach would keep the animation running for ever.
    if (!std::isfinite(zoom)) {
        qWarning("VideoDisplay: ignoring the digital zoom %f.", static_cast<double>(zoom));
        return;
    }
    d->zoomStep = (d->digitalZoom - zoom) / VideoDisplayPrivate::ZoomTicks;
    d->digitalZoom = zoom;
    if (!animate) {
        d->zoomTimer.stop();
        applyZoom(zoom);
        return;
    }
    d->zoomTimer.start();
}

float VideoDisplay::getDigitalZoom() const
{
    return d->digitalZoom;
}

void VideoDisplay::applyZoom(float zoom)
{
    scale(zoom, zoom, 1.0f, true);
    update();
}

void VideoDisplay::stepZoom()
{
    // The step's size comes from the previous target, but the zoom shown may lie anywhere when an animation was
    // interrupted or the view was scaled from outside: always move towards the target and never past it, and jump
    // when the step is too small to move the zoom at all.
    const float current = getCurrentScale().x;
    const float target = d->digitalZoom;
    const float step = std::abs(d->zoomStep);
    float next = target > current ? std::min(current + step, target) : std::max(current - step, target);
    if (next == current) {
        next = target;
    }
    applyZoom(next);
    if (next == target) {
        d->zoomTimer.stop();
    }
}

void VideoDisplay::setUpsideDown(bool upsideDown)
{
    rotate(upsideDown ? 180.0f : 0.0f, true);
    update();
}

bool VideoDisplay::isUpsideDown() const
{
    return getCurrentRotation() == 180.0f;
}

void VideoDisplay::setCrosshairStyle(CrosshairStyle style)
{
    d->crosshairStyle = style;
}

VideoDisplay::CrosshairStyle VideoDisplay::getCrosshairStyle() const
{
    return d->crosshairStyle;
}

void VideoDisplay::setCrosshairColour(const QColor& colour)
{
    d->crosshairColour = colour;
}

QColor VideoDisplay::getCroshairColour() const
{
    return d->crosshairColour;
}

void VideoDisplay::resizeEvent(QResizeEvent* event)
{
    QOpenGLWidget::resizeEvent(event);
    updateBlankFrame();
}

void VideoDisplay::initialise()
{
    // Every frame is new: caching their textures would only hold memory, and a cached texture keeps the rectangle of
    // its first draw.
    painter->setImageCacheMode(Bases::OpenGLWidgetPainter::NoCache);
}

void VideoDisplay::paintGL()
{
    const QColor& background = d->backgroundColour;
    glClearColor(background.redF(), background.greenF(), background.blueF(), background.alphaF());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!painter || width() <= 0 || height() <= 0) {
        return;
    }
    if (!d->frame.isNull() && !d->noCamera) {
        drawCameraFrame();
        drawCrosshairs(static_cast<float>(width()) / static_cast<float>(height()));
    } else {
        drawNoCamera();
    }
}

void VideoDisplay::drawCameraFrame()
{
    if (d->aspectRatioMode != Fit) {
        painter->drawImage(
            -1.0f, 1.0f, VideoDisplayPrivate::GlViewportSize, VideoDisplayPrivate::GlViewportSize, d->frame);
        return;
    }
    const int widgetWidth = width();
    const int widgetHeight = height();
    const QSize fitted = d->frame.size().scaled(widgetWidth, widgetHeight, Qt::KeepAspectRatio);
    const float unitsPerPixelX = VideoDisplayPrivate::GlViewportSize / static_cast<float>(widgetWidth);
    const float unitsPerPixelY = VideoDisplayPrivate::GlViewportSize / static_cast<float>(widgetHeight);
    const float x = static_cast<float>(widgetWidth - fitted.width()) * unitsPerPixelX * 0.5f - 1.0f;
    const float y = 1.0f - static_cast<float>(widgetHeight - fitted.height()) * unitsPerPixelY * 0.5f;
    painter->drawImage(x, y, static_cast<float>(fitted.width()) * unitsPerPixelX,
        static_cast<float>(fitted.height()) * unitsPerPixelY, d->frame);
}

void VideoDisplay::drawCrosshairs(float aspectRatio)
{
    float halfLength = VideoDisplayPrivate::CrosshairSizeFull;
    switch (d->crosshairStyle) {
    case None:
        return;
    case Small:
        halfLength = VideoDisplayPrivate::CrosshairSizeSmall;
        break;
    case Medium:
        halfLength = VideoDisplayPrivate::CrosshairSizeMedium;
        break;
    case Large:
        halfLength = VideoDisplayPrivate::CrosshairSizeLarge;
        break;
    default:
        break;
    }
    // Full lines reach every edge; the shorter ones divide the horizontal arm by the aspect ratio so that both arms
    // are equally long on screen.
    const bool full = halfLength == VideoDisplayPrivate::CrosshairSizeFull;
    const float horizontal = full ? halfLength : halfLength / aspectRatio;
    const std::vector<float> lines {0.0f, halfLength, 0.0f, -halfLength, -horizontal, 0.0f, horizontal, 0.0f};
    // Raw coordinates: the crosshair marks the widget's centre whatever the zoom and orientation of the picture.
    painter->drawLines(lines, 1, d->crosshairColour, true, false, false);
}

void VideoDisplay::drawNoCamera()
{
    // A square a third of the widget's width wide: its height in normalised units depends on the widget's shape.
    const float pictureWidth = VideoDisplayPrivate::GlNoCameraSize * VideoDisplayPrivate::GlViewportSize;
    const float pictureHeight = static_cast<float>(width()) * VideoDisplayPrivate::GlNoCameraSize
        * (VideoDisplayPrivate::GlViewportSize / static_cast<float>(height()));
    painter->drawImage(
        -VideoDisplayPrivate::GlNoCameraSize, pictureHeight * 0.5f, pictureWidth, pictureHeight, d->noCameraImage);
}

void VideoDisplay::updateBlankFrame()
{
    // Rendered from the SVG only here, so that a paint only uploads the finished picture.
    SvgLabel label {QFile {QStringLiteral(":/corvane-icons/Hardware/CameraNone.svg")}};
    const int side = static_cast<int>(static_cast<float>(width()) * VideoDisplayPrivate::GlNoCameraSize);
    label.resize(side, side);
    // Straight alpha in the byte order the painter uploads without converting.
    d->noCameraImage = label.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
