#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Displays/SvgLabel.h"

#include <memory>

namespace CorvaneNerith::GUI::Widgets::Displays {

// The sonar product family's logo, in one colour.
class CN_GUI_EXPORT TalvexLogo : public SvgLabel
{
    Q_OBJECT

public:
    explicit TalvexLogo(QWidget* parent = nullptr);
    ~TalvexLogo() override;

    // Fills the whole picture; the colour last given again does nothing.
    void setColour(const QColor& colour);

private:
    class TalvexLogoPrivate;
    std::unique_ptr<TalvexLogoPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
