#include "app/LegacyLog/ConvertedFilePlacement.h"

#include "app/LegacyLog/ConversionError.h"
#include "core/FilesystemFunctions.h"

#include <string>
#include <system_error>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace fs = std::filesystem;

void renameOrThrow(const fs::path& from, const fs::path& to, const char* what)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        throw ConversionError(what + error.message());
    }
}

} // namespace

fs::path putConvertedInPlace(const fs::path& path, const fs::path& converted)
{
    const char* const oldFailure = "The older file could not be renamed: ";
    fs::path old;
    try {
        old = Filesystem::makeUniqueFilePath(fs::path(path.string() + ".old"));
    } catch (const fs::filesystem_error& failure) {
        throw ConversionError(oldFailure + failure.code().message());
    }
    renameOrThrow(path, old, oldFailure);
    try {
        renameOrThrow(converted, path, "The converted file could not take the older file's place: ");
    } catch (const ConversionError&) {
        std::error_code ignored;
        fs::rename(old, path, ignored);
        throw;
    }
    return old;
}

} // namespace CorvaneNerith::TalvexLumora
