/*
 * Checks toasts on their own, stacked by the display manager, and as a main window shows them. A
 * toast is handed over as a unique_ptr while the test keeps a raw pointer to watch it. Sliding,
 * restacking, hiding and time-outs need a running event loop, so the tests wait for a condition
 * with a limit instead of reading the state at once. Expected positions follow from the window
 * size, the toast's size, the offset from the edge and a gap of 8 pixels. Further tests cover
 * button texts, style classes, alignment and the wrapping of long texts.
 */
#include "gui/Widgets/Notifications/Toast.h"

#include "gui/Helpers/Widgets/ToastDisplayManager.h"
#include "gui/Widgets/Buttons/SvgButton.h"
#include "gui/Widgets/MainWindow.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/ImageProbe.h"
#include "gui/testing/ToastProbe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneNerith::GUI;
using Helpers::Widgets::ToastDisplayManager;
using Testing::isColour;
using Testing::waitUntil;
using Widgets::MainWindow;
using Widgets::Notifications::Toast;

namespace {

// A shown window of a fixed size whose toasts are managed directly, so that each toast can be given its height.
class ToastWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The positions expected below are derived from this size. A toast 400 wide is centred at
        // x = 300, and one 40 high at the bottom edge lies at y = 700 - 40 - 8 = 652.
        window.resize(1000, 700);
        window.show();
    }

    // Shows a toast of known height and returns a pointer for watching it. A duration of 0 means
    // that it stays until it is dismissed.
    Toast* display(Toast::Location location, int durationMs = 0, const QString& text = "Note", int height = 40)
    {
        auto toast = std::make_unique<Toast>(&window, Toast::Info, location, text, Toast::NoButton, "", false);
        // Fixed before the toast is displayed, because its place and that of its successors depend
        // on the height.
        toast->setFixedHeight(height);
        // Taken before the move, after which the unique_ptr no longer gives access to the toast.
        Toast* shown = toast.get();
        EXPECT_TRUE(manager.displayToast(std::move(toast), durationMs));
        return shown;
    }

    static bool settled(const Toast* toast, const QPoint& position) { return toast->pos() == position; }

    QWidget window;
    // Declared after the window it refers to, so it is constructed later and destroyed earlier.
    ToastDisplayManager manager {window};
};

TEST_F(ToastWindow, SitsEightPixelsFromItsEdgesAfterSlidingInFromOutside)
{
    // At the right, x is 1000 - 400 - 8 = 592. The slide begins 20 pixels further out than the
    // final place: 8 - 20 = -12 at the top and 652 + 20 = 672 at the bottom. The x coordinate does
    // not change during the slide.
    const struct
    {
        Toast::Location location;
        QPoint place;
        int slideStartY;
    } cases[] = {
        {Toast::TopCentre, {300, 8}, -12},
        {Toast::TopRight, {592, 8}, -12},
        {Toast::TopLeft, {8, 8}, -12},
        {Toast::BottomCentre, {300, 652}, 672},
        {Toast::BottomRight, {592, 652}, 672},
        {Toast::BottomLeft, {8, 652}, 672},
    };
    // One manager per location, so that all six slide in at once.
    std::vector<std::unique_ptr<ToastDisplayManager>> managers;
    // Plain pointers for watching; the toasts themselves are handed to the managers.
    std::vector<Toast*> toasts;
    for (const auto& c : cases) {
        managers.push_back(std::make_unique<ToastDisplayManager>(window));
        auto toast = std::make_unique<Toast>(&window, Toast::Info, c.location, "Note", Toast::NoButton, "", false);
        toast->setFixedHeight(40);
        toasts.push_back(toast.get());
        ASSERT_TRUE(managers.back()->displayToast(std::move(toast), 0));
        EXPECT_EQ(toasts.back()->size(), QSize(400, 40));
        // Read before the event loop has run, so the animation has not moved the toast and this is
        // its starting position.
        EXPECT_EQ(toasts.back()->pos(), QPoint(c.place.x(), c.slideStartY)) << c.location;
    }
    EXPECT_TRUE(waitUntil([&] {
        for (std::size_t i = 0; i < toasts.size(); ++i) {
            if (!settled(toasts[i], cases[i].place)) {
                return false;
            }
        }
        return true;
    }));
}

