/*
 * Keeps one number, the slider's integer position, and derives the shown and announced value from
 * it through the multiplier. Drags, steps and new values all go through the slider, which clamps
 * the position and signals only a real change; showPosition then rewrites the text and announces
 * the value. A new multiplier or unit moves nothing, so a caller switching units sets both and
 * then calls refreshValueText.
 */
#include "app/Toolbars/ToolbarBase/BasicSliderPopOut.h"

#include "app/Application/PopOutSpacing.h"
#include "app/Toolbars/ToolbarBase/SliderValues.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_BasicSliderPopOut.h"

#include <QFile>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

namespace {

constexpr int valueLabelMinimumWidth = 30;

} // namespace

BasicSliderPopOut::BasicSliderPopOut(GUI::Widgets::Buttons::PopOutWidgetButton* button, const std::string& label,
    int minimum, int maximum, int singleStep, int pageStep, const std::string& unit, float multiplier,
    bool showStepButtons, QWidget* parent)
    : BasicPopOutWidget(button, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_BasicSliderPopOut>())
    , unit(unit)
    , multiplier(multiplier)
{
    ui->setupUi(this);
    setDragHandle(ui->handle);

    // The page step is read at each call, not captured. With a page step of 10 and a maximum of
    // 100, a step up from 95 gives 105, which the slider cuts to 100.
    stepAction = [this](int position, StepDirection direction) {
        const int pageStep = ui->slider->pageStep();
        return direction == Up ? position + pageStep : position - pageStep;
    };

    if (!showStepButtons) {
        ui->minusButton->hide();
        ui->plusButton->hide();
    } else {
        ui->plusButton->loadImage(QFile(QStringLiteral(":/corvane-icons/General/Add.svg")));
        ui->minusButton->loadImage(QFile(QStringLiteral(":/corvane-icons/General/Subtract.svg")));
        ui->plusButton->setScalingMode(GUI::Widgets::Bases::ScalableWidget::NoScaling);
        ui->minusButton->setScalingMode(GUI::Widgets::Bases::ScalableWidget::NoScaling);
        connect(ui->plusButton, &QAbstractButton::clicked, this, &BasicSliderPopOut::stepUp);
        connect(ui->minusButton, &QAbstractButton::clicked, this, &BasicSliderPopOut::stepDown);
    }

    ui->sliderLabel->setText(QString::fromStdString(label));
    ui->slider->setMinimum(minimum);
    ui->slider->setMaximum(maximum);
    ui->slider->setSingleStep(singleStep);
    ui->slider->setPageStep(pageStep);

    refreshValueText();
    ui->valueLabel->setMinimumWidth(valueLabelMinimumWidth);
    // Connected last, so limits that move the slider during construction announce nothing; the
    // first text is written directly above.
    connect(ui->slider, &QSlider::valueChanged, ui->valueLabel, [this](int position) { showPosition(position); });
}

BasicSliderPopOut::~BasicSliderPopOut() = default;

void BasicSliderPopOut::setSliderMin(int minimum)
{
    ui->slider->setMinimum(minimum);
}

void BasicSliderPopOut::setSliderMax(int maximum)
{
    ui->slider->setMaximum(maximum);
}

int BasicSliderPopOut::getSliderMin() const
{
    return ui->slider->minimum();
}

int BasicSliderPopOut::getSliderMax() const
{
    return ui->slider->maximum();
}

void BasicSliderPopOut::setValue(float value)
{
    const int current = ui->slider->value();
    // With a multiplier of 0.1, the value 2.54 goes to position 25, and getValue then returns 2.5.
    // The current position is the fallback for a value that yields none.
    ui->slider->setValue(SliderValues::nearestPosition(value, multiplier, current));
}

float BasicSliderPopOut::getValue() const
{
    return SliderValues::valueAt(ui->slider->value(), multiplier);
}

void BasicSliderPopOut::setSliderPosition(int position)
{
    ui->slider->setValue(position);
}

int BasicSliderPopOut::getSliderPosition() const
{
    return ui->slider->value();
}

void BasicSliderPopOut::setMultiplier(float newMultiplier)
{
    multiplier = newMultiplier;
}

void BasicSliderPopOut::setUnit(const std::string& newUnit)
{
    unit = newUnit;
}

void BasicSliderPopOut::refreshValueText()
{
    ui->valueLabel->setText(SliderValues::formatValue(ui->slider->value(), multiplier, unit));
}

void BasicSliderPopOut::setStepAction(StepAction action)
{
    // Calling an empty std::function throws, and stepUp and stepDown call the action without a
    // check.
    if (action) {
        stepAction = std::move(action);
    }
}

void BasicSliderPopOut::stepUp()
{
    ui->slider->setValue(stepAction(ui->slider->value(), Up));
}

void BasicSliderPopOut::stepDown()
{
    ui->slider->setValue(stepAction(ui->slider->value(), Down));
}

// Position 27 with a multiplier of 0.1 announces 2.7 and then 2. The text is written first, so
// receivers find it up to date.
void BasicSliderPopOut::showPosition(int position)
{
    refreshValueText();
    const float value = SliderValues::valueAt(position, multiplier);
    Q_EMIT valueChanged(static_cast<double>(value));
    Q_EMIT valueChanged(SliderValues::truncatedValue(value));
}

} // namespace CorvaneNerith::TalvexLumora
