/*
 * Checks an input made of four number boxes that together hold one value of four octets. Values go
 * in through setValue or through simulated keys, and come back through getValue and the
 * valueChanged signal, whose recorded calls are compared with the expected octets. Small helpers
 * convert between the value type and plain int arrays and find the boxes by object name.
 */
#include "gui/Widgets/Inputs/DottedQuadInput.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <vector>

using CorvaneNerith::DottedQuadValue;
using CorvaneNerith::GUI::Widgets::Inputs::DottedQuadInput;

namespace {

using Octets = std::array<int, 4>;

// Octets must lie in 0 to 255, because the cast wraps larger numbers: 300 would become 44.
DottedQuadValue quad(Octets octets)
{
    DottedQuadValue value;
    for (size_t i = 0; i < 4; ++i) {
        value.octets[i] = static_cast<std::uint8_t>(octets[i]);
    }
    return value;
}

// Plain ints compare directly with the expected arrays and print as numbers when a check fails.
Octets octetsOf(const DottedQuadValue& value)
{
    return {value.octets[0], value.octets[1], value.octets[2], value.octets[3]};
}

// Keeps the order of emission, so tests can check the steps in between as well as the final value.
std::vector<Octets> announced(const QSignalSpy& spy)
{
    std::vector<Octets> values;
    for (const QList<QVariant>& call : spy) {
        values.push_back(octetsOf(call.at(0).value<DottedQuadValue>()));
    }
    return values;
}

// Returns null when there is no spin box of that name; the first test checks the names that the
// others rely on.
QSpinBox* box(DottedQuadInput& input, const char* name)
{
    return input.findChild<QSpinBox*>(name);
}

// Replaces a box's text by typing, as a user does after selecting it.
void type(QSpinBox* spinBox, const char* text)
{
    // With the text selected the first key replaces it; otherwise the digits would be added to the
    // old number.
    spinBox->selectAll();
    QTest::keyClicks(spinBox, text);
}

TEST(DottedQuadInput, TheFormHoldsFourBoxesForTheOctetsBetweenDots)
{
    DottedQuadInput input;
    EXPECT_EQ(input.objectName(), QString("DottedQuadInput"));
    const char* const names[] = {"firstOctet", "secondOctet", "thirdOctet", "fourthOctet"};
    // Starts below 0 so that a first box at x 0 passes.
    int previousX = -1;
    input.resize(228, 23);
    input.show();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QSpinBox* spinBox = box(input, name);
        ASSERT_NE(spinBox, nullptr);
        EXPECT_EQ(spinBox->minimum(), 0);
        EXPECT_EQ(spinBox->maximum(), 255);
        // As wide as the style needs for the widest octet, 255.
        EXPECT_EQ(spinBox->width(), spinBox->sizeHint().width());
        EXPECT_GT(spinBox->x(), previousX) << "boxes run left to right";
        previousX = spinBox->x();
    }
    for (const char* dot : {"dot1", "dot2", "dot3"}) {
        ASSERT_NE(input.findChild<QLabel*>(dot), nullptr);
        EXPECT_EQ(input.findChild<QLabel*>(dot)->text(), QString("."));
    }
}

TEST(DottedQuadInput, SetValueAnnouncesEachChangedBoxInOrder)
{
    DottedQuadInput input;
    QSignalSpy changes(&input, &DottedQuadInput::valueChanged);
    // Delivers anything the constructor may have queued, so the zero count covers late signals
    // too.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(octetsOf(input.getValue()), (Octets {0, 0, 0, 0}));

    input.setValue(quad({192, 168, 1, 10}));
    EXPECT_EQ(announced(changes),
        (std::vector<Octets> {{192, 0, 0, 0}, {192, 168, 0, 0}, {192, 168, 1, 0}, {192, 168, 1, 10}}));
    EXPECT_EQ(octetsOf(input.getValue()), (Octets {192, 168, 1, 10}));

    changes.clear();
    // Setting an equal value changes no box and so stays silent.
    input.setValue(quad({192, 168, 1, 10}));
    EXPECT_EQ(changes.count(), 0);

    input.setValue(quad({192, 168, 5, 10}));
    EXPECT_EQ(announced(changes), (std::vector<Octets> {{192, 168, 5, 10}}));

    input.setValue(quad({255, 255, 255, 0}));
    EXPECT_EQ(box(input, "firstOctet")->value(), 255);
    EXPECT_EQ(octetsOf(input.getValue()), (Octets {255, 255, 255, 0}));
}

TEST(DottedQuadInput, TypingOctetByOctetBuildsTheAddress)
{
    DottedQuadInput input;
    input.show();
    QSignalSpy changes(&input, &DottedQuadInput::valueChanged);
    // The expected values build up from row to row. The last row returns to an earlier box to show
    // that the other three octets keep their values.
    const struct
    {
        const char* box;
        const char* text;
        Octets after;
    } steps[] = {
        {"firstOctet", "10", {10, 0, 0, 0}},
        {"secondOctet", "20", {10, 20, 0, 0}},
        {"thirdOctet", "1", {10, 20, 1, 0}},
        {"fourthOctet", "254", {10, 20, 1, 254}},
        {"secondOctet", "7", {10, 7, 1, 254}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.box);
        type(box(input, step.box), step.text);
        // Guards the last() below, which must not be called on an empty list. Only the latest
        // signal is compared, as typing several digits may announce numbers in between.
        ASSERT_GT(changes.count(), 0);
        EXPECT_EQ(octetsOf(changes.last().at(0).value<DottedQuadValue>()), step.after);
        EXPECT_EQ(octetsOf(input.getValue()), step.after);
    }

    // A number above 255 never gets in; the octet always equals its box.
    type(box(input, "thirdOctet"), "300");
    // What remains of the text is left open: refusing the final 0 would leave 30, for example.
    EXPECT_LE(box(input, "thirdOctet")->value(), 255);
    EXPECT_EQ(input.getValue().octets[2], box(input, "thirdOctet")->value());
}

TEST(DottedQuadInput, ReadOnlyBoxesIgnoreTypingButNotSetValue)
{
    DottedQuadInput input;
    input.show();
    // Set before the spy exists, so these changes are not counted.
    input.setValue(quad({10, 0, 0, 1}));
    input.setReadOnly(true);
    QSignalSpy changes(&input, &DottedQuadInput::valueChanged);
    type(box(input, "firstOctet"), "99");
    // The arrow key changes a box by stepping, not by text, so it is tried separately.
    QTest::keyClick(box(input, "fourthOctet"), Qt::Key_Up);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(octetsOf(input.getValue()), (Octets {10, 0, 0, 1}));

    input.setValue(quad({10, 0, 0, 2}));
    EXPECT_EQ(announced(changes), (std::vector<Octets> {{10, 0, 0, 2}}));

    input.setReadOnly(false);
    // The same key now raises 2 to 3, which shows that it was read-only mode that stopped it
    // before.
    QTest::keyClick(box(input, "fourthOctet"), Qt::Key_Up);
    EXPECT_EQ(octetsOf(input.getValue()), (Octets {10, 0, 0, 3}));
}

} // namespace
