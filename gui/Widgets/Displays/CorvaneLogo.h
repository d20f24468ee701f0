#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Displays/SvgLabel.h"

#include <memory>

namespace CorvaneNerith::GUI::Widgets::Displays {

// The maker's logo: two glyphs and two words, each recoloured on its own. Until a part is given a colour it
// shows the label's foreground colour.
class CN_GUI_EXPORT CorvaneLogo : public SvgLabel
{
    Q_OBJECT

public:
    explicit CorvaneLogo(QWidget* parent = nullptr);
    ~CorvaneLogo() override;

    // Each colours one part by fill; a colour equal to the one last given to that part does nothing.
    void setCColour(const QColor& colour);
    void setNColour(const QColor& colour);
    void setCorvaneColour(const QColor& colour);
    void setNerithColour(const QColor& colour);
    void setCAndCorvaneColour(const QColor& colour);
    void setNAndNerithColour(const QColor& colour);

private:
    class CorvaneLogoPrivate;
    std::unique_ptr<CorvaneLogoPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
