// Stand-in for the installer's maintenance tool. It downloads and installs nothing.
//
//   MaintenanceTool.exe ch     lists the available updates: an "<updates>" block when the marker file
//                              "MaintenanceTool.updates" beside the tool holds a version on its first line,
//                              otherwise a plain "no updates" line; exit code 0 either way
//   MaintenanceTool.exe --su   would start the updater; exits 0
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

const char* const markerFileName = "MaintenanceTool.updates";

// The folder of this program, from the kernel rather than argv[0], which the caller chooses.
std::string programFolder()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return ".";
    }
    const std::string path(buffer, static_cast<size_t>(length));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Keeps the offered version printable inside an XML attribute.
bool isPlainVersion(const std::string& version)
{
    if (version.empty() || version.size() > 64) {
        return false;
    }
    for (const char c : version) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.'
            || c == '-' || c == '_' || c == '+';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

int listUpdates()
{
    std::ifstream marker(programFolder() + "/" + markerFileName);
    std::string version;
    if (marker) {
        std::getline(marker, version);
        version = trimmed(version);
    }
    if (isPlainVersion(version)) {
        std::cout << "<updates>\n"
                  << "    <update name=\"Talvex Lumora\" version=\"" << version << "\" size=\"0\"/>\n"
                  << "</updates>\n";
    } else {
        std::cout << "There are currently no updates available.\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "ch") {
        return listUpdates();
    }
    if (argc == 2 && std::string(argv[1]) == "--su") {
        std::cout << "Nothing to install: this maintenance tool is a stand-in.\n";
        return 0;
    }
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "MaintenanceTool.exe") << " ch | --su\n";
    return 2;
}
