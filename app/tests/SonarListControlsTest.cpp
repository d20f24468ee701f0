// The sonar list: what it shows of each sonar that discovery reports, and what can be picked.
#include "app/Toolbars/MainToolbar/SonarListControls.h"

#include "app/Toolbars/MainToolbar/SonarListEntry.h"
#include "app/testing/AppTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/testing/EventLoopWait.h"

#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::Talvex::TalvexSonar;

namespace {

// Address and firmware are the same for every sonar made here, so rows differ only by serial
// number, model and availability. The default mask gives the "/24" expected in the text.
TalvexSonar::DeviceInfo sonar(
    std::uint32_t serialNumber, const char* model, bool available, const char* mask = "255.255.255.0")
{
    TalvexSonar::DeviceInfo info;
    info.ip = "192.168.1.45";
    info.subnetMask = mask;
    info.serialNumber = serialNumber;
    info.firmwareVersion = "2.1.7";
    info.available = available;
    info.spec.name = model;
    return info;
}

TEST(SonarListEntryTest, ThePrefixLengthCountsTheMasksOneBits)
{
    const struct
    {
        const char* mask;
        std::optional<int> prefix;
    } cases[] = {
        {"255.255.255.0", 24},
        {"255.255.0.0", 16},
        {"0.0.0.0", 0},
        {"255.255.255.255", 32},
        {"255.0.255.0", 16}, // a mask with gaps counts its one bits
        {"255.255.255.128", 25},
        // Discovery hands on whatever the broadcast held.
        {"no subnet", std::nullopt},
        {"", std::nullopt},
        {"255.255.x.0", std::nullopt},
        {"99999999999999999999999.0.0.0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SonarListEntry::getPrefixLength(c.mask), c.prefix) << c.mask;
    }
}

// Only a capital X, H or Q in second place selects a special picture. Any other character, or a
// name too short to have a second one, falls back to the plain picture, so a new model still gets
// an icon.
TEST(SonarListEntryTest, TheDevicePictureFollowsTheModelNamesSecondCharacter)
{
    const QString devices = ":/corvane-talvex-visualisation/icons/devices/";
    const struct
    {
        const char* model;
        const char* picture;
    } cases[] = {
        {"RX38w", "Talvex_Marnel.png"},
        {"RH52w", "Talvex_Ferrox.png"},
        {"RQ38w", "Talvex_Quillon.png"},
        {"R14e", "Talvex.png"},
        {"P26w", "Talvex.png"},
        {"RV38k", "Talvex.png"},
        {"Unknown", "Talvex.png"},
        {"rx38w", "Talvex.png"},
        {"R", "Talvex.png"},
        {"", "Talvex.png"},
    };
    for (const auto& c : cases) {
        const QString path = SonarListEntry::getDeviceIconPath(c.model);
        EXPECT_EQ(path, devices + c.picture) << c.model;
        // The pictures are the fan display library's resources.
        EXPECT_TRUE(QFile::exists(path)) << c.model;
    }
}

// 4294967295 is the largest 32-bit serial number and would show as -1 if it were treated as
// signed. A mask that cannot be read shows as "?" and leaves the rest of the text intact.
TEST(SonarListEntryTest, TheTextNamesModelAddressSerialNumberAndFirmware)
{
    EXPECT_EQ(SonarListEntry::getText(sonar(30010, "RX38w", true)),
        "Talvex RX38w\nIP: 192.168.1.45/24\nSerial Number: 30010\nFirmware Version: 2.1.7");
    EXPECT_EQ(SonarListEntry::getText(sonar(4294967295u, "Unknown", false, "garbage")),
        "Talvex Unknown\nIP: 192.168.1.45/?\nSerial Number: 4294967295\nFirmware Version: 2.1.7");
}

// A page with the button and the list on it, built anew for each test. Both are children of the
// page, which deletes them, so the raw pointers below own nothing.
struct SonarList
{
    SonarList()
    {
        // A spy keeps a signal's arguments by the names the signal gives their types.
        qRegisterMetaType<std::uint32_t>("uint32_t");
        home.resize(800, 600);
        button = new PopOutWidgetButton(&home);
        button->setGeometry(10, 10, 40, 40);
        // The list is tied to its button on construction and only then placed on the page, since
        // the page and not the button is to be its parent.
        list = new SonarListControls(button);
        list->setParent(&home);
        home.show();
    }

    QListWidget& widget() const { return *list->findChild<QListWidget*>("sonarListWidget"); }

    QStringList texts() const
    {
        QStringList texts;
        for (int row = 0; row < widget().count(); ++row) {
            texts << widget().item(row)->text();
        }
        return texts;
    }

    // Item rectangles are in the coordinates of the viewport, so the click goes to the viewport
    // and not to the list widget around it. The row must exist and be visible.
    void click(int row) const
    {
        QListWidget& view = widget();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(view.item(row)).center());
    }

    QWidget home;
    PopOutWidgetButton* button = nullptr;
    SonarListControls* list = nullptr;
};

TEST(SonarListControlsTest, TheFormAndTheDeviceRecordsTypeNameAreSetUp)
{
    SonarList fixture;
    EXPECT_EQ(fixture.list->objectName(), "SonarListControls");
    EXPECT_EQ(fixture.list->getPopOutControl(), fixture.button);
    EXPECT_EQ(fixture.list->getPopOutDirection(), SonarListControls::Right);
    EXPECT_EQ(fixture.list->minimumWidth(), 256);
    QListWidget& widget = fixture.widget();
    EXPECT_EQ(widget.iconSize(), QSize(72, 72));
    EXPECT_EQ(widget.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(widget.property("class").toString(), "inverted");
    EXPECT_FALSE(widget.viewport()->autoFillBackground());
    // The type is looked up by this exact spelling, as Qt does for the arguments of queued
    // signals, so a registration under another spelling would not be found.
    EXPECT_NE(QMetaType::type("Talvex::TalvexSonar::DeviceInfo"), QMetaType::UnknownType);
}

// The placeholder is an ordinary row, so it must be neither enabled nor selectable, and it has to
// go as soon as a sonar arrives and come back when the list empties.
TEST(SonarListControlsTest, ThePlaceholderStandsInForAnEmptyListOnly)
{
    SonarList fixture;
    const auto placeholderOnly = [&] {
        EXPECT_EQ(fixture.texts(), QStringList {"No sonars detected"});
        // Masks out the two flags that matter here, because a list item has others set by default.
        EXPECT_EQ(fixture.widget().item(0)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable), Qt::NoItemFlags);
    };
    placeholderOnly();

    fixture.list->onNewListAvailable({{30010, sonar(30010, "RX38w", true)}});
    EXPECT_EQ(fixture.texts(), QStringList {SonarListEntry::getText(sonar(30010, "RX38w", true))});
    EXPECT_TRUE(fixture.widget().item(0)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_EQ(fixture.widget().item(0)->data(Qt::UserRole).toUInt(), 30010u);

    fixture.list->onNewListAvailable({});
    placeholderOnly();
}

TEST(SonarListControlsTest, OnlyAvailableSonarsCanBePicked)
{
    SonarList fixture;
    QSignalSpy selected(fixture.list, &SonarListControls::sonarSelected);
    fixture.list->onNewListAvailable({{30010, sonar(30010, "RX38w", true)}, {30011, sonar(30011, "Unknown", false)}});
    // Checking the button opens the list, which is not shown at once. The wait is needed because a
    // click only reaches rows that are visible.
    fixture.button->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return fixture.list->getState() == SonarListControls::Shown; }));
    ASSERT_EQ(fixture.widget().count(), 2);

    for (int row = 0; row < 2; ++row) {
        const QListWidgetItem* item = fixture.widget().item(row);
        // Finds out which sonar the row holds from the stored serial number, so the test does not
        // depend on the order of the rows.
        const bool available = item->data(Qt::UserRole).toUInt() == 30010u;
        EXPECT_EQ(item->flags().testFlag(Qt::ItemIsEnabled), available);
        EXPECT_EQ(item->flags().testFlag(Qt::ItemIsSelectable), available);
        fixture.click(row);
        // Calls the handler directly, past the widget's own refusal to click a disabled row, so
        // the handler must check the row for itself.
        fixture.list->sonarClicked(fixture.widget().item(row));
    }
    // Once by the click and once by the direct call, for the available sonar only.
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(0).at(0).value<uint32_t>(), 30010u);
    EXPECT_EQ(selected.at(1).at(0).value<uint32_t>(), 30010u);

    fixture.list->onNewListAvailable({});
    fixture.click(0);
    // Now row 0 is the placeholder, which stands for no sonar. Neither it nor a null item may emit
    // the signal, so the count stays at two.
    fixture.list->sonarClicked(fixture.widget().item(0));
    fixture.list->sonarClicked(nullptr);
    EXPECT_EQ(selected.count(), 2);
}

