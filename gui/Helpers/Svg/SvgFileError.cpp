/*
 * Fixes the message text; it names no file, so SvgPicture::load adds the name.
 */
#include "gui/Helpers/Svg/SvgFileError.h"

namespace CorvaneNerith::GUI::Helpers::Svg {

SvgFileError::SvgFileError()
    : std::runtime_error("Could not open SVG file.")
{
}

SvgFileError::~SvgFileError() = default;

} // namespace CorvaneNerith::GUI::Helpers::Svg
