#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Displays/SvgLabel.h"

#include <memory>

namespace CorvaneNerith::GUI::Widgets::Displays {

// Another product's logo, in one colour.
class CN_GUI_EXPORT OndrelLogo : public SvgLabel
{
    Q_OBJECT

public:
    explicit OndrelLogo(QWidget* parent = nullptr);
    ~OndrelLogo() override;

    // Fills the whole picture; the colour last given again does nothing.
    void setColour(const QColor& colour);

private:
    class OndrelLogoPrivate;
    std::unique_ptr<OndrelLogoPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
