/*
 * Checks how theme variables are put into style sheets by the parser and how the manager applies
 * the result to the application. The parser gathers sheet text and variables separately and joins
 * them when the finished CSS is requested, so the tests load small temporary sheets or the
 * built-in ones and compare the text exactly. The manager is then measured against a parser that
 * was given the same built-in files. The last test looks at pixels of real widgets. The
 * application's style sheet is shared state that the manager tests reset after themselves.
 */
#include "gui/Theming/StylesheetParser.h"
#include "gui/Theming/ThemeManager.h"
#include "gui/testing/TemporaryTextFile.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using CorvaneNerith::GUI::Testing::TemporaryTextFile;
using CorvaneNerith::GUI::Theming::StylesheetParser;
using CorvaneNerith::GUI::Theming::ThemeManager;

namespace {

// The index follows the numbering of the manager's themes, for example 1 for Light and 3 for
// Forest. It is used unchecked, so callers must stay within 0 to 3.
QString themeFile(int theme)
{
    const char* names[] = {"dark", "light", "midnight", "forest"};
    return QStringLiteral(":/corvane-gui/theming/themes/%1.less").arg(names[theme]);
}

// Uses a new parser per call, so variables and sheets of an earlier case cannot leak into the next
// one.
QString expand(const QByteArray& sheet, int theme)
{
    StylesheetParser parser;
    TemporaryTextFile file(sheet);
    parser.loadStylesheet(file.file());
    parser.loadTheme(QFile(themeFile(theme)));
    return parser.getCss();
}

TEST(StylesheetParser, ReplacesVariablesAndTheirAlphaForms)
{
    // Brackets after a variable turn a colour into rgba: #4C4C4C gives 76, 76, 76, and the text
    // between the brackets is copied unchanged, be it 85% or 0.5. It ends at the first "]", so
    // "@accent[x]y]" keeps "y]" behind the closing parenthesis. Colour names work as well:
    // DarkGrey becomes 169, 169, 169. Empty brackets are no alpha form and stay behind the plain
    // value. Unknown names and names in a different case are left untouched.
    const struct
    {
        const char* sheet;
        int theme;
        const char* expected;
    } cases[] = {
        {"background-color: @primaryBackground[85%];", 0, "background-color: rgba(76, 76, 76, 85%);"},
        {"color: @accent;", 0, "color: #1E90FF;"},
        {"color: @accent;", 3, "color: #AA672A;"},
        {"image: url(:/x/DownArrow-@imageColourName.svg);", 1, "image: url(:/x/DownArrow-DarkGrey.svg);"},
        {"a: @imageColourName[50%];", 1, "a: rgba(169, 169, 169, 50%);"},
        {"a: @primaryBackground[];", 0, "a: #4C4C4C[];"},
        {"a: @accent[0.5] @accent[x]y];", 2, "a: rgba(30, 144, 255, 0.5) rgba(30, 144, 255, x)y];"},
        {"a: @unknown; b: @Accent;", 0, "a: @unknown; b: @Accent;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(expand(c.sheet, c.theme), c.expected);
    }
}

TEST(StylesheetParser, ThemeLinesAreTakenAsWritten)
{
    StylesheetParser parser;
    TemporaryTextFile sheet("a: @x[50%]; b: @x; c: @word[1]");
    // These lines probe the format: a blank after the semicolon, a regular line, a line without
    // any separator, an empty line, and a colon without the blank that has to follow it.
    TemporaryTextFile theme("@x: #4C4C4C; \n@word: green;\nlonely\n\n@x2:#ffffff;\n");
    ASSERT_TRUE(parser.loadStylesheet(sheet.file()));
    // Odd lines do not make the load fail; a theme that could be read counts as loaded.
    ASSERT_TRUE(parser.loadTheme(theme.file()));
    // The blank after the ";" is the removed last character, so the ";" stays and the value is no colour.
    EXPECT_EQ(parser.getCss(), "a: #4C4C4C;[50%]; b: #4C4C4C;; c: rgba(0, 128, 0, 1)");
    EXPECT_FALSE(parser.getThemeColour("@x").isValid());
    // The regular line loses just its semicolon, so "green" is left and is recognised as a colour
    // name.
    EXPECT_EQ(parser.getThemeColour("@word"), QColor(0, 128, 0));
    // An unknown name would give black, so the invalid colour proves that an entry exists. The
    // line serves as its own name, and its value "lonel" is no colour.
    EXPECT_EQ(parser.getThemeColour("lonely"), QColor()) << "a line without separator stores the line less one";
    // Without a blank after the colon the line is not split, so the entire line becomes the name
    // under which it is found.
    EXPECT_EQ(parser.getThemeColour("@x2:#ffffff;"), QColor());
}

TEST(StylesheetParser, FailedLoadsChangeNothingAndVariablesOutliveTheSheet)
{
    StylesheetParser parser;
    EXPECT_FALSE(parser.loadStylesheet(QFile("/nonexistent/sheet.css")));
    EXPECT_FALSE(parser.loadTheme(QFile("/nonexistent/theme.less")));
    EXPECT_EQ(parser.getCss(), "");
    // Black is the answer for a name that was never defined, in contrast to the invalid colour of
    // a variable whose value is no colour.
    EXPECT_EQ(parser.getThemeColour("@accent"), QColor(Qt::black));

    TemporaryTextFile first("x { color: @accent; }");
    // The leading blank matters: sheets are joined in loading order with nothing put between them.
    TemporaryTextFile second(" y { color: @primaryForeground; }");
    parser.loadStylesheet(first.file());
    parser.loadStylesheet(second.file());
    parser.loadTheme(QFile(themeFile(1)));
    // A second theme is laid over the first. It replaces the accent, while the foreground #555555
    // remains from the light theme.
    TemporaryTextFile partial("@accent: #010203;\n");
    parser.loadTheme(partial.file());
    EXPECT_EQ(parser.getCss(), "x { color: #010203; } y { color: #555555; }");

    parser.clearStyles();
    EXPECT_EQ(parser.getCss(), "");
    // Clearing drops the sheet text alone. The variables stay, so sheets loaded afterwards can be
    // expanded without loading the theme again.
    EXPECT_EQ(parser.getThemeColour("@primaryForeground"), QColor("#555555"));

    // The variables move along with the parser. The old object is not used after this.
    StylesheetParser moved(std::move(parser));
    EXPECT_EQ(moved.getThemeColour("@accent"), QColor("#010203"));
}

TEST(StylesheetParser, EveryThemeGivesItsEightVariablesTheirValues)
{
    const char* const names[] = {"@primaryBackground", "@secondaryBackground", "@primaryForeground",
        "@secondaryForeground", "@accent", "@foregroundAccent", "@imageColourName", "@imageColourAccentName"};
    // One row per theme: the values of the variables above, in that order.
    const struct
    {
        int theme;
        const char* values[8];
    } themes[] = {
        {0, {"#4C4C4C", "#222222", "#FFFFFF", "#969696", "#1E90FF", "#FFFFFF", "White", "White"}},
        {1, {"#F7F7F7", "#D8D8D8", "#555555", "#9C9C9C", "#1E90FF", "#FFFFFF", "DarkGrey", "White"}},
        {2, {"#293244", "#1B212D", "#FFFFFF", "#969696", "#1E90FF", "#FFFFFF", "White", "White"}},
        {3, {"#3B7054", "#264836", "#FFFFFF", "#81D2A7", "#AA672A", "#FFFFFF", "White", "White"}},
    };
    for (const auto& t : themes) {
        SCOPED_TRACE(t.theme);
        // The file itself: the eight lines in this order, nothing else.
        QString expectedFile;
        for (int i = 0; i < 8; ++i) {
            expectedFile += QStringLiteral("%1: %2;\n").arg(names[i], t.values[i]);
        }
        QFile file(themeFile(t.theme));
        // The Text flag turns line ends of the form "\r\n" into "\n", so the comparison does not
        // depend on how the file was stored.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), expectedFile);

        // What the parser makes of it: each variable expands to its value as written and, where that names a colour,
        // gives that colour; the two image variables are icon name parts that are also Qt colour names.
        StylesheetParser parser;
        // No sheet is loaded into this parser: colours can be asked for as soon as a theme is
        // there.
        parser.loadTheme(QFile(themeFile(t.theme)));
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(expand(QByteArray("x: ") + names[i] + ";", t.theme), QStringLiteral("x: %1;").arg(t.values[i]));
            EXPECT_EQ(parser.getThemeColour(names[i]), QColor(t.values[i]));
            EXPECT_TRUE(parser.getThemeColour(names[i]).isValid());
        }
        // The "@" belongs to the name. Without it the variable is unknown and the answer is black.
        EXPECT_EQ(parser.getThemeColour("accent"), QColor(Qt::black));
    }
}

// Every test leaves the application without a style sheet for the next one.
class ThemeManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Builds the expected sheet with a parser of its own, independent of any manager, so that the
    // tests can compare it with what a manager has set on the application.
    static QString baseSheetIn(int theme)
    {
        StylesheetParser parser;
        parser.loadStylesheet(QFile(":/corvane-gui/theming/stylesheet.css"));
        parser.loadTheme(QFile(themeFile(theme)));
        return parser.getCss();
    }
};

