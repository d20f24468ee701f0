/*
 * Shows a logo picture from the resources and refills it only when the requested colour differs
 * from the last one.
 */
#include "gui/Widgets/Displays/OndrelLogo.h"

#include <QFile>

namespace CorvaneNerith::GUI::Widgets::Displays {

class OndrelLogo::OndrelLogoPrivate
{
public:
    // Invalid until the first setColour, so a first valid colour is not mistaken for a repeat.
    QColor colour;
};

OndrelLogo::OndrelLogo(QWidget* parent)
    : SvgLabel(QFile(QStringLiteral(":/corvane-gui/widget-graphics/ondrel-logo-widget/OndrelLogo.svg")), parent)
    , d(std::make_unique<OndrelLogoPrivate>())
{
    setContentsMargins(0, 0, 0, 0);
}

OndrelLogo::~OndrelLogo() = default;

void OndrelLogo::setColour(const QColor& colour)
{
    if (colour == d->colour) {
        return;
    }
    d->colour = colour;
    setFillColour(colour, std::string());
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