TEST_F(ToastWindow, StacksEightPixelsApartAndClosesTheGapOfAVanishedToast)
{
    Toast* first = display(Toast::TopCentre);
    Toast* second = display(Toast::TopCentre);
    Toast* third = display(Toast::TopCentre);
    // A toast takes 40 pixels and the gap 8, so the places are 48 apart: 8, 56 and 104. The third
    // started last, so the two before it are expected to have arrived as well.
    ASSERT_TRUE(waitUntil([&] { return settled(third, {300, 104}); }));
    EXPECT_EQ(first->pos(), QPoint(300, 8));
    EXPECT_EQ(second->pos(), QPoint(300, 56));

    // The spy is attached before the dismissal, so the signal cannot be missed.
    QSignalSpy hidden(first, &Toast::hidden);
    first->dismiss();
    ASSERT_TRUE(waitUntil([&] { return hidden.count() == 1; }));
    EXPECT_TRUE(first->isHidden());
    // Both remaining toasts move up by one place of 48 pixels, the second to the edge and the
    // third behind it.
    EXPECT_TRUE(waitUntil([&] { return settled(second, {300, 8}) && settled(third, {300, 56}); }));

    // The vanished toast is dropped when the next one comes, which takes the place after the two left.
    EXPECT_EQ(manager.getToastCount(), 3);
    // One is dropped and one added, so the count stays at 3. The pointer to the first toast is not
    // used after this call.
    Toast* fourth = display(Toast::TopCentre);
    EXPECT_EQ(manager.getToastCount(), 3);
    EXPECT_TRUE(waitUntil([&] { return settled(fourth, {300, 104}); }));
}

// A toast whose text wraps is higher than the others: the toasts after it start below it, and move up by its height
// when it has gone.
TEST_F(ToastWindow, StacksToastsOfDifferentHeightsEightPixelsApart)
{
    Toast* low = display(Toast::TopCentre, 0, "Note", 40);
    Toast* high = display(Toast::TopCentre, 0, "Note", 100);
    Toast* last = display(Toast::TopCentre, 0, "Note", 40);
    // Each toast starts 8 pixels below the end of the one before: 8 + 40 + 8 = 56, then 56 + 100 +
    // 8 = 164. Stacking in steps of a fixed height would put the last one at 104, on top of the
    // high one.
    EXPECT_TRUE(waitUntil([&] {
        return settled(low, {300, 8}) && settled(high, {300, 56}) && settled(last, {300, 164});
    }));
    low->dismiss();
    // The toasts move up by the vanished height and its gap, 48 pixels: from 56 to 8 and from 164
    // to 116.
    EXPECT_TRUE(waitUntil([&] { return settled(high, {300, 8}) && settled(last, {300, 116}); }));
}

// Shown in a large window, which then becomes small: each toast lies inside it again, the one too wide for it
// narrowed with its text wrapped, and none covers another.
TEST_F(ToastWindow, ToastsShownStayInsideAWindowThatBecomesSmaller)
{
    const QString longText = QString("A rather long message that does not fit on one line ").repeated(3);
    std::vector<Toast*> toasts;
    for (const Toast::Location location : {Toast::TopCentre, Toast::TopRight, Toast::BottomLeft}) {
        auto toast
            = std::make_unique<Toast>(&window, Toast::Warning, location, longText, Toast::NoButton, "", true, 400, 900);
        toasts.push_back(toast.get());
        ASSERT_TRUE(manager.displayToast(std::move(toast), 0));
    }
    // The long text drives the toast to its maximum width of 900, so it is centred at (1000 - 900)
    // / 2 = 50.
    ASSERT_TRUE(waitUntil([&] { return settled(toasts[0], {50, 8}); }));

    window.resize(600, 500);
    // The width offered is the new window width less 8 pixels at each side: 600 - 16 = 584. It
    // lies between the toasts' limits of 400 and 900. Resizing the bare window does not inform the
    // manager, so the test calls it directly.
    manager.fitToasts(584);
    const auto fits = [&] {
        for (std::size_t i = 0; i < toasts.size(); ++i) {
            if (!window.rect().contains(toasts[i]->geometry())) {
                return false;
            }
            // Starting at i + 1 compares each pair once and never a toast with itself.
            for (std::size_t j = i + 1; j < toasts.size(); ++j) {
                if (toasts[i]->geometry().intersects(toasts[j]->geometry())) {
                    return false;
                }
            }
        }
        return true;
    };
    // The toasts glide to their new places and may overlap on the way, so the condition has to
    // come true at some point and not immediately.
    EXPECT_TRUE(waitUntil(fits));
    for (const Toast* toast : toasts) {
        EXPECT_EQ(toast->width(), 584);
        EXPECT_EQ(toast->x(), 8);
        // Brings the label's geometry up to date with the new width; a layout otherwise does this
        // later, from the event loop.
        toast->layout()->activate();
        const auto& label = *toast->findChild<QLabel*>();
        EXPECT_TRUE(toast->rect().contains(label.geometry()));
        EXPECT_GE(Testing::layOutText(label).count, 2);
        EXPECT_TRUE(Testing::hasRoomForWholeText(label));
    }
}

TEST_F(ToastWindow, ToastsVanishingTogetherLeaveTheRestStackedFromTheEdge)
{
    Toast* first = display(Toast::TopCentre);
    Toast* second = display(Toast::TopCentre);
    Toast* third = display(Toast::TopCentre);
    ASSERT_TRUE(waitUntil([&] { return settled(third, {300, 104}); }));
    // The second dismissal comes while the first is still under way, so the third toast has to
    // make up for two gaps, 2 × 48 pixels from 104 to 8.
    first->dismiss();
    second->dismiss();
    ASSERT_TRUE(waitUntil([&] { return first->isHidden() && second->isHidden(); }));
    EXPECT_TRUE(waitUntil([&] { return settled(third, {300, 8}); }));
}

TEST_F(ToastWindow, StacksBottomToastsUpwards)
{
    Toast* first = display(Toast::BottomRight);
    Toast* second = display(Toast::BottomRight);
    // At the bottom the order is reversed: the first toast keeps the edge at 652, and the next one
    // lies above it at 652 - 40 - 8 = 604.
    EXPECT_TRUE(waitUntil([&] { return settled(first, {592, 652}) && settled(second, {592, 604}); }));
}

TEST_F(ToastWindow, ANewOffsetRestacksTheToastsShown)
{
    Toast* first = display(Toast::TopLeft);
    Toast* second = display(Toast::TopLeft);
    // Set while the toasts are still sliding in, so they must be redirected to the new places. The
    // offset applies vertically: y becomes 20 and 20 + 40 + 8 = 68, while x stays 8.
    manager.setInitialOffset(20);
    EXPECT_EQ(manager.getInitialOffset(), 20);
    EXPECT_TRUE(waitUntil([&] { return settled(first, {8, 20}) && settled(second, {8, 68}); }));
}

TEST_F(ToastWindow, RefusesAToastThatBelongsElsewhereAndLeavesItWithTheCaller)
{
    // Declared before the toast, so the toast is destroyed first. In the opposite order the parent
    // would delete its child and the unique_ptr would delete it again.
    QWidget elsewhere;
    auto foreign = std::make_unique<Toast>(&elsewhere, Toast::Info, Toast::TopCentre, "x", Toast::NoButton, "", false);
    EXPECT_FALSE(manager.displayToast(std::move(foreign), 0));
    // std::move by itself moves nothing. The pointer is still set because the manager takes the
    // toast over only when it accepts it, so the caller keeps a refused one.
    EXPECT_NE(foreign, nullptr);
    std::unique_ptr<Toast> none;
    // An empty pointer is refused in the same way instead of being stored.
    EXPECT_FALSE(manager.displayToast(std::move(none), 0));
    EXPECT_EQ(manager.getToastCount(), 0);
}

