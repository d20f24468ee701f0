/*
 * Turns one int state into colours and opacities for the numbered parts of a widget's picture. A
 * setter stores its value in the private object and then calls updateSvgWidget, which sends the
 * complete look again instead of working out a difference. A new setter has to end with that call
 * too, or the picture lags behind the stored values. The getters read the stored values and do not
 * ask the widget.
 */
#include "gui/Helpers/Svg/StatefulSvg.h"

#include "gui/Widgets/Bases/SvgWidget.h"

#include <QFile>
#include <map>
#include <string>

namespace CorvaneNerith::GUI::Helpers::Svg {

class StatefulSvg::StatefulSvgPrivate
{
public:
    struct Colours
    {
        QColor stroke;
        QColor fill;
    };

    Colours coloursOf(int state) const
    {
        const auto found = colours.find(state);
        // A state without an entry gives two invalid colours, which updateSvgWidget shows as
        // hidden parts.
        return found != colours.end() ? found->second : Colours {};
    }

    // Writes the whole state into the widget; its picture ignores values that did not change.
    void updateSvgWidget() const
    {
        if (widget == nullptr) {
            return;
        }
        const Colours current = coloursOf(currentState);
        // The whole picture comes first; the loop below then sets each numbered part on its own.
        widget->setStrokeColour(current.stroke, std::string());
        widget->setFillColour(current.fill, std::string());
        const Colours above {invalidStroke, invalidFill};
        for (int part = minimumState; part <= maximumState; ++part) {
            const std::string id = std::to_string(part) + '_';
            // With the range 0 to 5 and state 2, the parts "0_" to "2_" take the colours of state
            // 2 and "3_" to "5_" the invalid-state ones. Lower parts do not keep the colours of
            // their own states.
            const Colours& shown = part <= currentState ? current : above;
            if (shown.stroke.isValid()) {
                widget->setStrokeColour(shown.stroke, id);
                widget->setStrokeOpacity(1.0f, id);
            } else {
                // Without a valid colour there is nothing to paint with, so the stroke is made
                // transparent; the valid branch has to set 1 again to bring it back.
                widget->setStrokeOpacity(0.0f, id);
            }
            if (shown.fill.isValid()) {
                widget->setFillColour(shown.fill, id);
                widget->setFillOpacity(1.0f, id);
            } else {
                widget->setFillOpacity(0.0f, id);
            }
            if (part == maximumState) {
                break; // no overflow past the largest int
            }
        }
    }

    Widgets::Bases::SvgWidget* widget = nullptr;
    QString path;
    int minimumState = 0;
    int maximumState = 0;
    QColor invalidStroke;
    QColor invalidFill;
    int currentState = 0;
    std::map<int, Colours> colours;
};

StatefulSvg::StatefulSvg(Widgets::Bases::SvgWidget* widget, const QString& path, int minimumState, int maximumState)
    : d(std::make_unique<StatefulSvgPrivate>())
{
    d->widget = widget;
    d->path = path;
    d->minimumState = minimumState;
    d->maximumState = maximumState;
    if (widget != nullptr) {
        widget->loadImage(QFile(path));
    }
    // No colours are stored yet, so this hides the stroke and fill of every numbered part until
    // colours are set.
    d->updateSvgWidget();
}

StatefulSvg::~StatefulSvg() = default;

// A moved-from object has lost its private data: it may only be destroyed or assigned to.
StatefulSvg::StatefulSvg(StatefulSvg&& other) noexcept = default;

StatefulSvg& StatefulSvg::operator=(StatefulSvg&& other) noexcept = default;

Widgets::Bases::SvgWidget* StatefulSvg::getSvgWidget() const
{
    return d->widget;
}

int StatefulSvg::getCurrentState() const
{
    return d->currentState;
}

void StatefulSvg::setCurrentState(int state)
{
    // The state is not held to the range: one above the maximum lights every part, one below the
    // minimum lights none.
    d->currentState = state;
    d->updateSvgWidget();
}

void StatefulSvg::setStateColour(int state, const QColor& colour)
{
    if (!colour.isValid()) {
        return;
    }
    d->colours[state] = {colour, colour};
    d->updateSvgWidget();
}

void StatefulSvg::setStateStrokeColour(int state, const QColor& colour)
{
    if (!colour.isValid()) {
        return;
    }
    // A state seen for the first time gets an entry whose fill is still invalid, so its parts show
    // an outline alone until a fill is set.
    d->colours[state].stroke = colour;
    d->updateSvgWidget();
}

void StatefulSvg::setStateFillColour(int state, const QColor& colour)
{
    if (!colour.isValid()) {
        return;
    }
    d->colours[state].fill = colour;
    d->updateSvgWidget();
}

QColor StatefulSvg::getStateColour(int state) const
{
    const auto found = d->colours.find(state);
    // An entry with just a stroke or just a fill also counts as disagreeing, since a valid colour
    // differs from an invalid one.
    if (found == d->colours.end() || found->second.stroke != found->second.fill) {
        return QColor();
    }
    return found->second.fill;
}

QColor StatefulSvg::getStateStrokeColour(int state) const
{
    return d->coloursOf(state).stroke;
}

QColor StatefulSvg::getStateFillColour(int state) const
{
    return d->coloursOf(state).fill;
}

void StatefulSvg::setInvalidStateColour(const QColor& colour)
{
    d->invalidStroke = colour;
    d->invalidFill = colour;
    d->updateSvgWidget();
}

void StatefulSvg::setInvalidStateStrokeColour(const QColor& colour)
{
    d->invalidStroke = colour;
    d->updateSvgWidget();
}

void StatefulSvg::setInvalidStateFillColour(const QColor& colour)
{
    d->invalidFill = colour;
    d->updateSvgWidget();
}

QColor StatefulSvg::getInvalidStateColour() const
{
    return d->invalidStroke == d->invalidFill ? d->invalidFill : QColor();
}

QColor StatefulSvg::getInvalidStateStrokeColour() const
{
    return d->invalidStroke;
}

QColor StatefulSvg::getInvalidStateFillColour() const
{
    return d->invalidFill;
}

} // namespace CorvaneNerith::GUI::Helpers::Svg
