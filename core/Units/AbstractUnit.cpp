/*
 * Scales values between SI and a display unit and keeps both symbol texts behind an owned pointer.
 * With a factor of 3.6, fromSI turns 10 into 36 and toSI divides it back. Copying duplicates the
 * symbols, while moving hands the pointer over and leaves the source with none.
 */
#include "core/Units/AbstractUnit.h"

#include <utility>

namespace CorvaneNerith::DataProcessing::Units {

class AbstractUnit::AbstractUnitPrivate
{
public:
    AbstractUnitPrivate(std::string symbol, std::string asciiSymbol)
        : symbol(std::move(symbol))
        , asciiSymbol(std::move(asciiSymbol))
    {
    }

    std::string symbol;
    std::string asciiSymbol;
};

AbstractUnit::AbstractUnit(double factor, std::string symbol, std::string asciiSymbol)
    : factor(factor)
    , d(std::make_unique<AbstractUnitPrivate>(std::move(symbol), std::move(asciiSymbol)))
{
}

AbstractUnit::~AbstractUnit() = default;

// The null check keeps copying a moved-from unit from dereferencing an empty pointer.
AbstractUnit::AbstractUnit(const AbstractUnit& other)
    : UnitInterface(other)
    , factor(other.factor)
    , d(other.d ? std::make_unique<AbstractUnitPrivate>(*other.d) : nullptr)
{
}

AbstractUnit& AbstractUnit::operator=(const AbstractUnit& other)
{
    if (this != &other) {
        factor = other.factor;
        d = other.d ? std::make_unique<AbstractUnitPrivate>(*other.d) : nullptr;
    }
    return *this;
}

AbstractUnit::AbstractUnit(AbstractUnit&& other) noexcept = default;
AbstractUnit& AbstractUnit::operator=(AbstractUnit&& other) noexcept = default;

double AbstractUnit::fromSI(double value) const
{
    return value * factor;
}

double AbstractUnit::toSI(double value) const
{
    // A factor of 0 would give infinity or NaN, so a unit built with 0 must override this
    // conversion.
    return value / factor;
}

std::string AbstractUnit::getSymbol() const
{
    // The pointer is null only after a move; the text is then empty.
    return d ? d->symbol : std::string();
}

std::string AbstractUnit::getAsciiSymbol() const
{
    return d ? d->asciiSymbol : std::string();
}

} // namespace CorvaneNerith::DataProcessing::Units
