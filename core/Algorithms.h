#pragma once

#include "core/CoreExport.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace CorvaneNerith::Algorithms {

// Header-only so that libraries which do not link libcorvane-core (the GUI toolkit) can use it.
template <typename Container, typename Value> bool contains(const Container& container, const Value& value)
{
    return std::find(std::begin(container), std::end(container), value) != std::end(container);
}

// Writes the parts of text between delimiters to output, one after another. Writes nothing for an empty text and
// no empty part after a final delimiter; the caller supplies the room.
template <typename OutputIterator> void explode(const std::string& text, char delimiter, OutputIterator output)
{
    std::istringstream stream(text);
    std::string part;
    while (std::getline(stream, part, delimiter)) {
        *output = part;
        ++output;
    }
}

// Always one element more than there are delimiters: empty parts, a trailing empty part after a final delimiter
// and the single part of an empty text are kept as empty texts.
CN_CORE_EXPORT std::vector<std::string> explodeToVector(const std::string& text, char delimiter);

} // namespace CorvaneNerith::Algorithms