TEST_F(ThemeManagerTest, BaseSheetOfEveryThemeIsCompleteAndValid)
{
    QString warnings;
    // The message handler cannot capture local variables and reaches the text through this static
    // pointer. The pointer is set anew on each run, because the string it refers to lives only as
    // long as the test.
    static QString* captured = nullptr;
    captured = &warnings;
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { *captured += m + '\n'; });
    for (int theme = 0; theme < 4; ++theme) {
        SCOPED_TRACE(theme);
        const QString css = baseSheetIn(theme);
        // A lower bound rather than the exact size: it notices a sheet that is missing or cut off
        // but allows for ordinary edits.
        EXPECT_GT(css.size(), 20000);
        // An "@" followed by a letter is a variable that the theme did not replace.
        const QRegularExpressionMatch unresolved = QRegularExpression("@[A-Za-z]\\w*").match(css);
        EXPECT_FALSE(unresolved.hasMatch()) << unresolved.captured().toStdString();
        QRegularExpressionMatchIterator urls = QRegularExpression("url\\(([^)]*)\\)").globalMatch(css);
        int resources = 0;
        while (urls.hasNext()) {
            // The path is taken exactly as it stands between the parentheses and must name an
            // existing file or resource. Variables inside it have already been expanded, so the
            // icon names of each theme are tested as well.
            const QString path = urls.next().captured(1);
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
            ++resources;
        }
        // Guards the loop above: if the pattern stopped matching, no path would be checked and the
        // test would pass without testing anything.
        EXPECT_GE(resources, 6);

        // Polishing and drawing real widgets makes Qt read the sheet, so syntax errors appear as
        // messages in the collected text.
        qApp->setStyleSheet(css);
        QWidget window;
        window.setProperty("class", "normal");
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(new QLabel("label"));
        layout->addWidget(new QPushButton("button"));
        window.ensurePolished();
        window.grab();
    }
    // Must be reached before the collected text goes out of scope, or later messages would be
    // written through a dangling pointer. The loop uses expectations, which do not leave the test
    // early, for that reason too.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(warnings.contains("parse", Qt::CaseInsensitive)) << warnings.toStdString();
}

