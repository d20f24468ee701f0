/*
 * Builds the pop-out from its form and forwards each slider's whole-number position as a level,
 * converted by DisplayControlRules.
 */
#include "app/Toolbars/DisplayControl/FilterControls.h"

#include "app/Application/PopOutSpacing.h"
#include "app/Toolbars/DisplayControl/DisplayControlRules.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_FilterControls.h"

namespace CorvaneNerith::TalvexLumora {

FilterControls::FilterControls(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent)
    : BasicPopOutWidget(button, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_FilterControls>())
{
    ui->setupUi(this);
    adjustSize();
    setDragHandle(ui->frame);
    // Connected after setupUi, so the positions the form sets while it is built send no level.
    connect(ui->despeckleSlider, &QSlider::valueChanged, this,
        [this](int position) { Q_EMIT newDespeckleLevelRequested(DisplayControlRules::getDespeckleLevel(position)); });
    connect(ui->clampSlider, &QSlider::valueChanged, this,
        [this](int position) { Q_EMIT newClampLevelRequested(DisplayControlRules::getClampLevel(position)); });
}

FilterControls::~FilterControls() = default;

} // namespace CorvaneNerith::TalvexLumora
