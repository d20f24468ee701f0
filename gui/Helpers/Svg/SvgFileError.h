#pragma once

#include "gui/GuiExport.h"

#include <stdexcept>

namespace CorvaneNerith::GUI::Helpers::Svg {

// An SVG file that could not be opened.
class CN_GUI_EXPORT SvgFileError : public std::runtime_error
{
public:
    SvgFileError();
    ~SvgFileError() override;
};

} // namespace CorvaneNerith::GUI::Helpers::Svg