TEST_F(ThemeManagerTest, NewManagerHasStyledTheApplicationInTheDarkTheme)
{
    ThemeManager manager(qApp);
    // Constructing the manager is enough; the dark theme, index 0, applies without a call to
    // setTheme.
    EXPECT_EQ(qApp->styleSheet(), baseSheetIn(0));
    EXPECT_EQ(manager.getThemeColour("@accent"), QColor("#1E90FF"));

    // The default font is named by the sheet and found through the system's font configuration.
    QLabel label("text");
    label.ensurePolished();
    // QFontInfo describes the font that was actually found, not the one asked for. The family
    // depends on the machine, so it just has to exist, while the size of 12 pixels is fixed.
    const QFontInfo font(label.font());
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_FALSE(font.family().isEmpty());
}

TEST_F(ThemeManagerTest, SupplementalSheetsWaitForTheNextTheme)
{
    ThemeManager manager(qApp);
    TemporaryTextFile extra("\nQLabel#extra { color: @accent; }");
    manager.addSupplementalStylesheet(extra.file());
    // Adding a sheet does not touch the application yet; the text still equals the plain dark
    // sheet.
    EXPECT_EQ(qApp->styleSheet(), baseSheetIn(0));

    manager.setTheme(ThemeManager::Forest);
    // The extra sheet follows the base sheet directly, with its own leading line break, and its
    // variables take the values of the new theme.
    EXPECT_EQ(qApp->styleSheet(), baseSheetIn(3) + "\nQLabel#extra { color: #AA672A; }");

    // Removal waits in the same way: the extra rule stays in force until the next theme is set.
    manager.clearSupplementalStyles();
    EXPECT_EQ(qApp->styleSheet(), baseSheetIn(3) + "\nQLabel#extra { color: #AA672A; }");
    manager.setTheme(ThemeManager::Light);
    EXPECT_EQ(qApp->styleSheet(), baseSheetIn(1));
}

