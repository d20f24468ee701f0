#include "talvex/ConnectionError.h"

namespace CorvaneNerith::Talvex {

ConnectionError::ConnectionError()
    : std::runtime_error("Could not connect to sonar.")
{
}

// Out of line so that the type information lives in this library and catches in other modules match it.
ConnectionError::~ConnectionError() = default;

} // namespace CorvaneNerith::Talvex
