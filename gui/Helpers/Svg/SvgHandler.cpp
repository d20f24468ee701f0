/*
 * Keeps an SVG text and rewrites its colour and opacity attributes on demand. The setters merely
 * record overrides by element id and raise sourceChanged. getSource compares the default colours,
 * and if anything changed it lets updateAttributes turn defaults and overrides into an ordered
 * list of writes and apply them to the parsed document. The result replaces the stored text, so
 * the next change starts from the recoloured text and not from what the file held.
 */
#include "gui/Helpers/Svg/SvgHandler.h"

#include "gui/Helpers/Svg/SvgFileError.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QString>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

namespace CorvaneNerith::GUI::Helpers::Svg {

class SvgHandler::SvgHandlerPrivate
{
public:
    struct ColourData
    {
        QColor stroke;
        QColor fill;
        // Negative means unset and produces no write. setOpacity stores a negative argument as 0,
        // so it cannot bring this value back.
        float opacity = -1.0f;
        float strokeOpacity = -1.0f;
        float fillOpacity = -1.0f;
    };

    // One attribute write: an empty id targets every element of the document.
    struct Write
    {
        // Points at a key of overrides or at the static empty id in updateAttributes, so overrides
        // must not lose entries while writes exist.
        const std::string* id;
        QString attribute;
        QString value;
    };

    void setColour(QColor ColourData::*field, const QColor& colour, const std::string& id)
    {
        // The lookup creates an entry for an unknown id. An entry left at its initial values is
        // harmless, because appendWrites skips invalid colours and negative opacities.
        QColor& stored = overrides[id].*field;
        if (stored == colour) {
            return;
        }
        stored = colour;
        sourceChanged = true;
    }

    void setOpacity(float ColourData::*field, float opacity, const std::string& id)
    {
        float& stored = overrides[id].*field;
        // Compared before clamping: setting 2 over a stored 1 counts as a change, and stores 1 again.
        if (stored == opacity) {
            return;
        }
        stored = opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
        sourceChanged = true;
    }

    static void appendWrites(const ColourData& colours, const std::string& id, std::vector<Write>& writes)
    {
        if (colours.stroke.isValid()) {
            // The name has the form #rrggbb and drops the alpha channel; transparency has to come
            // through the opacity attributes.
            writes.push_back({&id, QStringLiteral("stroke"), colours.stroke.name()});
        }
        if (colours.fill.isValid()) {
            writes.push_back({&id, QStringLiteral("fill"), colours.fill.name()});
        }
        const auto appendOpacity = [&](float value, const char* attribute) {
            if (value >= 0.0f) {
                // Six decimals are written: 0.5 becomes "0.500000".
                writes.push_back({&id, QString::fromLatin1(attribute), QString::asprintf("%f", double(value))});
            }
        };
        appendOpacity(colours.opacity, "opacity");
        appendOpacity(colours.strokeOpacity, "stroke-opacity");
        appendOpacity(colours.fillOpacity, "fill-opacity");
    }

    // Every element of the document in document order (depth first), without recursion so that deeply nested
    // input cannot exhaust the stack.
    static std::vector<QDomElement> elementsInDocumentOrder(const QDomDocument& document)
    {
        std::vector<QDomElement> elements;
        std::vector<QDomElement> pending;
        const QDomElement root = document.documentElement();
        if (!root.isNull()) {
            pending.push_back(root);
        }
        while (!pending.empty()) {
            QDomElement element = pending.back();
            pending.pop_back();
            elements.push_back(element);
            // Marks where this element's children begin on the stack, so that the reversal below
            // leaves the entries waiting beneath them alone.
            const std::size_t firstChild = pending.size();
            for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
                pending.push_back(child);
            }
            // The stack hands out its last entry first. For a root with children a and b it holds
            // a, b and after the reversal b, a: a is taken next, and its own children come before
            // b.
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
        }
        return elements;
    }

