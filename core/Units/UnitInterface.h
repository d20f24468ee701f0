#pragma once

#include "core/CoreExport.h"

#include <string>

namespace CorvaneNerith::DataProcessing::Units {

// What every unit offers. AbstractUnit inherits it privately: callers hold units as AbstractUnit, never as this.
class CN_CORE_EXPORT UnitInterface
{
public:
    virtual ~UnitInterface() = default;
    virtual double fromSI(double value) const = 0;
    virtual double toSI(double value) const = 0;
    virtual std::string getSymbol() const = 0;
    virtual std::string getAsciiSymbol() const = 0;

protected:
    UnitInterface() = default;
    UnitInterface(const UnitInterface&) = default;
    UnitInterface& operator=(const UnitInterface&) = default;
};

} // namespace CorvaneNerith::DataProcessing::Units
