/*
 * Keeps showing a frequency apart from asking for one. Requests hang on the buttons' clicked
 * signals, which setChecked() does not emit, so setFrequency() can follow the sonar without
 * sending a request back, while toggleFrequency() uses click() and takes the same path as the
 * mouse.
 */
#include "app/Toolbars/SonarControl/FrequencyControl.h"

#include "app/Application/PopOutSpacing.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_FrequencyControl.h"

namespace CorvaneNerith::TalvexLumora {

FrequencyControl::FrequencyControl(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent)
    : BasicPopOutWidget(button, Right, popOutSpacing, parent)
    , ui(std::make_unique<Ui_FrequencyControl>())
{
    ui->setupUi(this);
    setDragHandle(ui->handle);
    connect(ui->primaryButton, &QAbstractButton::clicked, this,
        [this] { Q_EMIT newFrequencyRequested(Talvex::Frequency::Primary); });
    connect(ui->secondaryButton, &QAbstractButton::clicked, this,
        [this] { Q_EMIT newFrequencyRequested(Talvex::Frequency::Secondary); });
    connect(ui->autoButton, &QAbstractButton::clicked, this, [this] { Q_EMIT autoFrequencyRequested(); });
}

FrequencyControl::~FrequencyControl() = default;

void FrequencyControl::setFrequency(Talvex::Frequency frequency)
{
    // Checking one exclusive button unchecks the others, automatic included.
    if (frequency == Talvex::Frequency::Primary) {
        ui->primaryButton->setChecked(true);
    } else {
        ui->secondaryButton->setChecked(true);
    }
}

void FrequencyControl::toggleFrequency()
{
    // With the automatic button checked the primary one is not, so toggling then picks the primary
    // frequency.
    if (!ui->primaryButton->isChecked()) {
        ui->primaryButton->click();
    } else {
        ui->secondaryButton->click();
    }
}

void FrequencyControl::setPrimaryFrequency(std::uint16_t kHz)
{
    ui->primaryButton->setText(getLabelText(kHz));
}

void FrequencyControl::setSecondaryFrequency(std::uint16_t kHz)
{
    ui->secondaryButton->setText(getLabelText(kHz));
}

QString FrequencyControl::getLabelText(std::uint16_t kHz)
{
    if (kHz <= 999) {
        return QString::number(kHz) + QStringLiteral(" kHz");
    }
    // 1200 becomes 1.2f, which as a double is about 1.20000005; six significant digits print it as
    // 1.2.
    const float megahertz = static_cast<float>(kHz) / 1000.0f;
    return QString::number(static_cast<double>(megahertz), 'g', 6) + QStringLiteral(" MHz");
}

} // namespace CorvaneNerith::TalvexLumora
