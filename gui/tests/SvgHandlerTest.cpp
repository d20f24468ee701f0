/*
 * Checks how an SVG text is recoloured by stored overrides. Setters keep a value per id, with the
 * empty id standing for the whole document, and getSource writes the defaults first, then the
 * whole-document values, then those of single ids. The text it writes is the starting point of its
 * next call, and it clears the flag that sourceChanged reports. Results are parsed again and
 * compared by attribute, except where the exact bytes matter. A random comparison with a reference
 * implementation ends the file.
 */
#include "gui/Helpers/Svg/SvgHandler.h"

#include "gui/Helpers/Svg/SvgFileError.h"
#include "gui/testing/SvgRecolourReference.h"
#include "gui/testing/TemporarySvg.h"

#include <QDomDocument>
#include <QDomElement>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using CorvaneNerith::GUI::Helpers::Svg::SvgFileError;
using CorvaneNerith::GUI::Helpers::Svg::SvgHandler;
using CorvaneNerith::GUI::Testing::SvgRecolourReference;
using CorvaneNerith::GUI::Testing::TemporarySvg;

namespace {

// The tests rely on its details: the id a occurs twice, group has no stroke, c has no fill, and b
// has its stroke in the style attribute only. Changing one of these can leave a test passing
// without checking its rule.
const QByteArray picture = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
<g id="group" fill="#123456">
  <rect id="a" x="0" y="0" width="5" height="5" stroke="#010101" fill="none" opacity="0.9"/>
  <rect id="b" x="5" y="0" width="5" height="5" fill="#020202" style="stroke:#abcdef"/>
</g>
<circle id="c" cx="5" cy="7" r="2" stroke="#030303" stroke-opacity="0.5" fill-opacity="0.5"/>
<path id="a" d="M0 0h1" stroke="#040404" fill="#050505"/>
</svg>
)";

// The handler outlives the file object, which is gone on return, so it must have read the text in
// its constructor.
SvgHandler handlerFor(const QByteArray& text)
{
    TemporarySvg file(text);
    return SvgHandler(file.file());
}

// Returns the element with the id in document order, counting from 0: for the id a, occurrence 0
// is the rect and 1 the path. A null element means there is none.
QDomElement elementWithId(const QByteArray& text, const QString& id, int occurrence = 0)
{
    QDomDocument document;
    // Namespace processing is off, so names are matched as written in the text. The result is not
    // checked: a text that does not parse ends in a null element.
    document.setContent(text, false);
    std::vector<QDomElement> pending {document.documentElement()};
    int seen = 0;
    while (!pending.empty()) {
        QDomElement element = pending.front();
        pending.erase(pending.begin());
        // The counter rises only on a matching id, because && skips the right side otherwise.
        if (element.attribute("id") == id && seen++ == occurrence) {
            return element;
        }
        std::vector<QDomElement> children;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            children.push_back(child);
        }
        // Children go in front of the waiting siblings, which makes the walk depth first: group,
        // a, b, then c and the second a.
        pending.insert(pending.begin(), children.begin(), children.end());
    }
    return {};
}

// The marker keeps a missing attribute apart from an empty one, for which attribute() returns an
// empty string as well. A missing element gives the marker too.
QString attributeOf(const QByteArray& text, const QString& id, const QString& attribute, int occurrence = 0)
{
    const QDomElement element = elementWithId(text, id, occurrence);
    return element.hasAttribute(attribute) ? element.attribute(attribute) : QStringLiteral("<absent>");
}

TEST(SvgHandler, FirstSourceAppliesTheDefaultsToEveryPresentColourAttribute)
{
    SvgHandler handler = handlerFor(picture);
    // A new handler counts as changed before any setter has run, so a caller that asks the flag
    // first will fetch the text once.
    EXPECT_TRUE(handler.sourceChanged());
    const QByteArray text = handler.getSource(Qt::red, QColor(0, 0, 255, 40));
    EXPECT_FALSE(handler.sourceChanged());
    EXPECT_EQ(attributeOf(text, "group", "fill"), "#0000ff") << "alpha is dropped";
    EXPECT_EQ(attributeOf(text, "group", "stroke"), "<absent>") << "no attribute is added";
    EXPECT_EQ(attributeOf(text, "a", "fill"), "#0000ff") << "fill none counts like any value";
    EXPECT_EQ(attributeOf(text, "a", "stroke"), "#ff0000");
    EXPECT_EQ(attributeOf(text, "a", "opacity"), "0.9") << "defaults never write opacities";
    EXPECT_EQ(attributeOf(text, "b", "style"), "stroke:#abcdef") << "style is never touched";
    EXPECT_EQ(attributeOf(text, "c", "fill"), "<absent>");
    // Defaults reach both elements with the id a, whereas an override for that id stops at the
    // first.
    EXPECT_EQ(attributeOf(text, "a", "fill", 1), "#0000ff");
}

