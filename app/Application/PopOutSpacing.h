#pragma once

namespace CorvaneNerith::TalvexLumora {

// The gap between a pop-out and the button that opens it, the same for every pop-out of the window.
inline constexpr int popOutSpacing = 8;

} // namespace CorvaneNerith::TalvexLumora
