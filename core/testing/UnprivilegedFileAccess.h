#pragma once

#include <filesystem>
#include <sys/fsuid.h>
#include <unistd.h>

namespace CorvaneNerith::Testing {

// File permissions as an operator meets them. Root passes every permission check, and the tests run as root: while an
// object lives, the calling thread alone checks permissions as the user and group "nobody" (the kernel keeps the
// file-system ids per thread), so that a file the operator may not read, or a folder he may not write, is just that.
// Other threads go on as before. In a process that is not root it does nothing: permissions bind there already.
class UnprivilegedFileAccess
{
public:
    static constexpr unsigned nobody = 65534;

    UnprivilegedFileAccess()
        : active(::geteuid() == 0)
    {
        if (active) {
            ::setfsgid(nobody);
            ::setfsuid(nobody);
        }
    }

    ~UnprivilegedFileAccess()
    {
        if (active) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }

    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

    // Permissions that hold for the operator whoever owns the path: a folder he may enter and read (and write, when
    // he owns it), a file he may read (and write, when he owns it); a file or folder he may read but not change; or
    // nothing at all.
    static void allowReading(const std::filesystem::path& path)
    {
        std::filesystem::permissions(
            path, std::filesystem::is_directory(path) ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
    }
    static void allowReadingOnly(const std::filesystem::path& path)
    {
        std::filesystem::permissions(
            path, std::filesystem::is_directory(path) ? std::filesystem::perms(0555) : std::filesystem::perms(0444));
    }
    static void allowNothing(const std::filesystem::path& path)
    {
        std::filesystem::permissions(path, std::filesystem::perms::none);
    }

private:
    bool active;
};

} // namespace CorvaneNerith::Testing
