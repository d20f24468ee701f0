/*
 * Defines the fixed failure texts and hands a given message to the runtime_error base, which keeps
 * its own copy for what().
 */
#include "app/LegacyLog/ConversionError.h"

const char* const ConversionError::notWellFormed = "The file is not a well formed log file.";
const char* const ConversionError::unsupportedDataType = "The file contains an unsupported data type.";
const char* const ConversionError::cannotOpen = "There was a problem opening the file.";

ConversionError::ConversionError(const std::string& message)
    : std::runtime_error(message)
{
}

ConversionError::~ConversionError() = default;