TEST_F(ToastWindow, ATimedToastDismissesItselfOnceAfterItsTime)
{
    QElapsedTimer clock;
    // Started before the toast is displayed, so the measured time can be longer than the toast's
    // own but not shorter.
    clock.start();
    Toast* timed = display(Toast::TopCentre, 150);
    Toast* lasting = display(Toast::TopCentre, 0);
    // The event loop has not run since the toasts were displayed, so no dismissal can have
    // happened before the spies listen.
    QSignalSpy timedDismissed(timed, &Toast::dismissed);
    QSignalSpy lastingDismissed(lasting, &Toast::dismissed);
    ASSERT_TRUE(waitUntil([&] { return timed->isHidden(); }));
    // Allows 10 milliseconds less than the 150 asked for, since a timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 140);
    EXPECT_EQ(timedDismissed.count(), 1);
    // By now the timed toast's time has long passed: the lasting one is still there.
    EXPECT_EQ(lastingDismissed.count(), 0);
    EXPECT_FALSE(lasting->isHidden());
}

TEST_F(ToastWindow, ClosingByHandStopsTheTimeOut)
{
    auto toast = std::make_unique<Toast>(&window, Toast::Info, Toast::TopCentre, "Close me", Toast::OkButton, "", true);
    Toast* withButtons = toast.get();
    ASSERT_TRUE(manager.displayToast(std::move(toast), 150));
    auto toastTwo
        = std::make_unique<Toast>(&window, Toast::Info, Toast::TopCentre, "Confirm me", Toast::OkButton, "", true);
    Toast* confirmed = toastTwo.get();
    ASSERT_TRUE(manager.displayToast(std::move(toastTwo), 150));

    QSignalSpy closedDismissed(withButtons, &Toast::dismissed);
    QSignalSpy confirmedDismissed(confirmed, &Toast::dismissed);
    QSignalSpy confirmedAffirmative(confirmed, &Toast::affirmative);
    // The first toast is closed by its close icon, the second by its "Ok" button. Both clicks come
    // well before the time-out of 150 milliseconds has been waited for.
    QTest::mouseClick(withButtons->findChild<Widgets::Buttons::SvgButton*>(), Qt::LeftButton);
    QTest::mouseClick(confirmed->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(closedDismissed.count(), 1);
    EXPECT_EQ(confirmedAffirmative.count(), 1);

    // A toast left alone with the same time-out marks when the closed ones' timers would have fired.
    Toast* sentinel = display(Toast::TopCentre, 300);
    ASSERT_TRUE(waitUntil([&] { return sentinel->isHidden(); }));
    EXPECT_TRUE(withButtons->isHidden());
    EXPECT_TRUE(confirmed->isHidden());
    // A timer still running would have raised this count to 2 or the next one to 1. Confirming is
    // reported as affirmative and not as a dismissal, so the confirmed toast's count stays at 0.
    EXPECT_EQ(closedDismissed.count(), 1);
    EXPECT_EQ(confirmedDismissed.count(), 0);
    EXPECT_EQ(confirmedAffirmative.count(), 1);
}

TEST_F(ToastWindow, DismissingAllHidesEveryToast)
{
    // With no toast held, the call has to do nothing and return.
    manager.dismissAllToasts();
    Toast* first = display(Toast::TopCentre);
    Toast* second = display(Toast::BottomCentre);
    QSignalSpy firstDismissed(first, &Toast::dismissed);
    QSignalSpy secondDismissed(second, &Toast::dismissed);
    manager.dismissAllToasts();
    // The signals arrive during the call itself, whereas the toasts are hidden later, once the
    // event loop has run.
    EXPECT_EQ(firstDismissed.count(), 1);
    EXPECT_EQ(secondDismissed.count(), 1);
    EXPECT_TRUE(waitUntil([&] { return first->isHidden() && second->isHidden(); }));
}

TEST(Toast, TypeSetsTheStyleClassAndTheCloseIconColour)
{
    // Warnings alone have a dark icon. The class names begin with a blank, which is part of the
    // property's value, so the comparison includes it. The type 7 lies outside the enumeration and
    // gives an empty class and the white icon.
    const struct
    {
        int type;
        QString styleClass;
        QColor icon;
    } cases[] = {
        {0, " default", Qt::white},
        {1, " info", Qt::white},
        {2, " success", Qt::white},
        {3, " warning", QColor("#333333")},
        {4, " error", Qt::white},
        {7, "", Qt::white},
    };
    for (const auto& c : cases) {
        QWidget parent;
        // Created after its parent and so destroyed before it, which keeps the parent from
        // deleting an object on the stack.
        Toast toast(&parent, static_cast<Toast::Type>(c.type), Toast::TopCentre, "Text", Toast::NoButton, "", true);
        EXPECT_EQ(toast.property("class").toString(), c.styleClass) << c.type;
        auto* close = toast.findChild<Widgets::Buttons::SvgButton*>();
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->size(), QSize(27, 27));
        const QImage picture = close->grab().toImage();
        const QRect strokes
            = Testing::boundsOf(picture, [&](const QColor& colour) { return isColour(colour, c.icon); });
        // More than 10 of the 27 pixels, so that a stray pixel of the right colour does not pass
        // for the icon.
        EXPECT_GT(strokes.width(), 10) << c.type;
        // The opposite colour must not occur at all, which shows that the icon was recoloured
        // completely.
        const QColor other = c.icon == Qt::white ? QColor("#333333") : QColor(Qt::white);
        EXPECT_TRUE(Testing::boundsOf(picture, [&](const QColor& colour) { return isColour(colour, other); }).isNull())
            << c.type;
    }
}

