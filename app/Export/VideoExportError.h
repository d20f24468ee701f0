#pragma once

#include <stdexcept>
#include <string>

// A video export failed; the message says why, and the partly written video is gone.
class VideoExportError : public std::runtime_error
{
public:
    explicit VideoExportError(const std::string& message);
    ~VideoExportError() override;
};
