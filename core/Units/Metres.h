/*
 * A distance unit that adds only its constructor's fixed values to AbstractUnit.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Distance {

class CN_CORE_EXPORT Metres : public AbstractUnit
{
public:
    Metres();
    ~Metres() override;
    Metres(const Metres& other) = default;
    Metres& operator=(const Metres& other) = default;
    // Has to be spelled out, since a declared destructor stops the implicit move.
    Metres(Metres&& other) noexcept = default;
    Metres& operator=(Metres&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Distance
