#pragma once

#include "gui/GuiExport.h"

#include <QGraphicsView>
#include <memory>

namespace CorvaneNerith::GUI::Widgets::GraphicsViews {

// Attitude indicator (artificial horizon): four stacked 240 × 240 pictures, scaled to the widget. The back, the
// face and the roll marks turn with the roll; the face also moves with the pitch; the bezel stays. Layers are
// turned and moved as whole items rather than redrawn by the view.
class CN_GUI_EXPORT PitchRollGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit PitchRollGraphicsView(QWidget* parent = nullptr);
    ~PitchRollGraphicsView() override;

    // Degrees, bounded to [-180, 180]; stored with its sign inverted.
    void setRoll(float degrees);
    // Degrees, bounded to [-20, 20].
    void setPitch(float degrees);
    // The stored roll: after setRoll(30) this is -30.
    float getRoll() const;
    float getPitch() const;

protected:
    // Mouse events pass on to the parent (an overlay display drags the indicator with them).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class PitchRollGraphicsViewPrivate;
    std::unique_ptr<PitchRollGraphicsViewPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::GraphicsViews
