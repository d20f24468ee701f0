// The pictures the window and its toolbars load by resource path: every one is there and draws, and the elements
// that the program recolours by id carry their own colour attribute (recolouring replaces an attribute the element
// carries and adds none). A picture that is missing leaves its place empty and the window goes on.
#include "app/Window/LumoraWindow.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Displays/SvgLabel.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Displays::SvgLabel;

// Q_CLEANUP_RESOURCE declares the cleanup function of app_resources where it is expanded, so it
// has to stay outside any namespace: inside the one below, the declared name would not match the
// global function that Qt's resource compiler generates, and linking would fail.
static void unloadApplicationResources()
{
    Q_CLEANUP_RESOURCE(app_resources);
}

// Outside the namespace for the same reason. Registering the resources again lets their paths
// resolve once more after an unload.
static void loadApplicationResources()
{
    Q_INIT_RESOURCE(app_resources);
}

namespace {

// Every icon the sidebar, its pop-outs and panels load, by group.
const std::vector<std::pair<const char*, std::vector<const char*>>> iconsByGroup = {
    {"General",
        {"SettingsCog", "OpenFile", "CloseFile", "Add", "Subtract", "Delete", "Edit", "ConfigSpanner", "Reset"}},
    {"Talvex",
        {"ListSonars", "DisconnectFromSonar", "HorizontalFlip", "FanRotation", "Overlay", "FanOrientationUp",
            "FanOrientationLeft", "FanOrientationDown", "FanOrientationRight"}},
    {"Device-Parameters", {"Range", "Gain", "Frequency"}},
    {"Capture", {"Record", "StopRecording", "StillCapture"}},
    {"Playback", {"AddBookmark", "Play", "Pause", "Speed", "Scrub", "Bookmark", "Export", "Loop"}},
    {"Display-Controls", {"Palette", "Filters", "AdditionalDisplays", "ZoomIn", "ZoomOut"}},
    {"Measurement", {"Measure", "MeasureLine", "MeasureRectangle", "MeasureCircleCentre"}},
};

// Searches depth first, each element before its children, so the first match in document order
// wins: for an id on a path inside a group, the root and the group are tried before the path. When
// no id matches, the result is a null element.
QDomElement findById(const QDomElement& element, const QString& id)
{
    if (element.attribute("id") == id) {
        return element;
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (const QDomElement found = findById(child, id); !found.isNull()) {
            return found;
        }
    }
    return {};
}

TEST(WindowResourcesTest, EveryIconOfTheSidebarIsThereAndDraws)
{
    LumoraApplication::instance()->setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    for (const auto& [group, names] : iconsByGroup) {
        for (const char* name : names) {
            // Group "General" with name "SettingsCog" gives
            // ":/corvane-icons/General/SettingsCog.svg".
            const QString path = QStringLiteral(":/corvane-icons/%1/%2.svg").arg(group, name);
            SCOPED_TRACE(path.toStdString());
            QSvgRenderer renderer(path);
            EXPECT_TRUE(renderer.isValid());
            // A picture can parse and still have an empty view box, which leaves no area to scale
            // from.
            EXPECT_FALSE(renderer.viewBoxF().isEmpty());
        }
    }
}

TEST(WindowResourcesTest, RecolouredElementsCarryTheirOwnColour)
{
    LumoraApplication::instance()->setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    const struct
    {
        const char* path;
        const char* id;
        const char* attribute;
    } cases[] = {
        {":/logos/LumoraLogo.svg", "logo", "fill"},
        {":/logos/LumoraLogo.svg", "text", "fill"},
        {":/logos/LumoraLogo.svg", "text2", "fill"},
        {":/corvane-icons/General/CloseFile.svg", "cross", "stroke"},
        {":/corvane-icons/Talvex/DisconnectFromSonar.svg", "cross", "stroke"},
    };
    for (const auto& element : cases) {
        SCOPED_TRACE(std::string(element.path) + " " + element.id);
        QSvgRenderer renderer(QString::fromLatin1(element.path));
        // A picture that does not load ends the whole test here, so the cases after it are not
        // run.
        ASSERT_TRUE(renderer.isValid());
        EXPECT_TRUE(renderer.elementExists(element.id));
        EXPECT_FALSE(renderer.boundsOnElement(element.id).isEmpty());

        // The renderer tells whether an id exists and where it lies but not which attributes it
        // carries, so the same file is read again as XML.
        QFile file(QString::fromLatin1(element.path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        ASSERT_TRUE(document.setContent(&file));
        // A null element from findById has no attributes, so an id missing from the XML fails here
        // too.
        EXPECT_TRUE(findById(document.documentElement(), element.id).hasAttribute(element.attribute));
    }
}

TEST(WindowResourcesTest, AMissingLogoLeavesItsPlaceEmptyAndTheWindowGoesOn)
{
    // The resources go before the window is constructed, so that it is built without its logo. The
    // checks below are EXPECTs, which let the test carry on to the reload when one fails;
    // otherwise later tests in the process would run without these resources.
    unloadApplicationResources();
    {
        // The inner block destroys the window before the resources are registered again.
        LumoraWindow window;
        Q_EMIT LumoraApplication::instance()->uiConstructed();
        window.show();
        EXPECT_FALSE(part<SvgLabel>(window, "lumoraLogo").getSvgSize().isValid());
        // This picture is expected to outlast the unload, so it has to come from somewhere other
        // than app_resources.
        EXPECT_TRUE(part<PopOutWidgetButton>(window, "settingsButton").getSvgSize().isValid());
        EXPECT_EQ(currentPage(window), 1);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    loadApplicationResources();
}

} // namespace
