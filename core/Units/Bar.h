/*
 * Declares a pressure unit that inherits its conversions and symbol access from AbstractUnit.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Pressure {

class CN_CORE_EXPORT Bar : public AbstractUnit
{
public:
    Bar();
    ~Bar() override;
    // Declared publicly here because the base keeps copying and moving protected.
    Bar(const Bar& other) = default;
    Bar& operator=(const Bar& other) = default;
    Bar(Bar&& other) noexcept = default;
    Bar& operator=(Bar&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Pressure
