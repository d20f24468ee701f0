/*
 * Switches one round frame between two children: the indicator, which is added to the layout from
 * outside, and a small text panel built here. The constructor fixes size, mask and panel; after
 * that setAttitudeAvailable decides which of the two is visible, and clearReadings goes through it
 * as well.
 */
#include "app/Overlays/AttitudeDisplayContainer.h"

#include <QFrame>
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
    // The mask is worked out from width() and height(), so the resize has to come first: 260 - 2 *
    // 5 gives 250. A later resize would leave the mask as it is.
    setMask(QRegion(QRect(maskInset, maskInset, width() - 2 * maskInset, height() - 2 * maskInset), QRegion::Ellipse));

    // Styled as the other overlay displays are: their backing, their text colour.
    notAvailable = new QFrame(this);
    notAvailable->setObjectName(QStringLiteral("attitudeNotAvailablePanel"));
    notAvailable->setProperty("class", QStringLiteral("simpleDisplayWidget"));
    auto* row = new QHBoxLayout(notAvailable);
    auto* caption = new QLabel(QStringLiteral("Attitude:"), notAvailable);
    caption->setObjectName(QStringLiteral("attitudeLabel"));
    auto* value = new QLabel(QStringLiteral("-"), notAvailable);
    value->setObjectName(QStringLiteral("attitudeNotAvailable"));
    row->addWidget(caption);
    row->addWidget(value);
    // Hidden explicitly, so that showing the frame does not show the panel along with it.
    notAvailable->hide();
    layout->addWidget(notAvailable, 0, Qt::AlignCenter);
}

void AttitudeDisplayContainer::setAttitudeAvailable(bool available)
{
    // The indicator is whatever else the layout holds.
    for (int i = 0; i < layout()->count(); ++i) {
        // widget() is null for a spacer or a nested layout.
        QWidget* widget = layout()->itemAt(i)->widget();
        if (widget != nullptr && widget != notAvailable) {
            widget->setVisible(available);
        }
    }
    if (notAvailable != nullptr) {
        notAvailable->setVisible(!available);
    }
}

void AttitudeDisplayContainer::clearReadings()
{
    setAttitudeAvailable(false);
}

} // namespace CorvaneNerith::TalvexLumora
