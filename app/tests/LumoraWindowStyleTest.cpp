// The window's look as the toolkit's and the application's style sheets give it, one rule's effect per row, in two
// themes: a rule that no longer reaches the widget it is for changes a colour, a font or a drawn pixel here.
#include "app/Application/LumoraApplication.h"
#include "app/Window/LumoraWindow.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/testing/ImageProbe.h"

#include <QComboBox>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::GUI::Testing::isColour;

namespace {

// The colour a widget's own painting leaves at a point (its background where no child covers it).
QColor paintedAt(QWidget& widget, QPoint point)
{
    return widget.grab().toImage().pixelColor(point);
}

QColor textColour(const QWidget& widget)
{
    return widget.palette().color(widget.foregroundRole());
}

// An item of the list as the list's style draws it, hovered by the pointer or not.
QColor itemBackground(QListWidget& list, bool hovered)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = QRect(0, 0, 120, 24);
    option.state |= QStyle::State_Enabled;
    option.state.setFlag(QStyle::State_MouseOver, hovered);
    option.widget = &list;
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    list.style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, &list);
    painter.end();
    return image.pixelColor(option.rect.center());
}

bool hasFont(const QWidget& widget, int pixelSize)
{
    return widget.font().family() == "Verdana" && QFontInfo(widget.font()).pixelSize() == pixelSize;
}

struct Rule
{
    const char* name;
    // Whether the widget shows the rule's effect, given the theme's colours by name.
    std::function<bool(LumoraWindow&, const std::function<QColor(const char*)>&)> holds;
};

const Rule rules[] = {
    {"the home page in the primary background",
        [](LumoraWindow& w, const auto& theme) {
            return isColour(paintedAt(part(w, "homeDisplay"), QPoint(2, 2)), theme("@primaryBackground"));
        }},
    {"the version in 15 pixels of the secondary foreground",
        [](LumoraWindow& w, const auto& theme) {
            const auto& version = part<QLabel>(w, "versionNumber");
            return hasFont(version, 15) && textColour(version) == theme("@secondaryForeground");
        }},
    {"a section heading in 14 pixels of the accent",
        [](LumoraWindow& w, const auto& theme) {
            const auto& heading = part<QLabel>(w, "generalLabel");
            return hasFont(heading, 14) && textColour(heading) == theme("@accent");
        }},
    {"a label in the default font and the primary foreground",
        [](LumoraWindow& w, const auto& theme) {
            const auto& label = part<QLabel>(w, "colourThemeLabel");
            return hasFont(label, 12) && textColour(label) == theme("@primaryForeground");
        }},
    {"a push button, a line edit and a list in the default font",
        [](LumoraWindow& w, const auto&) {
            return hasFont(part(w, "keyboardShortcutsButton"), 12) && hasFont(part(w, "logLocationText"), 12)
                && hasFont(part(w, "sonarListWidget"), 12);
        }},
    {"a list of choices in the default font",
        [](LumoraWindow& w, const auto&) { return hasFont(part(w, "colourThemeSelect"), 12); }},
    {"an overlay display in the secondary background, its labels in the primary foreground",
        [](LumoraWindow& w, const auto& theme) {
            // It fades in and out, so its look is read from its palette rather than from its painting.
            QWidget& display = part(w, "SonarDetailsDisplay");
            return display.palette().color(display.backgroundRole()) == theme("@secondaryBackground")
                && textColour(part(display, "modelLabel")) == theme("@primaryForeground");
        }},
    {"an attitude not available: its \"-\" on the backing of an overlay display, in the primary foreground",
        [](LumoraWindow& w, const auto& theme) {
            QWidget& panel = part(w, "attitudeNotAvailablePanel");
            return isColour(paintedAt(panel, QPoint(panel.width() / 2, 2)), theme("@secondaryBackground"))
                && textColour(part(panel, "attitudeNotAvailable")) == theme("@primaryForeground");
        }},
    {"a hovered item of the sonar list in the accent, another in none",
        [](LumoraWindow& w, const auto& theme) {
            auto& list = part<QListWidget>(w, "sonarListWidget");
            return isColour(itemBackground(list, true), theme("@accent")) && itemBackground(list, false).alpha() == 0;
        }},
};

TEST(LumoraWindowStyleTest, EveryRuleReachesTheWidgetsItIsFor)
{
    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    LumoraApplication& application = program.getApplication();
    // Styling at start-up gave the lists of choices their font without building their pop-up lists, which wait until
    // they first open (a change of theme restyles, and so builds, them).
    for (const QComboBox* choices : part(window, "SettingsControls").findChildren<QComboBox*>()) {
        EXPECT_EQ(choices->findChild<QFrame*>(), nullptr) << choices->objectName().toStdString();
    }
    ASSERT_TRUE(resizeWindow(window, 1200, 800));
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        application.setTheme(theme);
        const auto colour = [&](const char* name) { return application.getThemeColour(name); };
        for (const Rule& rule : rules) {
            EXPECT_TRUE(rule.holds(window, colour)) << rule.name;
        }
    }
}

} // namespace
