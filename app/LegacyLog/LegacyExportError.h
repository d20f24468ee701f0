#pragma once

#include <stdexcept>
#include <string>

// An export into the older log format failed; the message says why, and the partly written file is gone.
class LegacyExportError : public std::runtime_error
{
public:
    explicit LegacyExportError(const std::string& message);
    ~LegacyExportError() override;
};
