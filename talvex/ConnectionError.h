#pragma once

#include "talvex/TalvexExport.h"

#include <stdexcept>

namespace CorvaneNerith::Talvex {

// A sonar's main channel could not be opened in time (refused, unreachable, silent, or an address that does not
// parse). The text is always "Could not connect to sonar.".
class CN_TALVEX_EXPORT ConnectionError : public std::runtime_error
{
public:
    ConnectionError();
    ~ConnectionError() override;
};

} // namespace CorvaneNerith::Talvex
