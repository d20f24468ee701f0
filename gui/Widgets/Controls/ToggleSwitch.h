#pragma once

#include "gui/GuiExport.h"

#include <QSlider>
#include <memory>

namespace CorvaneNerith::GUI::Widgets::Controls {

// On/off switch drawn as a short slider from 0 (off) to 100 (on) whose handle slides to an end when clicked or
// let go. Values in between occur only while the handle is dragged or sliding. Its look comes from the style
// sheet rules for the class.
class CN_GUI_EXPORT ToggleSwitch : public QSlider
{
    Q_OBJECT

public:
    static constexpr int slideDurationMs = 200;

    explicit ToggleSwitch(QWidget* parent = nullptr);
    ~ToggleSwitch() override;

    // Jumps to the end at once and always announces the state, also when it does not change.
    void setState(bool on);
    // Whether the switch is on (fully at 100); hides QWidget::isEnabled for holders of a ToggleSwitch.
    bool isEnabled() const;
    // An immutable switch is disabled, so the user cannot change it; setState still works.
    void setImmutable(bool immutable);

signals:
    void toggled(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    class ToggleSwitchPrivate;
    std::unique_ptr<ToggleSwitchPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Controls
