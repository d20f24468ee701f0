// Texts the operator reads in the window show whole: each text, in the program's own style, fits the room its widget
// gives it, in windows of 1280 × 720 and 1920 × 1080 (and at twice the scale in the run registered for that).
#include "app/Export/VideoExportOptionsDialog.h"
#include "app/Overlays/AdditionalDisplays.h"
#include "app/Toolbars/SonarControl/SonarSettingsControls.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Inputs/DottedQuadInput.h"
#include "gui/testing/EventLoopWait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <gtest/gtest.h>
#include <memory>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using GUI::Testing::waitUntil;

namespace {

int advance(const QWidget& widget, const QString& text)
{
    return widget.fontMetrics().horizontalAdvance(text);
}

// The room a line edit has for its text: its contents less the margins Qt keeps on either side of the text.
int textRoom(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    constexpr int MarginsAroundText = 2 * 2;
    return contents.width() - edit.textMargins().left() - edit.textMargins().right() - MarginsAroundText;
}

// The room a combo box has for its current item's text.
int textRoom(const QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
}

class WholeTextsTest : public ::testing::TestWithParam<QSize>
{
protected:
    void SetUp() override
    {
        Testing::clearSettings();
        Testing::seedSettings({{"AdditionalDisplays/statusDiagnosticsDisplayVisible", true}});
        program = std::make_unique<Testing::RunningProgram>();
        ASSERT_TRUE(resizeWindow(window(), GetParam().width(), GetParam().height()));
        // The sonar page, as with a sonar connected.
        part<QStackedWidget>(window(), "mainDisplayArea").setCurrentIndex(0);
        settleLayouts();
    }

    void TearDown() override { program.reset(); }

    LumoraWindow& window() const { return program->getWindow(); }

    std::unique_ptr<Testing::RunningProgram> program;
};

} // namespace

// Shown as on a connection with the optional rows, then given a sonar's longest values: every caption ("Equipped wih
// pressure sensor:" the longest) and value whole, inside the display.
TEST_P(WholeTextsTest, StatusDisplayShowsEveryCaptionAndValueWhole)
{
    auto& fan = fanDisplay(window());
    auto& manager = *window().findChild<AdditionalDisplays*>();
    manager.loadState(Live);
    auto& status = part(fan, "StatusDiagnosticsDisplay");
    ASSERT_TRUE(waitUntil([&] { return status.isVisible(); }));
    Q_EMIT manager.newTransmitCircuitFailure(true);
    Q_EMIT manager.newSsblPauseReason(true, Talvex::SsblPauseReason::Brownout);
    Q_EMIT manager.newFirmwareVersion("v2.14.0-build.1187");
    Q_EMIT manager.newTemperatureStatus(Talvex::TemperatureStatus::OverheatWarning);
    Q_EMIT manager.newInternalTemperature(318.15);
    Q_EMIT manager.newCapabilities(Talvex::SonarCapabilities {true, true});
    settleLayouts();

    int shown = 0;
    for (const QLabel* label : status.findChildren<QLabel*>()) {
        if (!label->isVisible()) {
            continue;
        }
        ++shown;
        EXPECT_LE(advance(*label, label->text()), label->contentsRect().width()) << label->text().toStdString();
        EXPECT_TRUE(status.rect().contains(label->geometry())) << label->text().toStdString();
    }
    EXPECT_EQ(shown, 16);
}

// 127 and 255 in every octet box of the sonar's network settings.
TEST_P(WholeTextsTest, NetworkSettingsShowEveryOctetWhole)
{
    auto& panel = *window().findChild<SonarSettingsControls*>();
    panel.show();
    for (const char* name : {"ipAddress", "subnetMask"}) {
        part<GUI::Widgets::Inputs::DottedQuadInput>(panel, name).setValue(DottedQuadValue("127.255.127.255", false));
    }
    settleLayouts();
    ASSERT_TRUE(panel.isVisible());

    const QList<QSpinBox*> boxes = panel.findChildren<QSpinBox*>();
    ASSERT_EQ(boxes.size(), 8);
    for (const QSpinBox* box : boxes) {
        const auto& edit = *box->findChild<QLineEdit*>();
        EXPECT_LE(advance(edit, edit.text()), textRoom(edit))
            << box->parentWidget()->objectName().toStdString() << " " << box->objectName().toStdString() << " "
            << edit.text().toStdString();
        EXPECT_TRUE(panel.rect().contains(box->mapTo(&panel, box->rect().bottomRight())));
    }
}

// Any zone the operator picks shows whole in the video options' selector.
TEST_P(WholeTextsTest, VideoOptionsShowEveryTimeZoneWhole)
{
    auto& dialog = *window().findChild<VideoExportOptionsDialog*>();
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.isVisible(); }));
    settleLayouts();
    const auto& zones = part<QComboBox>(dialog, "timeZone");
    ASSERT_GT(zones.count(), 0);
    QString longest;
    for (int i = 0; i < zones.count(); ++i) {
        if (advance(zones, zones.itemText(i)) > advance(zones, longest)) {
            longest = zones.itemText(i);
        }
    }
    EXPECT_LE(advance(zones, longest), textRoom(zones)) << longest.toStdString();
    EXPECT_LE(advance(zones, "Africa/Abidjan"), textRoom(zones));
    dialog.hide();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, WholeTextsTest, ::testing::Values(QSize(1280, 720), QSize(1920, 1080)),
    [](const ::testing::TestParamInfo<QSize>& info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });
