/*
 * Guards the contract between the SVG files and the code that recolours them at run time. Icons
 * are read through Qt's resource paths into DOM documents, then walked by forEachElement or
 * searched by findById for the attributes that recolouring relies on. The path list drives the
 * checks that apply to all listed icons, while the later tests look at particular ids in a few
 * icons. An icon that cannot be opened yields an empty document, which the first test reports.
 */
#include <QDomDocument>
#include <QFile>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Every icon that the toolkit, its style sheet and the application load by path.
const std::vector<std::string> iconPaths = {
    "Capture/Record",
    "Capture/StillCapture",
    "Capture/StopRecording",
    "Device-Parameters/Frequency",
    "Device-Parameters/Gain",
    "Device-Parameters/Range",
    "Device-Status/Battery",
    "Device-Status/SignalStrength",
    "Display-Controls/AdditionalDisplays",
    "Display-Controls/Filters",
    "Display-Controls/Palette",
    "Display-Controls/ZoomIn",
    "Display-Controls/ZoomOut",
    "General/Add",
    "General/BranchClosed-DarkGrey",
    "General/BranchClosed-White",
    "General/BranchOpen-DarkGrey",
    "General/BranchOpen-White",
    "General/Close",
    "General/CloseFile",
    "General/ConfigSpanner",
    "General/Delete",
    "General/DownArrow-DarkGrey",
    "General/DownArrow-White",
    "General/Edit",
    "General/OpenFile",
    "General/Reset",
    "General/SettingsCog",
    "General/Subtract",
    "General/UpArrow-DarkGrey",
    "General/UpArrow-White",
    "Hardware/CameraNone",
    "Measurement/Measure",
    "Measurement/MeasureCircleCentre",
    "Measurement/MeasureLine",
    "Measurement/MeasureRectangle",
    "Playback/AddBookmark",
    "Playback/Bookmark",
    "Playback/Export",
    "Playback/Loop",
    "Playback/Pause",
    "Playback/Play",
    "Playback/Scrub",
    "Playback/Speed",
    "Talvex/DisconnectFromSonar",
    "Talvex/FanOrientationDown",
    "Talvex/FanOrientationLeft",
    "Talvex/FanOrientationRight",
    "Talvex/FanOrientationUp",
    "Talvex/FanRotation",
    "Talvex/HorizontalFlip",
    "Talvex/ListSonars",
    "Talvex/Overlay",
};

// "General/Add" becomes ":/corvane-icons/General/Add.svg"; the leading colon makes Qt look in the
// compiled-in resources instead of on disk.
QString resourcePath(const std::string& icon)
{
    return QStringLiteral(":/corvane-icons/%1.svg").arg(QString::fromStdString(icon));
}

// Returns a null document when the file cannot be opened. Its root element is then null as well,
// with an empty tag name and no attributes, so callers can query it without a check.
QDomDocument readIcon(const std::string& icon)
{
    QFile file(resourcePath(icon));
    QDomDocument document;
    if (file.open(QIODevice::ReadOnly)) {
        // Namespace processing is off, so tag and attribute names are compared as they are written
        // in the file.
        document.setContent(&file, false);
    }
    return document;
}

// Walks the tree with an explicit stack, the root included. A parent comes before its children,
// but siblings come last to first: a root with children a and b is visited as root, b, a.
void forEachElement(const QDomElement& root, const std::function<void(const QDomElement&)>& visit)
{
    std::vector<QDomElement> pending {root};
    while (!pending.empty()) {
        const QDomElement element = pending.back();
        pending.pop_back();
        visit(element);
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            pending.push_back(child);
        }
    }
}

// Returns a null element when nothing matches. The walk cannot be stopped early, so the isNull()
// test keeps the first match; among siblings sharing an id that is the last one in the file,
// because of the visiting order.
QDomElement findById(const QDomDocument& document, const QString& id)
{
    QDomElement found;
    forEachElement(document.documentElement(), [&](const QDomElement& element) {
        if (found.isNull() && element.attribute("id") == id) {
            found = element;
        }
    });
    return found;
}

TEST(IconResources, EveryIconIsRegisteredAndIsAnSvgDocument)
{
    for (const auto& icon : iconPaths) {
        SCOPED_TRACE(icon);
        ASSERT_TRUE(QFile::exists(resourcePath(icon)));
        const QDomDocument document = readIcon(icon);
        EXPECT_EQ(document.documentElement().tagName(), "svg");
        EXPECT_TRUE(document.documentElement().hasAttribute("viewBox"));
    }
}