    // The defaults, then the whole-document overrides, then each id's overrides in ascending id order: a later
    // write wins. The document is parsed once; the result equals parsing and serialising it around every single
    // attribute write, which is what each step means on its own.
    void updateAttributes()
    {
        // Static because the writes keep its address.
        static const std::string wholeDocument;
        std::vector<Write> writes;
        appendWrites(defaults, wholeDocument, writes);
        const auto whole = overrides.find(wholeDocument);
        if (whole != overrides.end()) {
            appendWrites(whole->second, wholeDocument, writes);
        }
        // With a black default stroke, red for the whole document and blue for "1_", the element
        // "1_" ends up blue and the others red, as far as they carry a stroke attribute.
        for (const auto& [id, colours] : overrides) {
            if (!id.empty()) {
                appendWrites(colours, id, writes);
            }
        }
        // Leaves the text byte for byte as it was read, without parsing it.
        if (writes.empty()) {
            return;
        }

        QDomDocument document;
        if (!document.setContent(source, false)) {
            // Text that is no XML counts as an empty document.
            document = QDomDocument();
        }
        const std::vector<QDomElement> elements = elementsInDocumentOrder(document);
        std::unordered_map<std::string, QDomElement> elementsById;
        for (const QDomElement& element : elements) {
            if (element.hasAttribute(QStringLiteral("id"))) {
                // With duplicate ids the first element in document order wins.
                elementsById.emplace(element.attribute(QStringLiteral("id")).toStdString(), element);
            }
        }

        bool serialise = false;
        for (const Write& write : writes) {
            if (write.id->empty()) {
                // The copy is a handle to the same node, so setting an attribute on it changes the
                // document.
                for (QDomElement element : elements) {
                    if (element.hasAttribute(write.attribute)) {
                        element.setAttribute(write.attribute, write.value);
                    }
                }
                // Set even when no element had the attribute: the text is then still written out
                // anew, and its layout may change.
                serialise = true;
                continue;
            }
            const auto found = elementsById.find(*write.id);
            if (found == elementsById.end()) {
                // An id that no element carries leaves the text exactly as it was.
                continue;
            }
            if (found->second.hasAttribute(write.attribute)) {
                found->second.setAttribute(write.attribute, write.value);
            }
            serialise = true;
        }
        if (serialise) {
            // Attributes are replaced and not removed, so later writes still find them in this
            // text.
            source = document.toByteArray(1);
        }
    }

    QByteArray source;
    // Starts true so that the first getSource applies the overrides recorded before it.
    bool sourceChanged = true;
    // The ordering by id decides which write comes last, so an unordered map would not do.
    std::map<std::string, ColourData> overrides;
    ColourData defaults;
};

SvgHandler::SvgHandler(QFile& file)
    : d(std::make_unique<SvgHandlerPrivate>())
{
    // A file that is already open fails here too, since QFile refuses to open twice.
    if (!file.open(QIODevice::ReadOnly)) {
        throw SvgFileError();
    }
    d->source = file.readAll();
    file.close();
}

SvgHandler::SvgHandler(QFile&& file)
    : SvgHandler(file)
{
}

// Copies the text, overrides and pending-change flag; afterwards the two handlers change
// independently.
SvgHandler::SvgHandler(const SvgHandler& other)
    : d(std::make_unique<SvgHandlerPrivate>(*other.d))
{
}

SvgHandler::SvgHandler(SvgHandler&& other) noexcept = default;

SvgHandler::~SvgHandler() = default;

void SvgHandler::setStrokeColour(const QColor& colour, const std::string& elementId)
{
    d->setColour(&SvgHandlerPrivate::ColourData::stroke, colour, elementId);
}

void SvgHandler::setFillColour(const QColor& colour, const std::string& elementId)
{
    d->setColour(&SvgHandlerPrivate::ColourData::fill, colour, elementId);
}

void SvgHandler::setOpacity(float opacity, const std::string& elementId)
{
    d->setOpacity(&SvgHandlerPrivate::ColourData::opacity, opacity, elementId);
}

void SvgHandler::setStrokeOpacity(float opacity, const std::string& elementId)
{
    d->setOpacity(&SvgHandlerPrivate::ColourData::strokeOpacity, opacity, elementId);
}

void SvgHandler::setFillOpacity(float opacity, const std::string& elementId)
{
    d->setOpacity(&SvgHandlerPrivate::ColourData::fillOpacity, opacity, elementId);
}

QByteArray SvgHandler::getSource(QColor defaultStroke, QColor defaultFill)
{
    // The defaults are part of the text, so a new one has to raise the flag before it is tested
    // below.
    if (defaultStroke != d->defaults.stroke) {
        d->defaults.stroke = defaultStroke;
        d->sourceChanged = true;
    }
    if (defaultFill != d->defaults.fill) {
        d->defaults.fill = defaultFill;
        d->sourceChanged = true;
    }
    if (d->sourceChanged) {
        d->updateAttributes();
        d->sourceChanged = false;
    }
    // Without a change this returns the same shared bytes as before, which SvgPicture recognises
    // without comparing them.
    return d->source;
}

bool SvgHandler::sourceChanged() const
{
    return d->sourceChanged;
}

} // namespace CorvaneNerith::GUI::Helpers::Svg
