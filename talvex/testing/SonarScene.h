#pragma once

#include <cstdint>
#include <vector>

namespace CorvaneNerith::Talvex::Testing {

// Samples that look like what a multibeam imaging sonar sees: speckle that fades with range, a ringing near field,
// a seabed sloping across the fan with sediment behind it, a post with its acoustic shadow, and a school of fish
// drifting across the fan from ping to ping. Deterministic: the same ping number gives the same samples. Range line
// after range line, beam 0 first, 8 bits a sample; cheap enough for 512 x 1000 samples at 40 pings a second.
std::vector<std::uint8_t> makeSonarScene(std::uint16_t beams, std::uint16_t rangeLines, std::uint32_t pingNumber);

} // namespace CorvaneNerith::Talvex::Testing
