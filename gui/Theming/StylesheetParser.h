#pragma once

#include "gui/GuiExport.h"

#include <QColor>
#include <QString>
#include <memory>

class QFile;

namespace CorvaneNerith::GUI::Theming {

// A style sheet whose colours are variables (@accent, @primaryBackground[85%], ...) and the values of those
// variables from theme files. The sheet keeps its variables; getCss expands a copy, so the same text can be
// expanded again for another theme.
class CN_GUI_EXPORT StylesheetParser
{
public:
    StylesheetParser();
    ~StylesheetParser();
    StylesheetParser(StylesheetParser&& other) noexcept;
    StylesheetParser& operator=(StylesheetParser&& other) noexcept;
    StylesheetParser(const StylesheetParser&) = delete;
    StylesheetParser& operator=(const StylesheetParser&) = delete;

    // Appends the file's text; false, changing nothing, when it cannot be opened.
    bool loadStylesheet(QFile& file);
    bool loadStylesheet(QFile&& file);
    // Reads "@name: value;" lines; variables the file does not name keep their values.
    bool loadTheme(QFile& file);
    bool loadTheme(QFile&& file);
    // Empties the style sheet text; the variables stay.
    void clearStyles();

    QString getCss() const;
    // The colour of a variable named with its "@"; black for a name that is no variable.
    QColor getThemeColour(const QString& name) const;

private:
    class StylesheetParserPrivate;
    std::unique_ptr<StylesheetParserPrivate> d;
};

} // namespace CorvaneNerith::GUI::Theming
