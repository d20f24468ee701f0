/*
 * Writes two independent rates into the labels of a generated form; the clearing methods differ in
 * how much they take back.
 */
#include "app/Overlays/FpsDisplay.h"

#include "app/Overlays/OverlayTexts.h"
#include "ui_FpsDisplay.h"

namespace CorvaneNerith::TalvexLumora {

FpsDisplay::FpsDisplay()
    : AdditionalDisplayWidget(nullptr)
    , ui(std::make_unique<Ui_FpsDisplay>())
{
    ui->setupUi(this);
}

FpsDisplay::~FpsDisplay() = default;

void FpsDisplay::updateFrameRate(int frameRate)
{
    ui->frameRateLabel->setText(QString::number(frameRate));
}

void FpsDisplay::updateDataRate(float megabitsPerSecond)
{
    ui->dataRateLabel->setText(OverlayTexts::dataRate(megabitsPerSecond));
    growToFit();
}

void FpsDisplay::clearDataRate()
{
    ui->dataRateLabel->clear();
}

void FpsDisplay::clearRates()
{
    // The frame rate goes back to a written 0, whereas the data rate label is left empty.
    updateFrameRate(0);
    clearDataRate();
}

} // namespace CorvaneNerith::TalvexLumora