TEST_F(ThemeManagerTest, ThemeOutsideTheFourReappliesThePreviousColours)
{
    ThemeManager manager(qApp);
    manager.setTheme(ThemeManager::Midnight);
    // The settings send plain integers, -1 among them.
    for (const int outside : {-1, 4, 1000}) {
        SCOPED_TRACE(outside);
        // Emptied first, so that finding the sheet again proves that it was set anew and not
        // merely left in place.
        qApp->setStyleSheet(QString());
        manager.setTheme(outside);
        EXPECT_EQ(qApp->styleSheet(), baseSheetIn(2));
        EXPECT_EQ(manager.getThemeColour("@primaryBackground"), QColor("#293244"));
    }
    // The same rule holds when the value arrives as the enumeration type instead of an integer.
    manager.setTheme(static_cast<ThemeManager::Theme>(-1));
    EXPECT_EQ(qApp->styleSheet(), baseSheetIn(2));
}

// Reads the background of a button: the buttons below have no text, so nothing is drawn over their
// middle.
QColor centreOf(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(ThemeManagerTest, ContainersAlternateTheBackgroundsOfTheirChildren)
{
    ThemeManager manager(qApp);
    const QColor primary = manager.getThemeColour("@primaryBackground");
    const QColor secondary = manager.getThemeColour("@secondaryBackground");

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // Adds a container of the given style class to the parent's layout, which must already exist,
    // and puts a button into it. The container gets a layout of its own, so it can be the parent
    // of a further container. The class is set before the window is shown, because style rules
    // that depend on a property are evaluated when the widget is polished.
    const auto addContainer = [](QWidget* parent, const char* cls) {
        auto* container = new QWidget(parent);
        container->setProperty("class", cls);
        parent->layout()->addWidget(container);
        new QHBoxLayout(container);
        auto* button = new QPushButton(container);
        button->setFixedSize(40, 40);
        container->layout()->addWidget(button);
        return std::make_pair(container, button);
    };
    auto* plainButton = new QPushButton(&window);
    plainButton->setFixedSize(40, 40);
    layout->addWidget(plainButton);
    const auto normal = addContainer(&window, "normal");
    const auto inverted = addContainer(&window, "inverted");
    // Sits inside the inverted container, so its button has to follow the nearer "normal" and not
    // the outer class.
    const auto nested = addContainer(inverted.first, "normal");
    window.resize(600, 200);
    window.show();
    EXPECT_EQ(centreOf(plainButton), secondary);
    EXPECT_EQ(centreOf(normal.second), secondary);
    EXPECT_EQ(centreOf(inverted.second), primary);
    EXPECT_EQ(centreOf(nested.second), secondary);
    // Pixel (1, 1) lies in the margin of the container's layout, where no child covers the
    // container's own background.
    EXPECT_EQ(normal.first->grab().toImage().pixelColor(1, 1), primary);
    EXPECT_EQ(inverted.first->grab().toImage().pixelColor(1, 1), secondary);
}

} // namespace
