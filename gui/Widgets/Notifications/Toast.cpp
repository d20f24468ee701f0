/*
 * Builds an overlay from a label and up to two buttons, and runs it with a fade, a slide and a
 * timer. The constructor sizes and places the toast while it is hidden; show starts both
 * animations and, for a positive duration, the timer. The timeout and both buttons lead to hide,
 * which starts the fade-out, and dismissed or affirmative is emitted at once. The hidden signal
 * follows when the fade reports its target hidden. Changes of text or width go through
 * applyWrapping, which sets the height.
 */
#include "gui/Widgets/Notifications/Toast.h"

#include "gui/Animations/Fade.h"
#include "gui/Animations/Slide.h"
#include "gui/Widgets/Buttons/SvgButton.h"
#include "gui/Widgets/Notifications/ToastLabel.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

namespace CorvaneNerith::GUI::Widgets::Notifications {

using Animations::Fade;
using Animations::Slide;

namespace {

const char* const closeIcon = ":/corvane-icons/General/Close.svg";
const int fadeDurationMs = 200;
const int slideDistancePx = 20;
const int slideDurationMs = 200;
const int defaultMinimumWidth = 400;
const int defaultMaximumWidth = QWIDGETSIZE_MAX;
const int defaultEdgeMargin = 8;

QString classOf(Toast::Type type)
{
    switch (type) {
    case Toast::Default:
        return QStringLiteral(" default");
    case Toast::Info:
        return QStringLiteral(" info");
    case Toast::Success:
        return QStringLiteral(" success");
    case Toast::Warning:
        return QStringLiteral(" warning");
    case Toast::Error:
        return QStringLiteral(" error");
    }
    return QString("");
}

QString affirmativeText(Toast::AffirmativeButton button, const QString& custom)
{
    switch (button) {
    case Toast::OkButton:
        return QStringLiteral("Ok");
    case Toast::YesButton:
        return QStringLiteral("Yes");
    case Toast::UpdateButton:
        return QStringLiteral("Update");
    default:
        // NoButton would end here too, but the constructor asks for a text only when there is a
        // button.
        return custom;
    }
}

bool isTop(Toast::Location location)
{
    return location == Toast::TopCentre || location == Toast::TopRight || location == Toast::TopLeft;
}

bool isLeft(Toast::Location location)
{
    return location == Toast::TopLeft || location == Toast::BottomLeft;
}

// For the centre locations both this and isLeft are false, which is why setXMargin leaves centred
// toasts alone.
bool isRight(Toast::Location location)
{
    return location == Toast::TopRight || location == Toast::BottomRight;
}

Slide::Direction slideInDirection(Toast::Location location)
{
    // Toasts come in from their own edge: those at the top move down, the others up.
    return isTop(location) ? Slide::InMovingDown : Slide::InMovingUp;
}

} // namespace

class Toast::ToastPrivate
{
public:
    // The slide's direction is taken from the parameter, because the member of the same name is
    // declared later and so is not yet set at that point.
    ToastPrivate(Toast* toast, Location location)
        : fade(toast, 0.0f, 1.0f, fadeDurationMs, true)
        , slide(toast, slideInDirection(location), slideDistancePx, slideDurationMs)
        , location(location)
    {
        timer.setSingleShot(true);
    }

    // Declared so that the timer goes first and the fade, which removes the opacity effect, last.
    Fade fade;
    Slide slide;
    QTimer timer;
    Location location;
    ToastLabel* label = nullptr;
    QHBoxLayout* layout = nullptr;
};

Toast::Toast(QWidget* parent, Type type, Location location, const QString& text, AffirmativeButton button,
    const QString& buttonText, bool closeButton, int minimumWidth, int maximumWidth)
    : QWidget(parent, Qt::WindowFlags())
    , d(std::make_unique<ToastPrivate>(this, location))
{
    // The base class's hide is named because Toast::hide would start a fade-out. Hiding explicitly
    // also keeps the toast from appearing together with its parent.
    QWidget::hide();
    setProperty("class", classOf(type));
    setContentsMargins(5, 0, 3, 0);
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);

    d->layout = new QHBoxLayout();
    d->layout->setSpacing(4);
    d->label = new ToastLabel(text, this);
    // Toast texts carry names from files and devices (bookmark titles, sonar names): markup in them is shown, not
    // obeyed.
    d->label->setTextFormat(Qt::PlainText);
    if (button == NoButton && !closeButton) {
        d->label->setAlignment(Qt::AlignCenter);
    }
    // The stretch of 1 gives spare width to the label, so the buttons stay at the right.
    d->layout->addWidget(d->label, 1);

    if (button != NoButton) {
        auto* affirmativeButton = new QPushButton(affirmativeText(button, buttonText), this);
        connect(affirmativeButton, &QPushButton::clicked, this, [this] {
            // Stops the timer before any slot runs, so a click is not followed by dismissed() from
            // the timeout.
            hide();
            emit affirmative();
        });
        d->layout->addWidget(affirmativeButton);
    }
    if (closeButton) {
        d->layout->addSpacing(5);
        auto* close = new Buttons::SvgButton(QFile(closeIcon), this);
        close->setStrokeColour(type == Warning ? QColor("#333333") : QColor(Qt::white), "");
        close->setContentsMargins(0, 0, 0, 0);
        close->setHorizontalScaling(0.5f);
        close->setVerticalScaling(0.5f);
        close->applyScaling();
        connect(close, &Buttons::SvgButton::clicked, this, [this] {
            hide();
            emit dismissed();
        });
        d->layout->addWidget(close);
    }
    setLayout(d->layout);
    // Settles the width first, because applyWrapping takes the width as given and changes only the
    // height.
    adjustSize();
    applyWrapping(width());

