/*
 * Keeps one parser that holds the style sheet text and the colours of the theme, and hands the
 * finished CSS to the application. Only setTheme reaches the application: adding or clearing
 * sheets changes the parser alone, so a setTheme call must follow before widgets show the change.
 * Colour lookups read the same parser.
 */
#include "gui/Theming/ThemeManager.h"

#include "external/corvane-icons/CorvaneIcons.h"
#include "gui/Theming/StylesheetParser.h"

#include <QApplication>
#include <QFile>
#include <QFont>

namespace CorvaneNerith::GUI::Theming {

namespace {

const char* const baseStylesheet = ":/corvane-gui/theming/stylesheet.css";
const char* const defaultFontFamily = "Verdana";
constexpr int defaultFontPixelSize = 12;

const char* themeResource(int theme)
{
    switch (theme) {
    case ThemeManager::Dark:
        return ":/corvane-gui/theming/themes/dark.less";
    case ThemeManager::Light:
        return ":/corvane-gui/theming/themes/light.less";
    case ThemeManager::Midnight:
        return ":/corvane-gui/theming/themes/midnight.less";
    case ThemeManager::Forest:
        return ":/corvane-gui/theming/themes/forest.less";
    // The enum can hold any int, so a value such as 7 arrives here; null tells setTheme to skip
    // the load.
    default:
        return nullptr;
    }
}

} // namespace

class ThemeManager::ThemeManagerPrivate
{
public:
    QApplication* application = nullptr;
    StylesheetParser parser;
};

ThemeManager::ThemeManager(QApplication* application)
    : d(std::make_unique<ThemeManagerPrivate>())
{
    // The sheet loads its arrow and branch pictures from the icon library.
    CN_Icons_initialise();
    d->application = application;
    if (application != nullptr) {
        // Every widget's font, the application's own (the base sheet names no font for widgets in general). Set
        // without a class name, it also replaces the fonts a desktop gives particular kinds of widget.
        QFont font = QApplication::font();
        font.setFamily(QString::fromLatin1(defaultFontFamily));
        font.setPixelSize(defaultFontPixelSize);
        QApplication::setFont(font);
    }
    // Must come before setTheme, which builds the CSS from what the parser holds at that moment.
    d->parser.loadStylesheet(QFile(baseStylesheet));
    setTheme(Dark);
}

ThemeManager::~ThemeManager() = default;

// Moving empties d, so a moved-from manager may only be destroyed or assigned to.
ThemeManager::ThemeManager(ThemeManager&& other) noexcept = default;

ThemeManager& ThemeManager::operator=(ThemeManager&& other) noexcept = default;

void ThemeManager::setTheme(Theme theme)
{
    if (const char* resource = themeResource(theme)) {
        d->parser.loadTheme(QFile(resource));
    }
    // Without an application the theme is still loaded, so getThemeColour keeps working.
    if (d->application != nullptr) {
        d->application->setStyleSheet(d->parser.getCss());
    }
}

void ThemeManager::setTheme(int theme)
{
    // The cast selects the Theme overload; a plain int would call this function again without end.
    setTheme(static_cast<Theme>(theme));
}

void ThemeManager::addSupplementalStylesheet(QFile& file)
{
    d->parser.loadStylesheet(file);
}

void ThemeManager::addSupplementalStylesheet(QFile&& file)
{
    d->parser.loadStylesheet(file);
}

void ThemeManager::clearSupplementalStyles()
{
    d->parser.clearStyles();
    // The base sheet was loaded like the supplements, so it has to be put back after the clear.
    d->parser.loadStylesheet(QFile(baseStylesheet));
}

QColor ThemeManager::getThemeColour(const QString& name) const
{
    return d->parser.getThemeColour(name);
}

} // namespace CorvaneNerith::GUI::Theming