TEST(SvgHandler, InvalidDefaultsWithoutOverridesKeepTheFileBytes)
{
    SvgHandler handler = handlerFor(picture);
    // The comparison is byte for byte. Parsing and writing the text again would already alter it,
    // so this holds only while nothing at all is written.
    EXPECT_EQ(handler.getSource(QColor(), QColor()), picture);
}

TEST(SvgHandler, UnchangedValuesLeaveTheFlagClear)
{
    SvgHandler handler = handlerFor(picture);
    handler.setFillColour(Qt::green, "c");
    handler.setOpacity(0.5f, "a");
    handler.getSource(Qt::black, Qt::black);

    // Setters compare with the stored value and raise the flag only on a difference, so repeating
    // both calls after getSource changes nothing.
    handler.setFillColour(Qt::green, "c");
    handler.setOpacity(0.5f, "a");
    EXPECT_FALSE(handler.sourceChanged());
    handler.getSource(Qt::black, Qt::black);
    EXPECT_FALSE(handler.sourceChanged());

    const struct
    {
        const char* name;
        std::function<void(SvgHandler&)> change;
    } changes[] = {
        {"fill colour", [](SvgHandler& h) { h.setFillColour(Qt::blue, "c"); }},
        {"stroke colour of a new id", [](SvgHandler& h) { h.setStrokeColour(Qt::blue, "zzz"); }},
        {"opacity", [](SvgHandler& h) { h.setOpacity(0.25f, "a"); }},
        {"stroke opacity", [](SvgHandler& h) { h.setStrokeOpacity(0.0f, ""); }},
        {"fill opacity", [](SvgHandler& h) { h.setFillOpacity(1.0f, "b"); }},
        {"invalid colour", [](SvgHandler& h) { h.setFillColour(QColor(), "c"); }},
    };
    // The flag is clear at the start of each row because the row before ended with getSource. The
    // rows also build on each other: the invalid colour is a change because the first row stored
    // blue for c. The id zzz raises the flag though the picture lacks it, as only stored values
    // are compared.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change(handler);
        EXPECT_TRUE(handler.sourceChanged());
        handler.getSource(Qt::black, Qt::black);
        EXPECT_FALSE(handler.sourceChanged());
    }
    handler.getSource(Qt::black, Qt::white);
    EXPECT_FALSE(handler.sourceChanged()) << "getSource clears what a new default set";
}

TEST(SvgHandler, OpacitiesAreClampedAndPrintedWithSixDecimals)
{
    SvgHandler handler = handlerFor(picture);
    // All three values lie on elements that already have the attribute, since an override does not
    // add one. 2 is stored as 1 and −3 as 0.
    handler.setOpacity(2.0f, "a");
    handler.setStrokeOpacity(-3.0f, "c");
    handler.setFillOpacity(0.25f, "c");
    const QByteArray text = handler.getSource(QColor(), QColor());
    EXPECT_EQ(attributeOf(text, "a", "opacity"), "1.000000");
    EXPECT_EQ(attributeOf(text, "c", "stroke-opacity"), "0.000000");
    EXPECT_EQ(attributeOf(text, "c", "fill-opacity"), "0.250000");

    handler.setOpacity(1.0f, "a");
    EXPECT_FALSE(handler.sourceChanged()) << "1 equals the stored, clamped value";
    // The raw argument is compared with the clamped stored value, so 2 raises the flag each time
    // although the text still says 1.000000.
    handler.setOpacity(2.0f, "a");
    EXPECT_TRUE(handler.sourceChanged()) << "2 differs from the stored 1";
    EXPECT_EQ(attributeOf(handler.getSource(QColor(), QColor()), "a", "opacity"), "1.000000");
}

TEST(SvgHandler, IdOverridesReachOnlyTheFirstElementWithTheIdAndOnlyPresentAttributes)
{
    SvgHandler handler = handlerFor(picture);
    handler.setStrokeColour(Qt::green, "a");
    handler.setFillColour(Qt::green, "group");
    handler.setStrokeColour(Qt::green, "group");
    // With invalid defaults the other attributes keep the values of the file, so green can only
    // come from an override.
    const QByteArray text = handler.getSource(QColor(), QColor());
    EXPECT_EQ(attributeOf(text, "a", "stroke"), "#00ff00");
    EXPECT_EQ(attributeOf(text, "a", "stroke", 1), "#040404") << "duplicate id";
    EXPECT_EQ(attributeOf(text, "group", "fill"), "#00ff00");
    EXPECT_EQ(attributeOf(text, "group", "stroke"), "<absent>");
    EXPECT_EQ(attributeOf(text, "b", "fill"), "#020202") << "children of an id target are not touched";
}

TEST(SvgHandler, MissingIdKeepsTheTextWhileAMissingAttributeReserialises)
{
    SvgHandler missingId = handlerFor(picture);
    missingId.setFillColour(Qt::green, "nowhere");
    // An id that is not found ends the write before the text is replaced, hence equal bytes.
    // Below, the element c is found, and the document is written out again even though it has no
    // fill to change.
    EXPECT_EQ(missingId.getSource(QColor(), QColor()), picture);

    SvgHandler missingAttribute = handlerFor(picture);
    missingAttribute.setFillColour(Qt::green, "c");
    const QByteArray text = missingAttribute.getSource(QColor(), QColor());
    EXPECT_NE(text, picture);
    EXPECT_EQ(attributeOf(text, "c", "fill"), "<absent>");
    EXPECT_EQ(attributeOf(text, "c", "stroke"), "#030303");
}

TEST(SvgHandler, LaterStepsWinAndSwitchedOffOverridesKeepTheLastWrittenValue)
{
    SvgHandler handler = handlerFor(picture);
    // The empty id gives every present stroke green; the override for c is applied after it and
    // turns that one blue.
    handler.setStrokeColour(Qt::green, "");
    handler.setStrokeColour(Qt::blue, "c");
    QByteArray text = handler.getSource(Qt::red, Qt::red);
    EXPECT_EQ(attributeOf(text, "a", "stroke"), "#00ff00") << "whole-document override beats the default";
    EXPECT_EQ(attributeOf(text, "c", "stroke"), "#0000ff") << "id override beats both";

    SvgHandler withDefaults = handlerFor(picture);
    withDefaults.setFillColour(Qt::red, "b");
    withDefaults.getSource(Qt::black, Qt::white);
    // An invalid colour switches the override off. The default fill is still written on each call,
    // so white replaces the red left in the text by the first one.
    withDefaults.setFillColour(QColor(), "b");
    EXPECT_EQ(attributeOf(withDefaults.getSource(Qt::black, Qt::white), "b", "fill"), "#ffffff");

    SvgHandler withoutDefaults = handlerFor(picture);
    withoutDefaults.setFillColour(Qt::red, "b");
    withoutDefaults.getSource(QColor(), QColor());
    // Here no default writes over b either. The red from the first call stays in the text, and the
    // file's #020202 does not come back.
    withoutDefaults.setFillColour(QColor(), "b");
    EXPECT_EQ(attributeOf(withoutDefaults.getSource(QColor(), QColor()), "b", "fill"), "#ff0000");
}

TEST(SvgHandler, TextThatIsNoXmlEmptiesOnAWholeDocumentWriteOnly)
{
    // The last tag is not closed, so parsing fails. An override for an id then behaves like one
    // for a missing id and keeps the text, while valid defaults are a write to the whole document
    // and leave it empty.
    const QByteArray broken = "<svg><rect fill='#000000'></svg";
    SvgHandler idOnly = handlerFor(broken);
    idOnly.setFillColour(Qt::red, "x");
    EXPECT_EQ(idOnly.getSource(QColor(), QColor()), broken);

    SvgHandler whole = handlerFor(broken);
    EXPECT_TRUE(whole.getSource(Qt::red, Qt::red).isEmpty());
}

TEST(SvgHandler, UnreadableFileThrowsSvgFileError)
{
    QFile missing("/nonexistent/picture.svg");
    // The message is checked as well as the type, which EXPECT_THROW cannot do. The file is opened
    // in the constructor, so no handler exists after a failure.
    try {
        SvgHandler handler(missing);
        FAIL() << "no error";
    } catch (const SvgFileError& error) {
        EXPECT_STREQ(error.what(), "Could not open SVG file.");
    }
    EXPECT_THROW(SvgHandler(QFile(":/corvane-icons/General/NoSuchIcon.svg")), SvgFileError);
}

