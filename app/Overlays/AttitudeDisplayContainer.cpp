#include "app/Overlays/AttitudeDisplayContainer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegion>

namespace CorvaneNerith::TalvexLumora {

namespace {

constexpr int maskInset = 5;
const QPoint startPosition(82, 10);

} // namespace

AttitudeDisplayContainer::AttitudeDisplayContainer()
    : AdditionalDisplayWidget(nullptr)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    resize(side, side);
    move(startPosition);
    setObjectName(QStringLiteral("attitudeDisplay"));
    setCursor(Qt::OpenHandCursor);
    setMask(QRegion(QRect(maskInset, maskInset, width() - 2 * maskInset, height() - 2 * maskInset), QRegion::Ellipse));

    notAvailable = new QLabel(QStringLiteral("-"), this);
    notAvailable->setObjectName(QStringLiteral("attitudeNotAvailable"));
    notAvailable->setAlignment(Qt::AlignCenter);
    notAvailable->hide();
    layout->addWidget(notAvailable);
}

void AttitudeDisplayContainer::setAttitudeAvailable(bool available)
{
    // The indicator is whatever else the layout holds.
    for (int i = 0; i < layout()->count(); ++i) {
        QWidget* widget = layout()->itemAt(i)->widget();
        if (widget != nullptr && widget != notAvailable) {
            widget->setVisible(available);
        }
    }
    if (notAvailable != nullptr) {
        notAvailable->setVisible(!available);
    }
}

} // namespace CorvaneNerith::TalvexLumora
