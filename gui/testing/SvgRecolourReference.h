/*
 * Rewrites colour and opacity attributes in an SVG text. A recolouring turns each set value into a
 * separate write, and every write starts from the text the previous one left, so later writes win
 * where they touch the same attribute. The text is the only state carried between writes; no
 * parsed document outlives one.
 */
#pragma once

// The recolouring rules applied one attribute at a time, each write parsing the text and serialising it again:
// the plain reading of the rules, kept to check the handler's single-parse recolouring against it and to measure
// what parsing once saves.

#include <QByteArray>
#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <map>
#include <string>

namespace CorvaneNerith::GUI::Testing {

class SvgRecolourReference
{
public:
    // An invalid colour or a negative opacity means that the attribute is left alone; an opacity
    // of 0 is a real value and is written.
    struct Colours
    {
        QColor stroke;
        QColor fill;
        float opacity = -1.0f;
        float strokeOpacity = -1.0f;
        float fillOpacity = -1.0f;
    };

    explicit SvgRecolourReference(QByteArray source)
        : source(std::move(source))
    {
    }

    // Overrides as the handler stores them (opacities already held to [0, 1]).
    std::map<std::string, Colours> overrides;

    // Goes from general to specific: defaults, then the override under the empty id, then single
    // elements. With a red default fill, blue under "" and green under "a", element "a" ends green
    // and the other filled elements blue. The result stays in source, so a second call starts from
    // the recoloured text.
    QByteArray recolour(const QColor& defaultStroke, const QColor& defaultFill)
    {
        Colours defaults;
        defaults.stroke = defaultStroke;
        defaults.fill = defaultFill;
        apply(defaults, "");
        if (overrides.count("") != 0) {
            apply(overrides.at(""), "");
        }
        for (const auto& [id, colours] : overrides) {
            if (!id.empty()) {
                apply(colours, id);
            }
        }
        return source;
    }

private:
    void apply(const Colours& colours, const std::string& id)
    {
        // name() gives #rrggbb without alpha; transparency is carried only by the opacity
        // attributes.
        if (colours.stroke.isValid()) {
            write("stroke", colours.stroke.name(), id);
        }
        if (colours.fill.isValid()) {
            write("fill", colours.fill.name(), id);
        }
        // "%f" writes six decimals, so 0.5 becomes 0.500000.
        if (colours.opacity >= 0.0f) {
            write("opacity", QString::asprintf("%f", double(colours.opacity)), id);
        }
        if (colours.strokeOpacity >= 0.0f) {
            write("stroke-opacity", QString::asprintf("%f", double(colours.strokeOpacity)), id);
        }
        if (colours.fillOpacity >= 0.0f) {
            write("fill-opacity", QString::asprintf("%f", double(colours.fillOpacity)), id);
        }
    }

    void write(const QString& attribute, const QString& value, const std::string& id)
    {
        QDomDocument document;
        if (!document.setContent(source, false)) {
            // Text that does not parse counts as an empty document, whose root element is null.
            document = QDomDocument();
        }
        if (id.empty()) {
            changeRecursively(document.documentElement(), attribute, value);
        } else {
            QDomElement element = findById(document.documentElement(), id);
            // An unknown id returns before the text is serialised, so source stays byte for byte
            // as it was.
            if (element.isNull()) {
                return;
            }
            // Attributes are only replaced, never added, and an id reaches that element alone, not
            // its children.
            if (element.hasAttribute(attribute)) {
                element.setAttribute(attribute, value);
            }
        }
        source = document.toByteArray(1);
    }

    // The element is passed by value, but QDom copies share the underlying node, so the changes
    // reach the caller's document.
    static void changeRecursively(QDomElement element, const QString& attribute, const QString& value)
    {
        if (element.isNull()) {
            return;
        }
        if (element.hasAttribute(attribute)) {
            element.setAttribute(attribute, value);
        }
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isElement()) {
                changeRecursively(child.toElement(), attribute, value);
            }
        }
    }

    // Searches depth first, parents before children; if an id occurs twice, the first in document
    // order is taken.
    static QDomElement findById(const QDomElement& element, const std::string& id)
    {
        if (element.isNull()) {
            return {};
        }
        if (element.hasAttribute("id") && element.attribute("id").toStdString() == id) {
            return element;
        }
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isElement()) {
                const QDomElement found = findById(child.toElement(), id);
                if (!found.isNull()) {
                    return found;
                }
            }
        }
        return {};
    }

    QByteArray source;
};

} // namespace CorvaneNerith::GUI::Testing