    // This sets x and the next call sets y, each keeping the other coordinate. Both measure from
    // the toast's size, so they follow the sizing.
    placeAcross();
    setYMargin(defaultEdgeMargin, false);

    connect(&d->timer, &QTimer::timeout, this, &Toast::dismiss);
    connect(&d->fade, &Fade::targetHidden, this, &Toast::hidden);
}

Toast::Toast(QWidget* parent, Type type, Location location, const QString& text, AffirmativeButton button,
    const QString& buttonText, bool closeButton)
    : Toast(parent, type, location, text, button, buttonText, closeButton, defaultMinimumWidth, defaultMaximumWidth)
{
}

Toast::Toast(QMainWindow* parent, Type type, Location location, const QString& text, AffirmativeButton button,
    const QString& buttonText, bool closeButton)
    : Toast(static_cast<QWidget*>(parent), type, location, text, button, buttonText, closeButton, defaultMinimumWidth,
        defaultMaximumWidth)
{
}

Toast::~Toast() = default;

void Toast::show(int durationMs)
{
    // The slide is shared with setYMargin, which may have left another direction and distance in
    // it.
    d->slide.setDirection(slideInDirection(d->location));
    d->slide.setDistance(slideDistancePx);
    d->fade.fadeIn();
    d->slide.slide();
    if (durationMs > 0) {
        d->timer.start(durationMs);
    }
}

void Toast::hide()
{
    d->timer.stop();
    d->fade.fadeOut();
}

void Toast::dismiss()
{
    hide();
    emit dismissed();
}

Toast::Location Toast::getLocation() const
{
    return d->location;
}

QString Toast::getText() const
{
    return d->label->text();
}

void Toast::setText(const QString& text)
{
    d->label->setText(text);
    // The width stays; only the wrapping and the height follow the new text.
    applyWrapping(width());
}

void Toast::setTextAlignment(Qt::Alignment alignment)
{
    d->label->setAlignment(alignment);
}

void Toast::fitWithin(int maximumWidth)
{
    const QWidget* owner = parentWidget();
    if (owner == nullptr || maximumWidth <= 0) {
        return;
    }
    const bool narrowed = width() > maximumWidth;
    if (narrowed) {
        // Lowered first, because a minimum above the maximum would win and keep the toast wide.
        // With a minimum of 400 and a maximumWidth of 300 both end at 300.
        setMinimumWidth(std::min(minimumWidth(), maximumWidth));
        // Narrows the toast at once; its resize wraps the text and makes the toast as high as the lines need.
        setMaximumWidth(maximumWidth);
    }
    // A toast 400 wide at x 300 reaches 700, so in a parent 650 wide it is placed again; at the
    // right edge it then gets x 242.
    if (narrowed || x() < 0 || x() + width() > owner->width()) {
        placeAcross();
    }
}

void Toast::setXMargin(int margin)
{
    QWidget* owner = parentWidget();
    if (owner == nullptr) {
        return;
    }
    if (isLeft(d->location)) {
        move(margin, y());
    } else if (isRight(d->location)) {
        move(owner->width() - width() - margin, y());
    }
}

void Toast::setYMargin(int margin, bool animate)
{
    QWidget* owner = parentWidget();
    if (owner == nullptr) {
        return;
    }
    // The margin counts from the toast's own edge: in a parent 600 high, a toast 40 high with
    // margin 8 gets y 8 at the top and y 552 at the bottom.
    const int target = isTop(d->location) ? margin : owner->height() - height() - margin;
    if (!animate) {
        move(x(), target);
        return;
    }
    // The slide takes a direction and a distance, not a target: going from y 8 to y 56 is a move
    // down by 48.
    d->slide.setDirection(target < y() ? Slide::OutMovingUp : Slide::OutMovingDown);
    d->slide.setDistance(std::abs(target - y()));
    d->slide.slide();
}

void Toast::placeAcross()
{
    if (QWidget* owner = parentWidget()) {
        if (d->location == TopCentre || d->location == BottomCentre) {
            // A toast 400 wide in a parent 1000 wide gets x 300, and the setXMargin call below
            // does not change it.
            move((owner->width() - width()) / 2, y());
        } else if (isRight(d->location)) {
            move(owner->width() - width(), y());
        }
    }
    setXMargin(defaultEdgeMargin);
}

void Toast::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A plain widget draws no style-sheet background, border or corners of its own.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void Toast::resizeEvent(QResizeEvent* event)
{
    // The resize in applyWrapping can bring a second event with the same width. The height then
    // already matches, so it ends there.
    applyWrapping(event->size().width());
    QWidget::resizeEvent(event);
}

void Toast::applyWrapping(int width)
{
    // Wrapping is switched off before measuring, so that sizeHint gives the width of the unwrapped
    // text. Both cases below use 9 at the left and right, so that width does not depend on which
    // one applied last.
    d->label->setWordWrap(false);
    if (width >= sizeHint().width()) {
        d->layout->setContentsMargins(9, 9, 9, 9);
    } else {
        d->label->setWordWrap(true);
        d->layout->setContentsMargins(9, 0, 9, 0);
    }
    // As high as the text needs at this width, so that no wrapped line is cut off. The width stays, and with it
    // the wrapping chosen here.
    const int needed
        = d->layout->hasHeightForWidth() ? d->layout->totalHeightForWidth(width) : d->layout->totalSizeHint().height();
    // Resizing only on a difference is what ends the round trip through resizeEvent.
    if (needed != height()) {
        resize(width, needed);
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Notifications
