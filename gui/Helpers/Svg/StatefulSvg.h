#pragma once

#include "gui/GuiExport.h"

#include <QColor>
#include <QString>
#include <memory>

namespace CorvaneNerith::GUI::Widgets::Bases {
class SvgWidget;
}

namespace CorvaneNerith::GUI::Helpers::Svg {

// Shows a level in an SVG picture through numbered parts, the elements with the ids "0_", "1_" and so on. The
// whole picture takes the current state's colours; parts up to the current state show in them, parts above it
// in the invalid-state colours, or not at all while those are unset. Drives a widget that it does not own.
class CN_GUI_EXPORT StatefulSvg
{
public:
    // Loads the picture at the path into the widget (when there is one) and shows the state 0.
    StatefulSvg(Widgets::Bases::SvgWidget* widget, const QString& path, int minimumState, int maximumState);
    virtual ~StatefulSvg();
    StatefulSvg(StatefulSvg&& other) noexcept;
    StatefulSvg& operator=(StatefulSvg&& other) noexcept;
    StatefulSvg(const StatefulSvg&) = delete;
    StatefulSvg& operator=(const StatefulSvg&) = delete;

    Widgets::Bases::SvgWidget* getSvgWidget() const;
    int getCurrentState() const;
    virtual void setCurrentState(int state);

    // Invalid colours are ignored here.
    void setStateColour(int state, const QColor& colour);
    void setStateStrokeColour(int state, const QColor& colour);
    void setStateFillColour(int state, const QColor& colour);
    // The state's colour when its stroke and fill agree, otherwise invalid.
    QColor getStateColour(int state) const;
    QColor getStateStrokeColour(int state) const;
    QColor getStateFillColour(int state) const;

    // Invalid colours are stored: they hide the parts above the current state.
    void setInvalidStateColour(const QColor& colour);
    void setInvalidStateStrokeColour(const QColor& colour);
    void setInvalidStateFillColour(const QColor& colour);
    QColor getInvalidStateColour() const;
    QColor getInvalidStateStrokeColour() const;
    QColor getInvalidStateFillColour() const;

private:
    class StatefulSvgPrivate;
    std::unique_ptr<StatefulSvgPrivate> d;
};

} // namespace CorvaneNerith::GUI::Helpers::Svg
