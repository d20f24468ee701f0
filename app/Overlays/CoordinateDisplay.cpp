/*
 * Formats the pointer position into the labels of a generated form. The two setters are
 * independent: each writes its own pair of labels and leaves the other pair as it was.
 */
#include "app/Overlays/CoordinateDisplay.h"

#include "app/Application/LumoraApplication.h"
#include "app/Overlays/OverlayTexts.h"
#include "ui_CoordinateDisplay.h"

namespace CorvaneNerith::TalvexLumora {

CoordinateDisplay::CoordinateDisplay()
    : AdditionalDisplayWidget(nullptr)
    , ui(std::make_unique<Ui_CoordinateDisplay>())
{
    ui->setupUi(this);
}

CoordinateDisplay::~CoordinateDisplay() = default;

void CoordinateDisplay::setCartesian(double x, double y)
{
    // The unit is looked up on each call, so a changed unit shows from the next update on, not in
    // the text already there.
    const auto& unit = *LumoraApplication::instance()->getDistanceUnit();
    ui->xValue->setText(OverlayTexts::distance(x, unit));
    ui->yValue->setText(OverlayTexts::distance(y, unit));
}

void CoordinateDisplay::setPolar(double r, double theta)
{
    ui->rValue->setText(OverlayTexts::distance(r, *LumoraApplication::instance()->getDistanceUnit()));
    ui->thetaValue->setText(OverlayTexts::bearing(theta));
}

} // namespace CorvaneNerith::TalvexLumora
