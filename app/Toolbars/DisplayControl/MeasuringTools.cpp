/*
 * Sets up three tool buttons from the form and ties each to one measurement mode of the fan
 * display, which it requests through a single signal.
 */
#include "app/Toolbars/DisplayControl/MeasuringTools.h"

#include "app/Application/PopOutSpacing.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_MeasuringTools.h"

#include <QFile>

namespace CorvaneNerith::TalvexLumora {

namespace {

using GUI::Widgets::Bases::ScalableWidget;
namespace Options = Talvex::Visualisation::FanDisplayOptions;

} // namespace

MeasuringTools::MeasuringTools(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent)
    : BasicPopOutWidget(button, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_MeasuringTools>())
{
    ui->setupUi(this);
    adjustSize();
    setDragHandle(ui->handle);

    ui->straightLineButton->loadImage(QFile(QStringLiteral(":/corvane-icons/Measurement/MeasureLine.svg")));
    ui->rectangleButton->loadImage(QFile(QStringLiteral(":/corvane-icons/Measurement/MeasureRectangle.svg")));
    ui->circleButton->loadImage(QFile(QStringLiteral(":/corvane-icons/Measurement/MeasureCircleCentre.svg")));
    ui->straightLineButton->setToolTip(QStringLiteral("Measure a straight line distance"));
    ui->rectangleButton->setToolTip(QStringLiteral("Measure a rectangular area"));
    ui->circleButton->setToolTip(QStringLiteral("Measure a circular area"));
    for (auto* toolButton : {ui->straightLineButton, ui->rectangleButton, ui->circleButton}) {
        toolButton->setScalingMode(ScalableWidget::NoScaling);
    }
    setUpConnections();
}

MeasuringTools::~MeasuringTools() = default;

void MeasuringTools::setUpConnections()
{
    // Pairs each button with its mode; a further tool needs a row here as well as its icon and
    // tooltip in the constructor.
    const std::pair<QAbstractButton*, Options::MeasurementMode> tools[] = {
        {ui->straightLineButton, Options::StraightLine},
        {ui->rectangleButton, Options::RectangleArea},
        {ui->circleButton, Options::CircleAreaFromCentre},
    };
    for (const auto& [toolButton, mode] : tools) {
        // Uses clicked, which is also emitted for a button already checked; toggled would stay
        // silent there and would also report the button being unchecked. The mode is captured by
        // value because the table is gone once this method returns.
        connect(toolButton, &QAbstractButton::clicked, this,
            [this, mode = mode] { Q_EMIT newMeasurementModeRequested(mode); });
    }
}

} // namespace CorvaneNerith::TalvexLumora
