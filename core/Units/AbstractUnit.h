#pragma once

#include "core/CoreExport.h"
#include "core/Units/UnitInterface.h"

#include <memory>
#include <string>

namespace CorvaneNerith::DataProcessing::Units {

// A display unit for one SI quantity: converts to and from SI and names itself (UTF-8 and plain ASCII).
// By default the display value is the SI value times the factor (the display amount of one SI unit).
class CN_CORE_EXPORT AbstractUnit : private UnitInterface
{
public:
    AbstractUnit(double factor, std::string symbol, std::string asciiSymbol);
    ~AbstractUnit() override;

    double fromSI(double value) const override;
    // Divides rather than multiplying by a stored inverse, so that e.g. 1 bar is exactly 1.0 / 0.00001 Pa.
    double toSI(double value) const override;
    std::string getSymbol() const override;
    std::string getAsciiSymbol() const override;

protected:
    // Only the concrete units copy and move: a copy into a plain AbstractUnit would lose an overridden conversion.
    // A moved-from unit may only be destroyed or assigned to.
    AbstractUnit(const AbstractUnit& other);
    AbstractUnit& operator=(const AbstractUnit& other);
    AbstractUnit(AbstractUnit&& other) noexcept;
    AbstractUnit& operator=(AbstractUnit&& other) noexcept;

    double getFactor() const { return factor; }

private:
    class AbstractUnitPrivate;

    double factor;
    std::unique_ptr<AbstractUnitPrivate> d;
};

} // namespace CorvaneNerith::DataProcessing::Units
