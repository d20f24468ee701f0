/*
 * Builds icons from one private engine that serves as a template. The setters change the template
 * and return the object, so calls can be chained. getIcon hands out a clone of it, as does the
 * conversion to QIcon, which is why later overrides do not reach icons already given away.
 */
#include "gui/Helpers/Svg/SvgIcon.h"

#include "gui/SvgIconEngine.h"

namespace CorvaneNerith::GUI::Helpers::Svg {

namespace {

std::unique_ptr<SvgIconEngine> cloneOf(const SvgIconEngine& engine)
{
    // clone() returns an owning pointer to the base type. The cast is unchecked and relies on the
    // clone being an SvgIconEngine.
    return std::unique_ptr<SvgIconEngine>(static_cast<SvgIconEngine*>(engine.clone()));
}

} // namespace

SvgIcon::SvgIcon(const QString& fileName)
    : engine(std::make_unique<SvgIconEngine>())
{
    engine->addFile(fileName, QSize(), QIcon::Normal, QIcon::On);
}

SvgIcon::SvgIcon(const SvgIcon& other)
    : engine(cloneOf(*other.engine))
{
}

SvgIcon& SvgIcon::operator=(const SvgIcon& other)
{
    if (this != &other) {
        engine = cloneOf(*other.engine);
    }
    return *this;
}

// Defined here because the header only declares SvgIconEngine, and the unique_ptr needs the
// complete type to delete it.
SvgIcon::~SvgIcon() = default;

SvgIcon& SvgIcon::setStrokeColour(const QColor& colour, const std::string& elementId)
{
    engine->setStrokeColour(colour, elementId);
    return *this;
}

SvgIcon& SvgIcon::setFillColour(const QColor& colour, const std::string& elementId)
{
    engine->setFillColour(colour, elementId);
    return *this;
}

SvgIcon& SvgIcon::setOpacity(float opacity, const std::string& elementId)
{
    engine->setOpacity(opacity, elementId);
    return *this;
}

SvgIcon& SvgIcon::setStrokeOpacity(float opacity, const std::string& elementId)
{
    engine->setStrokeOpacity(opacity, elementId);
    return *this;
}

SvgIcon& SvgIcon::setFillOpacity(float opacity, const std::string& elementId)
{
    engine->setFillOpacity(opacity, elementId);
    return *this;
}

QIcon SvgIcon::getIcon() const
{
    // QIcon takes ownership of the engine it is given; passing the template itself would delete it
    // twice.
    return QIcon(engine->clone());
}

SvgIcon::operator QIcon() const
{
    return getIcon();
}

QIcon createSvgIcon(const QString& fileName)
{
    return SvgIcon(fileName).getIcon();
}

} // namespace CorvaneNerith::GUI::Helpers::Svg