TEST(Toast, AffirmativeButtonShowsItsKindsText)
{
    // "Retry" is passed to each toast, but it shows just for the custom kind; the others keep
    // their fixed texts.
    const struct
    {
        Toast::AffirmativeButton button;
        QString text;
    } cases[] = {
        {Toast::OkButton, "Ok"},
        {Toast::YesButton, "Yes"},
        {Toast::UpdateButton, "Update"},
        {Toast::CustomButton, "Retry"},
    };
    for (const auto& c : cases) {
        QWidget parent;
        Toast toast(&parent, Toast::Info, Toast::TopCentre, "Text", c.button, "Retry", false);
        auto* button = toast.findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.text);
    }
    QWidget parent;
    Toast plain(&parent, Toast::Info, Toast::TopCentre, "Text", Toast::NoButton, "Retry", false);
    // Without an affirmative kind no button is created, even though a custom text was given.
    EXPECT_EQ(plain.findChild<QPushButton*>(), nullptr);
}

TEST(Toast, TextIsCentredOnlyWithoutButtons)
{
    const struct
    {
        Toast::AffirmativeButton button;
        bool close;
        bool centred;
    } cases[] = {
        {Toast::NoButton, false, true},
        {Toast::OkButton, false, false},
        {Toast::NoButton, true, false},
    };
    for (const auto& c : cases) {
        QWidget parent;
        Toast toast(&parent, Toast::Info, Toast::TopCentre, "Text", c.button, "", c.close);
        const Qt::Alignment alignment = toast.findChild<QLabel*>()->alignment();
        // Compares both sides as truth values, so a toast with a button fails the test if its text
        // is centred after all.
        EXPECT_EQ(alignment == Qt::AlignCenter, c.centred);
    }
}

TEST(Toast, TextIsShownAsWrittenNotAsMarkup)
{
    // Texts from files (bookmark titles) may look like markup: as rich text "<b>x</b>" would show one bold "x",
    // and an image tag would load a file.
    const auto showsLiterally = [](const Toast& toast, const QString& text) {
        // Plain text needs at least the width of all its characters. Were "<b>x</b>" read as
        // markup, the label would ask for the width of a single "x" and fall short.
        const auto* label = toast.findChild<QLabel*>();
        return toast.getText() == text && label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(text);
    };
    const QString texts[] = {"<b>x</b>", "<img src=\"/etc/passwd\">", "a &amp; b", "<a href=\"http://x\">link</a>"};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QWidget parent;
        Toast toast(&parent, Toast::Error, Toast::TopCentre, text, Toast::OkButton, "", true);
        EXPECT_TRUE(showsLiterally(toast, text));
        // Wide enough for one line, so that the size hint is the whole text's.
        toast.resize(1500, toast.height());
        // A text set later takes a different path from one given to the constructor and must be
        // treated as literally.
        toast.setText(text + " again");
        EXPECT_TRUE(showsLiterally(toast, text + " again"));
    }
}

