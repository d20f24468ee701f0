/*
 * Passes the message to the runtime_error base, which copies it for what().
 */
#include "app/LegacyLog/LegacyExportError.h"

LegacyExportError::LegacyExportError(const std::string& message)
    : std::runtime_error(message)
{
}

LegacyExportError::~LegacyExportError() = default;
