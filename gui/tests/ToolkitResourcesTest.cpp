#include <QFile>
#include <gtest/gtest.h>

namespace {

// A program that links only the toolkit must find the icon library's pictures that the toolkit itself loads,
// and the toolkit's own artwork.
TEST(ToolkitResources, IconsAndArtworkAreRegistered)
{
    const char* const paths[] = {
        ":/corvane-icons/Device-Status/Battery.svg",
        ":/corvane-icons/Device-Status/SignalStrength.svg",
        ":/corvane-icons/General/Close.svg",
        ":/corvane-icons/Hardware/CameraNone.svg",
        ":/corvane-gui/theming/stylesheet.css",
        ":/corvane-gui/theming/themes/dark.less",
        ":/corvane-gui/theming/themes/light.less",
        ":/corvane-gui/theming/themes/midnight.less",
        ":/corvane-gui/theming/themes/forest.less",
        ":/corvane-gui/widget-graphics/corvane-logo-widget/Logo.svg",
        ":/corvane-gui/widget-graphics/talvex-logo-widget/TalvexLogo.svg",
        ":/corvane-gui/widget-graphics/ondrel-logo-widget/OndrelLogo.svg",
        ":/corvane-gui/widget-graphics/adiWidget/Back.svg",
        ":/corvane-gui/widget-graphics/adiWidget/Face.svg",
        ":/corvane-gui/widget-graphics/adiWidget/Ring.svg",
        ":/corvane-gui/widget-graphics/adiWidget/Case.svg",
    };
    for (const char* path : paths) {
        EXPECT_TRUE(QFile::exists(path)) << path;
    }
}

} // namespace
