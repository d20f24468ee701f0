// A video module that cannot be loaded: the export fails with the reason, before anything is written.
#include "app/Export/VideoModuleLoader.h"

#include "app/Export/VideoExportError.h"
#include "core/testing/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;

namespace {

// A load that returns normally is recorded as a failure, and an exception of another type is not
// caught here and fails the test, so a case passes only through VideoExportError.
TEST(VideoModuleLoaderTest, AModuleThatCannotBeLoadedMakesVideoExportUnavailableAndSaysWhy)
{
    const CorvaneNerith::Testing::TemporaryFolder folder("lumora-video-module");
    // The unnamed stream closes at the end of this statement, so the text is on disk before load
    // opens it.
    std::ofstream(folder.pathOf("text.so")) << "not a library\n";
    const struct
    {
        const char* name;
        std::string path;
        // The start and the reason are matched separately, which leaves the words between them
        // free.
        std::string messageStart;
        const char* reason;
    } cases[] = {
        {"missing", folder.pathOf("libtalvex-lumora-video.so"),
            "Video export is unavailable: Cannot load library " + folder.pathOf("libtalvex-lumora-video.so"),
            "No such file or directory"},
        {"not a library", folder.pathOf("text.so"),
            "Video export is unavailable: Cannot load library " + folder.pathOf("text.so"), "file too short"},
        // Never a path from the root when the program's folder is unknown.
        {"no path", "", "Video export is unavailable: the program's folder is not known.", ""},
    };
    for (const auto& c : cases) {
        try {
            VideoModuleLoader::load(QString::fromStdString(c.path));
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const VideoExportError& error) {
            const std::string message = error.what();
            // A backward search from position 0 can match only there, so a result of 0 means the
            // message starts with this text.
            EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << c.name << ": " << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
        }
    }
}

} // namespace