// A report updates the rows in place: a sonar keeps its row (a mark put on it stays), what the row shows follows the
// report, a new sonar comes last, and the sonars of one model share one decoded picture.
TEST(SonarListControlsTest, ReportsUpdateTheRowsInPlace)
{
    SonarList fixture;
    // A role set only by this test. The mark survives as long as the item object is kept, so it
    // tells an updated row from one that was removed and made again.
    constexpr int mark = Qt::UserRole + 50;
    // Searches by serial number and returns null when no row holds it, which is how a vanished
    // sonar is recognised.
    const auto rowOf = [&](std::uint32_t serialNumber) -> QListWidgetItem* {
        for (int row = 0; row < fixture.widget().count(); ++row) {
            if (fixture.widget().item(row)->data(Qt::UserRole).toUInt() == serialNumber) {
                return fixture.widget().item(row);
            }
        }
        return nullptr;
    };
    fixture.list->onNewListAvailable(
        {{1, sonar(1, "RX38w", true)}, {2, sonar(2, "RX38w", true)}, {3, sonar(3, "R14e", true)}});
    ASSERT_EQ(fixture.widget().count(), 3);
    // Equal cache keys mean that two icons share the same image data, so the picture was decoded
    // once for both rows.
    EXPECT_EQ(rowOf(1)->icon().cacheKey(), rowOf(2)->icon().cacheKey());
    EXPECT_NE(rowOf(1)->icon().cacheKey(), rowOf(3)->icon().cacheKey());
    rowOf(1)->setData(mark, true);
    rowOf(3)->setData(mark, true);
    // Remembers the order found instead of assuming one, since only its staying the same matters.
    const bool oneBeforeThree = fixture.widget().row(rowOf(1)) < fixture.widget().row(rowOf(3));

    // One report with every kind of change: sonar 1 becomes unavailable, 2 disappears, 3 gets new
    // firmware and 4 is new. The number of rows stays at three, so the count alone would not show
    // that anything happened.
    VisibleSonarMap next {{1, sonar(1, "RX38w", false)}, {3, sonar(3, "R14e", true)}, {4, sonar(4, "RX38w", true)}};
    next.at(3).firmwareVersion = "3.0.1";
    fixture.list->onNewListAvailable(next);
    ASSERT_EQ(fixture.widget().count(), 3);
    EXPECT_EQ(rowOf(2), nullptr);
    for (std::uint32_t serialNumber : {1u, 3u}) {
        EXPECT_TRUE(rowOf(serialNumber)->data(mark).toBool()) << serialNumber;
        EXPECT_EQ(rowOf(serialNumber)->text(), SonarListEntry::getText(next.at(serialNumber))) << serialNumber;
    }
    EXPECT_EQ(rowOf(1)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable), Qt::NoItemFlags);
    EXPECT_EQ(fixture.widget().row(rowOf(1)) < fixture.widget().row(rowOf(3)), oneBeforeThree);
    // Row 2 is the last of three. The new sonar goes behind the kept ones even though a row was
    // freed before it.
    EXPECT_EQ(fixture.widget().row(rowOf(4)), 2);
    // The shared picture also holds for a sonar that arrives in a later report, and for a row that
    // has since become unavailable.
    EXPECT_EQ(rowOf(4)->icon().cacheKey(), rowOf(1)->icon().cacheKey());

    // The way back: a sonar that is available again regains both flags on the same row, as the
    // mark shows.
    fixture.list->onNewListAvailable({{1, sonar(1, "RX38w", true)}});
    ASSERT_EQ(fixture.widget().count(), 1);
    EXPECT_TRUE(rowOf(1)->data(mark).toBool());
    EXPECT_TRUE(rowOf(1)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(rowOf(1)->flags().testFlag(Qt::ItemIsSelectable));
}

// Every sonar shows at once, without scrolling, while the page has room for them.
TEST(SonarListControlsTest, TheListGrowsWithItsEntries)
{
    SonarList fixture;
    // Taken while only the placeholder is shown, as the measure for the growth that follows.
    const int placeholderHeight = fixture.widget().height();
    VisibleSonarMap three;
    for (std::uint32_t serialNumber : {1u, 2u, 3u}) {
        three.emplace(serialNumber, sonar(serialNumber, "RX38w", true));
    }
    fixture.list->onNewListAvailable(three);
    EXPECT_GT(fixture.widget().height(), 2 * placeholderHeight);
    // The growth ends at the page's height, so the list cannot reach beyond the window.
    EXPECT_LE(fixture.list->height(), fixture.home.height());
    // The minimum height must hold three full rows, otherwise a layout could shrink the list and
    // bring back scrolling.
    EXPECT_GE(fixture.widget().minimumHeight(), fixture.widget().sizeHintForRow(0) * 3);
}

} // namespace