TEST(Toast, LongTextWrapsWhenTheToastIsTooNarrow)
{
    QWidget parent;
    parent.resize(1000, 700);
    const QString longText = QString("A rather long message that does not fit on one line ").repeated(4);
    // The last two arguments are the smallest and the largest width, so this toast cannot grow
    // beyond 300 pixels to make room for the text.
    Toast toast(&parent, Toast::Warning, Toast::TopCentre, "Short", Toast::NoButton, "", false, 200, 300);
    toast.resize(300, toast.height());
    auto* label = toast.findChild<QLabel*>();
    EXPECT_FALSE(label->wordWrap());
    EXPECT_EQ(toast.layout()->contentsMargins(), QMargins(9, 9, 9, 9));

    // The height with a single line is the measure for both comparisons below: growing for the
    // long text and returning to it afterwards.
    const int oneLine = toast.height();

    toast.setText(longText);
    EXPECT_EQ(label->text(), longText);
    EXPECT_TRUE(label->wordWrap());
    // Wrapped text gives up the margins of 9 above and below and keeps those at the sides.
    EXPECT_EQ(toast.layout()->contentsMargins(), QMargins(9, 0, 9, 0));
    // Every wrapped line shows.
    EXPECT_EQ(toast.width(), 300);
    // Applies the pending layout, so the label's height read next is the one that belongs to the
    // new text.
    toast.layout()->activate();
    // heightForWidth is the height the label needs for all its lines at its present width; a lower
    // label would cut off the last ones.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GT(toast.height(), 2 * oneLine);

    // Going back to a short text must undo the wrapping, the margins and the height, so that
    // nothing of the long text remains.
    toast.setText("Short again");
    EXPECT_FALSE(label->wordWrap());
    EXPECT_EQ(toast.layout()->contentsMargins(), QMargins(9, 9, 9, 9));
    EXPECT_EQ(toast.height(), oneLine);
}

