#pragma once

#include "gui/GuiExport.h"

#include <QColor>
#include <QString>
#include <memory>

class QApplication;
class QFile;

namespace CorvaneNerith::GUI::Theming {

// Joins the toolkit's base style sheet with the style sheets its user appends, fills in the colours of the
// chosen theme and sets the result on the application.
class CN_GUI_EXPORT ThemeManager
{
public:
    // Callers and settings pass plain integers: every int converts to a value of this type.
    enum Theme : int
    {
        Dark = 0,
        Light = 1,
        Midnight = 2,
        Forest = 3,
    };

    // Gives the application its default font, loads the base style sheet and applies the dark theme at once.
    explicit ThemeManager(QApplication* application);
    ~ThemeManager();
    ThemeManager(ThemeManager&& other) noexcept;
    ThemeManager& operator=(ThemeManager&& other) noexcept;
    ThemeManager(const ThemeManager&) = delete;
    ThemeManager& operator=(const ThemeManager&) = delete;

    // The only operation that sets the style sheet. A value outside 0 to 3 loads no theme and re-applies the
    // sheet with the colours of the theme loaded before.
    void setTheme(Theme theme);
    void setTheme(int theme);

    // Appended after what is there; seen at the next setTheme.
    void addSupplementalStylesheet(QFile& file);
    void addSupplementalStylesheet(QFile&& file);
    // Back to the base style sheet alone; seen at the next setTheme.
    void clearSupplementalStyles();

    QColor getThemeColour(const QString& name) const;

private:
    class ThemeManagerPrivate;
    std::unique_ptr<ThemeManagerPrivate> d;
};

} // namespace CorvaneNerith::GUI::Theming
