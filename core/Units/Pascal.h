/*
 * A pressure unit whose behaviour comes from AbstractUnit; it adds no members.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Pressure {

class CN_CORE_EXPORT Pascal : public AbstractUnit
{
public:
    Pascal();
    ~Pascal() override;
    Pascal(const Pascal& other) = default;
    Pascal& operator=(const Pascal& other) = default;
    // The destructor's declaration suppresses the implicit move, so it is requested here.
    Pascal(Pascal&& other) noexcept = default;
    Pascal& operator=(Pascal&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Pressure
