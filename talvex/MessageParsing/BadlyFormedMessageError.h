#pragma once

#include "talvex/TalvexExport.h"

#include <stdexcept>

namespace CorvaneNerith::Talvex::MessageParsing {

// Bytes that are too short for what they claim to hold, or a header without the magic.
class CN_TALVEX_EXPORT BadlyFormedMessageError : public std::runtime_error
{
public:
    BadlyFormedMessageError();
    ~BadlyFormedMessageError() override;
};

} // namespace CorvaneNerith::Talvex::MessageParsing