TEST(IconResources, EveryShapeCarriesAColourAttributeAndOutlinesCarryNoFill)
{
    // Recolouring replaces existing stroke and fill attributes only, and writes a fill into every element that
    // has one, "none" included: an outline must keep its fill out of the attributes.
    const std::set<QString> shapes = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
    for (const auto& icon : iconPaths) {
        SCOPED_TRACE(icon);
        const QDomDocument document = readIcon(icon);
        forEachElement(document.documentElement(), [&](const QDomElement& element) {
            // Groups, the root and other non-drawing elements may go without a colour of their
            // own.
            if (shapes.count(element.tagName()) == 0) {
                return;
            }
            EXPECT_TRUE(element.hasAttribute("stroke") || element.hasAttribute("fill"))
                << element.tagName().toStdString();
            // A missing attribute reads as an empty string, so this rejects an explicit "none" and
            // accepts an absent fill.
            EXPECT_NE(element.attribute("fill"), "none");
            if (element.attribute("style").contains("fill:none")) {
                EXPECT_FALSE(element.hasAttribute("fill"));
            }
        });
    }
}

// The parts are found by ids built from their index: Battery has "0_" to "4_", SignalStrength "0_"
// to "5_". These counts match the states of BatteryLevelSvg and SignalStrengthSvg, so a new level
// needs a new part in the drawing and a new count here.
TEST(IconResources, LevelIconsCarryTheirNumberedParts)
{
    const struct
    {
        std::string icon;
        int parts;
    } cases[] = {{"Device-Status/Battery", 5}, {"Device-Status/SignalStrength", 6}};
    for (const auto& levelIcon : cases) {
        SCOPED_TRACE(levelIcon.icon);
        const QDomDocument document = readIcon(levelIcon.icon);
        for (int part = 0; part < levelIcon.parts; ++part) {
            const QDomElement element = findById(document, QString("%1_").arg(part));
            ASSERT_FALSE(element.isNull()) << part;
            // Stroke and fill have separate opacities here, and both must be present along with
            // the colours.
            for (const char* attribute : {"stroke", "fill", "stroke-opacity", "fill-opacity"}) {
                EXPECT_TRUE(element.hasAttribute(attribute)) << part << ' ' << attribute;
            }
        }
        // The id after the last part must be absent: "5_" for Battery. Otherwise the drawing would
        // have more parts than the count says.
        EXPECT_TRUE(findById(document, QString("%1_").arg(levelIcon.parts)).isNull());
    }
    const QDomDocument battery = readIcon("Device-Status/Battery");
    // BatteryLevelSvg shows and hides these two marks through their overall opacity, so they need
    // "opacity" in place of the separate stroke and fill opacities of the numbered parts.
    for (const char* id : {"unknown", "cross"}) {
        const QDomElement element = findById(battery, id);
        ASSERT_FALSE(element.isNull()) << id;
        for (const char* attribute : {"stroke", "fill", "opacity"}) {
            EXPECT_TRUE(element.hasAttribute(attribute)) << id << ' ' << attribute;
        }
    }
}

// Elements that the application recolours by id: the recolouring replaces an attribute that the element itself
// carries, so the colour must sit on the element named, not on a group around it or in a style.
TEST(IconResources, ElementsRecolouredByIdCarryTheirOwnColourAttribute)
{
    const struct
    {
        std::string icon;
        QString id;
        QString attribute;
    } cases[] = {
        {"General/CloseFile", "cross", "stroke"},
        {"Talvex/DisconnectFromSonar", "cross", "stroke"},
    };
    for (const auto& recoloured : cases) {
        SCOPED_TRACE(recoloured.icon);
        const QDomElement element = findById(readIcon(recoloured.icon), recoloured.id);
        ASSERT_FALSE(element.isNull());
        EXPECT_TRUE(element.hasAttribute(recoloured.attribute));
        // A colour in the style would override the attribute, and recolouring would have no
        // visible effect. The colon limits the search to the property itself: "stroke:" does not
        // match "stroke-width:2".
        EXPECT_FALSE(element.attribute("style").contains(recoloured.attribute + ":"));
    }
}

} // namespace
