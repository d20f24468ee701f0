/*
 * Sizes the result by counting delimiters, then lets explode fill it: "a,b," gives "a", "b" and an
 * untouched empty third element.
 */
#include "core/Algorithms.h"

namespace CorvaneNerith::Algorithms {

std::vector<std::string> explodeToVector(const std::string& text, char delimiter)
{
    std::vector<std::string> parts(std::count(text.begin(), text.end(), delimiter) + 1);
    explode(text, delimiter, parts.begin());
    return parts;
}

} // namespace CorvaneNerith::Algorithms
