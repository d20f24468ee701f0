/*
 * Shows an SVG from the application's resources through SvgLabel and refills it when a colour
 * differs from the last one.
 */
#include "gui/Widgets/Displays/TalvexLogo.h"

#include <QFile>

namespace CorvaneNerith::GUI::Widgets::Displays {

class TalvexLogo::TalvexLogoPrivate
{
public:
    // Starts invalid, so the first valid colour always differs and is applied.
    QColor colour;
};

TalvexLogo::TalvexLogo(QWidget* parent)
    : SvgLabel(QFile(QStringLiteral(":/corvane-gui/widget-graphics/talvex-logo-widget/TalvexLogo.svg")), parent)
    , d(std::make_unique<TalvexLogoPrivate>())
{
    setContentsMargins(0, 0, 0, 0);
}

TalvexLogo::~TalvexLogo() = default;

void TalvexLogo::setColour(const QColor& colour)
{
    if (colour == d->colour) {
        return;
    }
    d->colour = colour;
    setFillColour(colour, std::string());
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
