#pragma once

#include <algorithm>
#include <iterator>

namespace CorvaneNerith::Algorithms {

// Header-only so that libraries which do not link libcorvane-core (the GUI toolkit) can use it.
template <typename Container, typename Value>
bool contains(const Container& container, const Value& value)
{
    return std::find(std::begin(container), std::end(container), value) != std::end(container);
}

} // namespace CorvaneNerith::Algorithms
