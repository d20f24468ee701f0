/*
 * Turns mouse positions into band numbers through DisplayControlRules and announces a band when
 * press and release agree on it.
 */
#include "app/Toolbars/DisplayControl/StaticPaletteSelector.h"

#include "app/Toolbars/DisplayControl/DisplayControlRules.h"

#include <QMouseEvent>

namespace CorvaneNerith::TalvexLumora {

StaticPaletteSelector::StaticPaletteSelector(QWidget* parent)
    : QLabel(parent)
    , paletteCount(DisplayControlRules::staticPaletteCount)
{
    setCursor(Qt::PointingHandCursor);
}

StaticPaletteSelector::~StaticPaletteSelector() = default;

int StaticPaletteSelector::getPaletteFromMousePosition(QPoint position) const
{
    return DisplayControlRules::getPaletteBand(position, size(), paletteCount);
}

void StaticPaletteSelector::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    pressedPalette = getPaletteFromMousePosition(event->pos());
}

void StaticPaletteSelector::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    const int pressed = pressedPalette;
    // Cleared before the signal goes out, so one press counts for one release at most. Press and
    // release on band 2 announce 2; a release on band 3 announces nothing.
    pressedPalette = 0;
    if (pressed != 0 && getPaletteFromMousePosition(event->pos()) == pressed) {
        Q_EMIT paletteClicked(pressed);
    }
}

} // namespace CorvaneNerith::TalvexLumora
