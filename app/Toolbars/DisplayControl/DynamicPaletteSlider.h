#pragma once

#include <QSlider>

namespace CorvaneNerith::TalvexLumora {

// The modifier slider of a generated palette, read-only unless its palette is selected. While read-only the operator
// cannot change it in any way (mouse, wheel, keys; it takes no focus), so it never sends a modifier that the display
// would apply to the other generated palette; a click on it instead announces that the operator wants its palette.
// Setting its value from code works either way. GUI thread only.
class DynamicPaletteSlider : public QSlider
{
    Q_OBJECT

public:
    explicit DynamicPaletteSlider(QWidget* parent = nullptr);
    ~DynamicPaletteSlider() override;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

signals:
    // A press and release on the slider while it was read-only; the handle has not moved.
    void dynamicPaletteClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool readOnly = true;
    bool pressedWhileReadOnly = false;
    // The slider's own focus policy, given back when it becomes editable.
    Qt::FocusPolicy editableFocusPolicy;
};

} // namespace CorvaneNerith::TalvexLumora