// Texts name files and folders, whose paths have no blanks and may hold names wider than a toast: every line stays
// inside the toast, broken inside a word where it must be. The text itself is kept as it is.
TEST(Toast, WrapsLongTextsWithinItsWidthEvenInsideAWord)
{
    // Breaking at blanks suffices for the first case. The others contain stretches wider than 300
    // pixels without a blank, down to 200 equal letters that offer no natural place for a break.
    const struct
    {
        const char* name;
        QString text;
    } cases[] = {
        {"words", QString("A rather long message that does not fit on one line ").repeated(4)},
        {"a path of short names",
            "The log file \"" + QString("/media/operator/survey/north").repeated(8) + "\" is gone."},
        {"a name wider than the toast", "Saved to /media/" + QString("north_harbour_survey_").repeated(10) + "/x.ini"},
        {"a path without separators", QString("x").repeated(200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(1000, 700);
        Toast toast(&parent, Toast::Warning, Toast::TopCentre, c.text, Toast::NoButton, "", true, 200, 300);
        // The breaks are a matter of display: the text handed back must not contain anything
        // inserted for wrapping.
        EXPECT_EQ(toast.getText(), c.text);
        EXPECT_EQ(toast.width(), 300);
        toast.layout()->activate();
        const auto& label = *toast.findChild<QLabel*>();
        EXPECT_TRUE(label.wordWrap());
        EXPECT_GE(Testing::layOutText(label).count, 2);
        // Two lines or more would also be found if some were cut off, so the room for the whole
        // text is checked separately.
        EXPECT_TRUE(Testing::hasRoomForWholeText(label));
        EXPECT_TRUE(toast.rect().contains(label.geometry()));
    }
}

TEST(Toast, MarginsPlaceTheToastAgainstItsOwnEdges)
{
    QWidget parent;
    parent.resize(1000, 700);
    Toast right(&parent, Toast::Info, Toast::BottomRight, "Text", Toast::NoButton, "", false);
    right.setFixedSize(400, 40);
    right.setXMargin(20);
    right.setYMargin(30, false);
    // Counted from the right and bottom edges: 1000 - 400 - 20 = 580 and 700 - 40 - 30 = 630. The
    // position is read without running the event loop, so with false the new margin has to take
    // effect at once.
    EXPECT_EQ(right.pos(), QPoint(580, 630));

    Toast centred(&parent, Toast::Info, Toast::TopCentre, "Text", Toast::NoButton, "", false);
    const int x = centred.x();
    // A centred toast has no side edge to keep away from, so the horizontal margin leaves its x
    // unchanged while the vertical one still counts.
    centred.setXMargin(50);
    centred.setYMargin(30, false);
    EXPECT_EQ(centred.pos(), QPoint(x, 30));
}

TEST(MainWindow, ShowsToastsAtTheChosenLocationAndRestacksOnANewOffset)
{
    MainWindow window;
    window.resize(1000, 700);
    window.show();
    EXPECT_EQ(window.getToastLocation(), Toast::TopCentre);
    Toast* top = window.newToast(Toast::Success, QString("Saved"), 0, Toast::NoButton, QString(), true);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->parentWidget(), &window);
    // These are the limits when the caller gives none: at least 400 wide, and QWIDGETSIZE_MAX,
    // Qt's value for no upper limit.
    EXPECT_EQ(top->minimumWidth(), 400);
    EXPECT_EQ(top->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(top->x(), (1000 - top->width()) / 2);
    ASSERT_TRUE(waitUntil([&] { return top->y() == 8; }));

    // The location holds for toasts created from now on, while the offset of 20 also moves the
    // toast already shown, which stays at the top.
    window.setToastLocation(Toast::BottomCentre, 20);
    // Stacked as the second toast held, though at the other edge.
    Toast* bottom = window.newToast(Toast::Error, "Failed", 0, Toast::NoButton, "", true);
    EXPECT_EQ(bottom->getLocation(), Toast::BottomCentre);
    // The bracket is the space of the first place: the offset 20, one toast and the gap of 8. With
    // a height of 40 that gives 700 - 40 - 68 = 592. The bottom toast's height stands in for that
    // of the top one, so the formula needs both to be equally high, as they are with one line of
    // text and a close icon.
    EXPECT_TRUE(waitUntil(
        [&] { return top->y() == 20 && bottom->y() == 700 - bottom->height() - (bottom->height() + 20 + 8); }));

    window.dismissAllToasts();
    EXPECT_TRUE(waitUntil([&] { return top->isHidden() && bottom->isHidden(); }));
}

TEST(MainWindow, TakesTextsInUtf8AndWidthLimits)
{
    MainWindow window;
    window.resize(1000, 700);
    // Contains characters of several bytes, which would come out as separate wrong letters if the
    // text were not read as UTF-8. A hexadecimal escape swallows all hexadecimal digits after it,
    // so what follows one here is a blank or a letter outside a to f.
    const std::string text = "Tiefe \xc3\xbc\xe2\x80\x93 5 m";
    Toast* fromString = window.newToast(Toast::Info, text, 0, Toast::CustomButton, std::string("\xc3\x96k"), false);
    EXPECT_EQ(fromString->findChild<QLabel*>()->text(), QString::fromUtf8(text.c_str()));
    EXPECT_EQ(fromString->findChild<QPushButton*>()->text(), QString::fromUtf8("\xc3\x96k"));
    // The same bytes through a character pointer must give the same text as through a std::string.
    Toast* fromChars = window.newToast(Toast::Info, text.c_str(), 0, Toast::NoButton, "", false);
    EXPECT_EQ(fromChars->findChild<QLabel*>()->text(), QString::fromUtf8(text.c_str()));
    // Explicit limits replace the default minimum of 400, so a toast can also be narrower than
    // usual.
    Toast* narrow = window.newToast(Toast::Info, QString("x"), 0, Toast::NoButton, QString(), false, 150, 250);
    EXPECT_EQ(narrow->minimumWidth(), 150);
    EXPECT_EQ(narrow->maximumWidth(), 250);
}

} // namespace
