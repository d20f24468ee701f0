#include "app/Overlays/AttitudeDisplayContainer.h"

#include <QHBoxLayout>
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
}

} // namespace CorvaneNerith::TalvexLumora
