/*
 * A speed unit built on AbstractUnit, adding no state or methods of its own.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

class CN_CORE_EXPORT KilometresPerHour : public AbstractUnit
{
public:
    KilometresPerHour();
    ~KilometresPerHour() override;
    KilometresPerHour(const KilometresPerHour& other) = default;
    KilometresPerHour& operator=(const KilometresPerHour& other) = default;
    // The declared destructor suppresses implicit moves, so without this line moving would fall
    // back to copying.
    KilometresPerHour(KilometresPerHour&& other) noexcept = default;
    KilometresPerHour& operator=(KilometresPerHour&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Speed
