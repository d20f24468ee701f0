/*
 * Animates the opacity property of a graphics effect installed on the target widget. fadeIn() and
 * fadeOut() stop a running fade, replace its end notification, set both ends of the range and
 * start again. Hiding the widget and emitting the signals happen in one-shot handlers of the
 * animation's finished signal. Target and effect are held by guarded pointers, since either can be
 * destroyed from outside.
 */
#include "gui/Animations/Fade.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

namespace CorvaneNerith::GUI::Animations {

namespace {

float clampedLower(float opacity)
{
    if (opacity > 1.0f || opacity < 0.0f) {
        return 0.0f;
    }
    return opacity;
}

float clampedUpper(float opacity)
{
    if (opacity < 0.0f || opacity > 1.0f) {
        return 1.0f;
    }
    return opacity;
}

} // namespace

class Fade::FadePrivate
{
public:
    QPointer<QWidget> target;
    // The target owns the effect; it goes when someone installs another one.
    QPointer<QGraphicsOpacityEffect> effect;
    float lowerOpacity = 0.0f;
    float upperOpacity = 1.0f;
    bool hideWhenFadedOut = true;
    // At most one end notification is pending: the one of the fade that runs.
    QMetaObject::Connection fadeInEnd;
    QMetaObject::Connection fadeOutEnd;
};

Fade::Fade(QWidget* target, float lowerOpacity, float upperOpacity, int durationMs, bool hideWhenFadedOut)
    : QPropertyAnimation(nullptr)
    , d(std::make_unique<FadePrivate>())
{
    d->target = target;
    d->lowerOpacity = clampedLower(lowerOpacity);
    d->upperOpacity = clampedUpper(upperOpacity);
    d->hideWhenFadedOut = hideWhenFadedOut;
    auto* effect = new QGraphicsOpacityEffect();
    effect->setOpacity(upperOpacity);
    d->effect = effect;
    if (target != nullptr) {
        // The widget takes ownership of the effect and deletes one it had before.
        target->setGraphicsEffect(effect);
    }
    setTargetObject(effect);
    setPropertyName("opacity");
    setDuration(durationMs);
}

Fade::~Fade()
{
    // Disconnected before stop(), so that no end handler can run during destruction.
    disconnect(d->fadeInEnd);
    disconnect(d->fadeOutEnd);
    stop();
    // An effect that someone else installed in the meantime is left alone. Passing null makes the
    // widget delete the current one.
    if (d->target != nullptr && d->effect != nullptr && d->target->graphicsEffect() == d->effect) {
        d->target->setGraphicsEffect(nullptr);
    } else if (d->target == nullptr) {
        // Without a target nobody took the effect over.
        delete d->effect.data();
    }
}

void Fade::fadeIn()
{
    // start() does nothing on a running animation, so it has to be stopped first. The new fade
    // begins at the lower bound, not at the opacity reached so far.
    if (state() == QAbstractAnimation::Running) {
        stop();
    }
    // A finished fade-out may have hidden the target.
    if (d->lowerOpacity == 0.0f && d->target != nullptr) {
        d->target->show();
    }
    disconnect(d->fadeOutEnd);
    disconnect(d->fadeInEnd);
    d->fadeInEnd = connect(this, &QAbstractAnimation::finished, this, [this] {
        // Disconnected before the signal goes out: a receiver may start another fade, whose new
        // connection would otherwise be the one removed.
        disconnect(d->fadeInEnd);
        emit fadeFinished();
    });
    setStartValue(d->lowerOpacity);
    setEndValue(d->upperOpacity);
    start();
}

void Fade::fadeOut()
{
    if (state() == QAbstractAnimation::Running) {
        stop();
    }
    disconnect(d->fadeInEnd);
    disconnect(d->fadeOutEnd);
    // With a lower bound such as 0.3 the widget stays visible, so it is not hidden and no end is
    // signalled.
    if (d->lowerOpacity == 0.0f) {
        d->fadeOutEnd = connect(this, &QAbstractAnimation::finished, this, [this] {
            disconnect(d->fadeOutEnd);
            if (d->hideWhenFadedOut) {
                if (d->target != nullptr) {
                    d->target->hide();
                }
                emit targetHidden();
            }
            emit fadeFinished();
        });
    }
    setStartValue(d->upperOpacity);
    setEndValue(d->lowerOpacity);
    start();
}

bool Fade::isFadedOut() const
{
    // The bound is widened to the effect's double, so 0.3f is compared as its own widened value
    // and not as 0.3.
    return d->effect != nullptr && d->effect->opacity() == static_cast<double>(d->lowerOpacity);
}

void Fade::setLowerOpacity(float opacity)
{
    // A running fade keeps the ends it was started with; the new bound applies from the next one.
    d->lowerOpacity = clampedLower(opacity);
}

void Fade::setUpperOpacity(float opacity)
{
    d->upperOpacity = clampedUpper(opacity);
}

float Fade::getLowerOpacity() const
{
    return d->lowerOpacity;
}

float Fade::getUpperOpacity() const
{
    return d->upperOpacity;
}

} // namespace CorvaneNerith::GUI::Animations
