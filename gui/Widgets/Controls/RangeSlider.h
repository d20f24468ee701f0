#pragma once

#include "gui/GuiExport.h"

#include <QColor>
#include <QSlider>
#include <memory>

namespace CorvaneNerith::GUI::Widgets::Controls {

// Slider with two handles that selects the span [lower, upper] of its range. Minimum, maximum, single step,
// orientation, tracking and the inverted flags keep their QSlider meaning; the inherited single value is not part
// of the span. The style draws the handles; the groove and the band between the handles are two hidden child
// widgets of the classes "groove" and "range", which the style sheet colours.
class CN_GUI_EXPORT RangeSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int lowerValue READ getLowerValue WRITE setLowerValue NOTIFY lowerValueChanged)
    Q_PROPERTY(int upperValue READ getUpperValue WRITE setUpperValue NOTIFY upperValueChanged)
    Q_PROPERTY(int lowerPosition READ getLowerPosition WRITE setLowerPosition NOTIFY lowerPositionChanged)
    Q_PROPERTY(int upperPosition READ getUpperPosition WRITE setUpperPosition NOTIFY upperPositionChanged)
    Q_PROPERTY(HandleMovementMode handleMovementMode READ getHandleMovementMode WRITE setHandleMovementMode)
    Q_PROPERTY(QColor rangeColour READ getRangeColour WRITE setRangeColour)

public:
    enum class HandleMovementMode : int
    {
        FreeMovement = 0, // a handle may pass the other; they then exchange roles
        NoCrossing = 1, // a handle stops at the other's value
        NoOverlapping = 2, // a handle stops one step before the other
    };
    Q_ENUM(HandleMovementMode)

    enum SpanHandle : int
    {
        NoSpanHandle = 0,
        LowerSpanHandle = 1,
        UpperSpanHandle = 2,
    };
    Q_ENUM(SpanHandle)

    explicit RangeSlider(QWidget* parent = nullptr);
    explicit RangeSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~RangeSlider() override;

    int getLowerValue() const;
    int getUpperValue() const;
    int getLowerPosition() const;
    int getUpperPosition() const;
    HandleMovementMode getHandleMovementMode() const;
    void setHandleMovementMode(HandleMovementMode mode);
    QColor getRangeColour() const;
    void setRangeColour(const QColor& colour);

public slots:
    // Orders the two values and bounds them to the range.
    void setSpan(int lower, int upper);
    void setLowerValue(int lower);
    void setUpperValue(int upper);
    void setLowerPosition(int lower);
    void setUpperPosition(int upper);

signals:
    void spanChanged(int lower, int upper);
    void lowerValueChanged(int lower);
    void upperValueChanged(int upper);
    void lowerPositionChanged(int lower);
    void upperPositionChanged(int upper);
    void sliderPressed(CorvaneNerith::GUI::Widgets::Controls::RangeSlider::SpanHandle handle);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class RangeSliderPrivate;
    std::unique_ptr<RangeSliderPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Controls
