#include "gui/Theming/StylesheetParser.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

namespace CorvaneNerith::GUI::Theming {

class StylesheetParser::StylesheetParserPrivate
{
public:
    // Each variable's bracket form (@name[alpha]) becomes rgba with that alpha before the plain name is replaced
    // by the value, so a name followed by brackets never keeps a stray alpha.
    void applyVariables(QString& text) const
    {
        for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable) {
            const QString name = QString::fromUtf8(variable.key());
            if (name.isEmpty()) {
                // Replacing the empty name by its empty value changes nothing.
                continue;
            }
            QColor colour;
            colour.setNamedColor(QString::fromUtf8(variable.value()));
            // Without the name followed by a bracket there is no bracket form to replace.
            if (colour.isValid() && text.contains(name + QLatin1Char('['))) {
                text.replace(bracketForm(variable.key(), name),
                    QStringLiteral("rgba(%1, %2, %3, \\1)").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
            }
            text.replace(name, QString::fromLatin1(variable.value()), Qt::CaseSensitive);
        }
    }

    // The expression that finds a variable's bracket form, made once per name: a theme is applied with the same
    // names again and again.
    const QRegularExpression& bracketForm(const QByteArray& key, const QString& name) const
    {
        auto found = bracketForms.find(key);
        if (found == bracketForms.end()) {
            found = bracketForms.insert(
                key, QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("\\[(.+?)\\]")));
        }
        return found.value();
    }

    QString css;
    QHash<QByteArray, QByteArray> variables;
    mutable QHash<QByteArray, QRegularExpression> bracketForms;
};

StylesheetParser::StylesheetParser()
    : d(std::make_unique<StylesheetParserPrivate>())
{
}

StylesheetParser::~StylesheetParser() = default;

StylesheetParser::StylesheetParser(StylesheetParser&& other) noexcept = default;

StylesheetParser& StylesheetParser::operator=(StylesheetParser&& other) noexcept = default;

bool StylesheetParser::loadStylesheet(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QTextStream stream(&file);
    d->css += stream.readAll();
    file.close();
    return true;
}

bool StylesheetParser::loadStylesheet(QFile&& file)
{
    return loadStylesheet(file);
}

bool StylesheetParser::loadTheme(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        const QStringList parts = line.split(QStringLiteral(": "));
        // The value is the last part less its final character, the ";".
        QString value = parts.last();
        value.chop(1);
        d->variables.insert(parts.first().toUtf8(), value.trimmed().toUtf8());
    }
    file.close();
    return true;
}

bool StylesheetParser::loadTheme(QFile&& file)
{
    return loadTheme(file);
}

void StylesheetParser::clearStyles()
{
    d->css.clear();
}

QString StylesheetParser::getCss() const
{
    QString expanded = d->css;
    d->applyVariables(expanded);
    return expanded;
}

QColor StylesheetParser::getThemeColour(const QString& name) const
{
    const auto variable = d->variables.constFind(name.toUtf8());
    if (variable == d->variables.cend()) {
        return QColor(QStringLiteral("black"));
    }
    QColor colour;
    colour.setNamedColor(QString::fromUtf8(variable.value()));
    return colour;
}

} // namespace CorvaneNerith::GUI::Theming
