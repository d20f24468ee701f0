#pragma once

#include "gui/GuiExport.h"

#include <QPropertyAnimation>
#include <memory>

class QWidget;

namespace CorvaneNerith::GUI::Animations {

// Fades a widget between two opacities through an opacity effect that it installs on the widget. Created without
// a Qt parent: the creator owns it and must delete it before the widget.
class CN_GUI_EXPORT Fade : public QPropertyAnimation
{
    Q_OBJECT

public:
    // Opacities out of 0..1 are clamped towards the fully hidden or fully shown end (see setLowerOpacity and
    // setUpperOpacity). The widget is left shown at the upper opacity.
    Fade(QWidget* target, float lowerOpacity = 0.0f, float upperOpacity = 1.0f, int durationMs = 200,
        bool hideWhenFadedOut = true);
    ~Fade() override;
    Fade(const Fade&) = delete;
    Fade& operator=(const Fade&) = delete;

    void fadeIn();
    void fadeOut();
    // True while the effect stands exactly at the lower opacity.
    bool isFadedOut() const;

    // Above 1 counts as 0 and below 0 as 0: a nonsensical lower bound hides rather than shows.
    void setLowerOpacity(float opacity);
    // Below 0 counts as 1 and above 1 as 1: a nonsensical upper bound shows rather than hides.
    void setUpperOpacity(float opacity);
    float getLowerOpacity() const;
    float getUpperOpacity() const;

signals:
    // A fade-out to 0 has ended and has hidden the target.
    void targetHidden();
    // A fade-in has ended, or a fade-out to 0 has ended.
    void fadeFinished();

private:
    class FadePrivate;
    std::unique_ptr<FadePrivate> d;
};

} // namespace CorvaneNerith::GUI::Animations
