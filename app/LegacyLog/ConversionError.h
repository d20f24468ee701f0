#pragma once

#include <stdexcept>
#include <string>

// A file of the older log format could not be converted. The message says why, in words the operator reads in the
// "Conversion Error" box. Whatever the conversion had written is gone; the older file is as it was.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const std::string& message);
    ~ConversionError() override;

    // The messages of the format's own failures.
    static const char* const notWellFormed;
    static const char* const unsupportedDataType;
    static const char* const cannotOpen;
};
