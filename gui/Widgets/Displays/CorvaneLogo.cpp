/*
 * Loads the logo picture from the resources and recolours its parts by passing a colour and an SVG
 * element id to the base label, remembering the last colour of each part to skip repeats.
 */
#include "gui/Widgets/Displays/CorvaneLogo.h"

#include <QFile>

namespace CorvaneNerith::GUI::Widgets::Displays {

class CorvaneLogo::CorvaneLogoPrivate
{
public:
    // These start as invalid colours, so the first valid colour given to a part differs and is
    // applied.
    QColor c;
    QColor n;
    QColor corvane;
    QColor nerith;
};

CorvaneLogo::CorvaneLogo(QWidget* parent)
    : SvgLabel(QFile(QStringLiteral(":/corvane-gui/widget-graphics/corvane-logo-widget/Logo.svg")), parent)
    , d(std::make_unique<CorvaneLogoPrivate>())
{
    setContentsMargins(0, 0, 0, 0);
}

CorvaneLogo::~CorvaneLogo() = default;

namespace {

// Stores the colour before applying it; elementId has to match an id inside Logo.svg, and
// remembered must be the field kept for that same part.
void fillPart(SvgLabel& logo, QColor& remembered, const QColor& colour, const char* elementId)
{
    if (colour == remembered) {
        return;
    }
    remembered = colour;
    logo.setFillColour(colour, elementId);
}

} // namespace

void CorvaneLogo::setCColour(const QColor& colour)
{
    fillPart(*this, d->c, colour, "logo-c");
}

void CorvaneLogo::setNColour(const QColor& colour)
{
    fillPart(*this, d->n, colour, "logo-n");
}

void CorvaneLogo::setCorvaneColour(const QColor& colour)
{
    fillPart(*this, d->corvane, colour, "text-corvane");
}

void CorvaneLogo::setNerithColour(const QColor& colour)
{
    fillPart(*this, d->nerith, colour, "text-nerith");
}

void CorvaneLogo::setCAndCorvaneColour(const QColor& colour)
{
    setCColour(colour);
    setCorvaneColour(colour);
}

void CorvaneLogo::setNAndNerithColour(const QColor& colour)
{
    setNColour(colour);
    setNerithColour(colour);
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
