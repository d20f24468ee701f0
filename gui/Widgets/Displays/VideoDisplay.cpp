#include "gui/Widgets/Displays/VideoDisplay.h"

#include "gui/Widgets/Displays/SvgLabel.h"

#include <QFile>
#include <QMatrix4x4>
#include <QPixmap>
#include <QResizeEvent>
#include <QSize>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Displays {

namespace {

// A rectangle by its top-left corner, width and height in normalised device coordinates (y up).
struct Placement
{
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// Whether the rectangle, through the projection, holds the centre of every pixel of the viewport: an opaque picture
// drawn there then overwrites all of it. Only rectangles that stay upright or turn by right angles are judged.
bool coversViewport(const QMatrix4x4& projection, const Placement& area, const std::array<GLint, 4>& viewport)
{
    const bool upright = projection(0, 1) == 0.0f && projection(1, 0) == 0.0f;
    const bool quarterTurned = projection(0, 0) == 0.0f && projection(1, 1) == 0.0f;
    if (projection(3, 0) != 0.0f || projection(3, 1) != 0.0f || (!upright && !quarterTurned) || viewport[2] <= 0
        || viewport[3] <= 0) {
        return false;
    }
    const QPointF first = projection.map(QPointF(area.x, area.y));
    const QPointF second = projection.map(QPointF(area.x + area.w, area.y - area.h));
    // The outermost pixel centres lie half a pixel inside the edges; an edge within a quarter pixel still passes them.
    const double marginX = 0.5 / viewport[2];
    const double marginY = 0.5 / viewport[3];
    return std::min(first.x(), second.x()) <= -1.0 + marginX && std::max(first.x(), second.x()) >= 1.0 - marginX
        && std::min(first.y(), second.y()) <= -1.0 + marginY && std::max(first.y(), second.y()) >= 1.0 - marginY;
}

} // namespace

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
    // Larger frames are not drawn by the painter, so they never cover the view.
    GLint maxTextureSize = 0;

    Placement placeFrame(int widgetWidth, int widgetHeight) const
    {
        if (aspectRatioMode != Fit) {
            return {-1.0f, 1.0f, GlViewportSize, GlViewportSize};
        }
        const QSize fitted = frame.size().scaled(widgetWidth, widgetHeight, Qt::KeepAspectRatio);
        const float unitsPerPixelX = GlViewportSize / static_cast<float>(widgetWidth);
        const float unitsPerPixelY = GlViewportSize / static_cast<float>(widgetHeight);
        return {static_cast<float>(widgetWidth - fitted.width()) * unitsPerPixelX * 0.5f - 1.0f,
            1.0f - static_cast<float>(widgetHeight - fitted.height()) * unitsPerPixelY * 0.5f,
            static_cast<float>(fitted.width()) * unitsPerPixelX, static_cast<float>(fitted.height()) * unitsPerPixelY};
    }

    bool isFrameOpaque() const
    {
        return !frame.hasAlphaChannel() && frame.width() <= maxTextureSize && frame.height() <= maxTextureSize;
    }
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
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d->maxTextureSize);
}

void VideoDisplay::paintGL()
{
    const bool drawable = painter && width() > 0 && height() > 0;
    const bool showingFrame = drawable && !d->frame.isNull() && !d->noCamera;
    // Nothing here tests depth, so only colours are cleared; and not even they when an opaque frame is about to cover
    // every pixel, which spares a software renderer a pass over the whole view.
    bool covered = false;
    if (showingFrame && d->isFrameOpaque()) {
        std::array<GLint, 4> viewport {};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        covered = coversViewport(getCurrentProjection(), d->placeFrame(width(), height()), viewport);
    }
    if (!covered) {
        const QColor& background = d->backgroundColour;
        glClearColor(background.redF(), background.greenF(), background.blueF(), background.alphaF());
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!drawable) {
        return;
    }
    if (showingFrame) {
        drawCameraFrame();
        drawCrosshairs(static_cast<float>(width()) / static_cast<float>(height()));
    } else {
        drawNoCamera();
    }
}

void VideoDisplay::drawCameraFrame()
{
    const Placement area = d->placeFrame(width(), height());
    painter->drawImage(area.x, area.y, area.w, area.h, d->frame);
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
