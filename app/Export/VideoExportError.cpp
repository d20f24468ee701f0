/*
 * Hands the message to std::runtime_error, so what() returns that text.
 */
#include "app/Export/VideoExportError.h"

VideoExportError::VideoExportError(const std::string& message)
    : std::runtime_error(message)
{
}

VideoExportError::~VideoExportError() = default;
