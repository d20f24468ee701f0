#include "talvex/MessageParsing/BadlyFormedMessageError.h"

namespace CorvaneNerith::Talvex::MessageParsing {

BadlyFormedMessageError::BadlyFormedMessageError()
    : std::runtime_error("The supplied bytes are not a well formed Talvex message.")
{
}

// Out of line so that the type information lives in this library and catches in other modules match it.
BadlyFormedMessageError::~BadlyFormedMessageError() = default;

} // namespace CorvaneNerith::Talvex::MessageParsing