TEST(SvgHandler, CopiesCarryTextOverridesDefaultsAndFlag)
{
    SvgHandler original = handlerFor(picture);
    original.setFillColour(Qt::green, "c");
    original.getSource(Qt::black, Qt::black);
    // Set after getSource, so the copy is made with rewritten text, stored overrides and a raised
    // flag all at once.
    original.setStrokeColour(Qt::blue, "a");

    SvgHandler copy(original);
    EXPECT_TRUE(copy.sourceChanged());
    const QByteArray fromCopy = copy.getSource(Qt::black, Qt::black);
    EXPECT_EQ(fromCopy, original.getSource(Qt::black, Qt::black));
    EXPECT_EQ(attributeOf(fromCopy, "a", "stroke"), "#0000ff");

    // Both flags are clear here, because getSource was called on each object above. The change to
    // the copy raises its flag alone, and the move then carries it along.
    copy.setStrokeColour(Qt::red, "a");
    EXPECT_FALSE(original.sourceChanged()) << "copies share nothing that changes";
    SvgHandler moved(std::move(copy));
    EXPECT_TRUE(moved.sourceChanged());
}

// Random sequences of overrides on pictures with nesting, mixed content and comments must give exactly what
// writing one attribute at a time gives.
TEST(SvgHandler, SingleParseEqualsOneParsePerAttributeWrite)
{
    const QByteArray pictures[] = {
        picture,
        R"(<?xml version="1.0"?><!-- logo --><svg><text id="t" fill="#111111">Hi <tspan id="s" fill="#222222">there</tspan> you</text><g id="g"><g id="h" stroke="#000"><path id="p" stroke="#123" fill="none" opacity="1"/></g></g></svg>)",
        R"(<svg xmlns:xlink="http://www.w3.org/1999/xlink"><defs><linearGradient id="l"><stop id="s0" stop-color="#fff" opacity="0"/></linearGradient></defs><use xlink:href="#p" id="u" fill="#333"/><![CDATA[ raw <text> ]]><rect id="r" fill="#444" stroke="#555" stroke-opacity="0.1" fill-opacity="0.2" opacity="0.3"/></svg>)",
    };
    // Each picture has only some of these ids and none has the last one, so hits, misses and
    // whole-document writes mix.
    const std::vector<std::string> ids = {"", "a", "b", "c", "t", "s", "g", "h", "p", "u", "r", "s0", "missing"};
    // The invalid colour switches an override off, and the last one has an alpha that the written
    // text must not show.
    const std::vector<QColor> colours = {QColor(), Qt::red, QColor("#00ff00"), QColor(1, 2, 3, 4)};
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced. Adding
    // or removing a draw shifts all cases after it.
    std::mt19937 random(7);
    for (const QByteArray& text : pictures) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            SvgHandler handler = handlerFor(text);
            SvgRecolourReference reference(text);
            for (int step = 0; step < 6; ++step) {
                const std::string& id = ids[random() % ids.size()];
                const QColor& colour = colours[random() % colours.size()];
                // Gives −0.25, 0.125, 0.5, 0.875 or 1.25, so both ends of the clamping are
                // reached.
                const float opacity = float(random() % 5) * 0.375f - 0.25f;
                auto& expected = reference.overrides[id];
                // The reference takes its fields by plain assignment, so the clamping that the
                // handler does in its setters is done here for it.
                const float clamped = std::clamp(opacity, 0.0f, 1.0f);
                switch (random() % 5) {
                case 0:
                    handler.setStrokeColour(colour, id);
                    expected.stroke = colour;
                    break;
                case 1:
                    handler.setFillColour(colour, id);
                    expected.fill = colour;
                    break;
                case 2:
                    handler.setOpacity(opacity, id);
                    expected.opacity = clamped;
                    break;
                case 3:
                    handler.setStrokeOpacity(opacity, id);
                    expected.strokeOpacity = clamped;
                    break;
                default:
                    handler.setFillOpacity(opacity, id);
                    expected.fillOpacity = clamped;
                    break;
                }
            }
            const QColor stroke = colours[random() % colours.size()];
            const QColor fill = colours[random() % colours.size()];
            // Compares whole texts, not attributes. Handler and reference are new in each round,
            // so rounds do not affect each other, and ASSERT ends the test at the first
            // difference.
            ASSERT_EQ(handler.getSource(stroke, fill), reference.recolour(stroke, fill));
        }
    }
}

} // namespace
