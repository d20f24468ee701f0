#pragma once

#include "core/Units/AbstractUnit.h"
#include "talvex/ParameterRules.h"

#include <QString>
#include <optional>

// The speed of sound the operator types for a custom environment. It is typed in the speed unit shown beside it and
// sent in metres per second; only speeds that water can have are sent, so that a slip of the finger or a value meant
// for another unit never reaches the sonar's range computation.
namespace CorvaneNerith::TalvexLumora::CustomSpeedOfSound {

constexpr double minimumMetresPerSecond = Talvex::ParameterRules::minimumSpeedOfSound;
constexpr double maximumMetresPerSecond = Talvex::ParameterRules::maximumSpeedOfSound;
constexpr double defaultMetresPerSecond = 1481.0;

bool isAllowed(double metresPerSecond);

// The typed text in the unit, converted to metres per second; nothing when it is not a finite number with a decimal
// point or the speed lies outside the allowed range.
std::optional<double> read(const QString& text, const DataProcessing::Units::AbstractUnit& unit);

// The speed as the field shows it in the unit: rounded to a tenth, without trailing zeros ("1481", "4858.9").
QString format(double metresPerSecond, const DataProcessing::Units::AbstractUnit& unit);

// The error shown for a speed that is refused, naming the allowed range in the unit, with bounds rounded inwards so
// that both may be typed as shown ("... between 4265.1 and 5905.5 ft/s.").
QString describeAllowedRange(const DataProcessing::Units::AbstractUnit& unit);

} // namespace CorvaneNerith::TalvexLumora::CustomSpeedOfSound
