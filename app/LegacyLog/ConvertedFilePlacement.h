#pragma once

#include <filesystem>

namespace CorvaneNerith::TalvexLumora {

// Puts the converted file in the place of the older file at path; the older file stays beside it under path with
// ".old" added to the whole name (survey.talvex becomes survey.talvex.old), numbered when that name is taken, so that
// no earlier file is ever replaced. Where the file system allows, the older file gets its ".old" name first as a
// second name and the converted file then replaces it under path in one step, so that path always holds a whole
// file, the older or the converted one, whenever the program is stopped. Returns where the older file went.
//
// Throws ConversionError when a rename fails; everything is then as it was before: the older file under path, the
// converted file where it was.
std::filesystem::path putConvertedInPlace(const std::filesystem::path& path, const std::filesystem::path& converted);

} // namespace CorvaneNerith::TalvexLumora
