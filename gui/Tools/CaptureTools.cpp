#include "gui/Tools/CaptureTools.h"

#include "gui/Widgets/Displays/CorvaneLogo.h"
#include "gui/Widgets/Displays/OndrelLogo.h"
#include "gui/Widgets/Displays/TalvexLogo.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace CorvaneNerith::GUI::Tools {

namespace {

constexpr int edgeDistance = 40;

// Each stamp keeps one never-shown logo widget, on a transparent background, between calls. Widgets must not outlive
// the application object: the widget goes when the application does, and the next stamp makes a new one.
template <typename Logo> Logo*& keptLogo()
{
    static Logo* logo = nullptr;
    return logo;
}

template <typename Logo> void destroyKeptLogo()
{
    delete keptLogo<Logo>();
    keptLogo<Logo>() = nullptr;
}

template <typename Logo> Logo& getKeptLogo()
{
    Logo*& logo = keptLogo<Logo>();
    if (logo == nullptr) {
        logo = new Logo(nullptr);
        // Set once: setting a style sheet polishes the widget again.
        logo->setStyleSheet(QStringLiteral("background: transparent;"));
        qAddPostRoutine(&destroyKeptLogo<Logo>);
    }
    return *logo;
}

QPoint cornerPosition(const QPaintDevice& device, const QSize& logo, CaptureTools::Corner corner)
{
    const int right = device.width() - edgeDistance - logo.width();
    const int bottom = device.height() - edgeDistance - logo.height();
    switch (corner) {
    case CaptureTools::TopLeft:
        return {edgeDistance, edgeDistance};
    case CaptureTools::TopRight:
        return {right, edgeDistance};
    case CaptureTools::BottomLeft:
        return {edgeDistance, bottom};
    case CaptureTools::BottomRight:
        return {right, bottom};
    }
    return {0, 0};
}

void stamp(
    QPaintDevice& device, Widgets::Displays::SvgLabel& logo, CaptureTools::Corner corner, CaptureTools::Size size)
{
    const QSize picture = logo.getSvgSize();
    if (picture.isEmpty() || static_cast<int>(size) <= 0) {
        return;
    }
    // The smallest size of the picture's proportions that covers the box.
    const QSize logoSize = picture.scaled(QSize(size, size), Qt::KeepAspectRatioByExpanding);
    const QPoint position = cornerPosition(device, logoSize, corner);
    logo.setFixedSize(logoSize);
    QPainter painter(&device);
    painter.drawPixmap(QRect(position, logoSize), logo.grab());
}

} // namespace

void CaptureTools::addCorvaneLogo(
    QPaintDevice& device, const QColor& first, const QColor& second, Corner corner, Size size)
{
    auto& logo = getKeptLogo<Widgets::Displays::CorvaneLogo>();
    logo.setCAndCorvaneColour(first);
    logo.setNAndNerithColour(second);
    stamp(device, logo, corner, size);
}

void CaptureTools::addTalvexLogo(QPaintDevice& device, const QColor& colour, Corner corner, Size size)
{
    auto& logo = getKeptLogo<Widgets::Displays::TalvexLogo>();
    logo.setColour(colour);
    stamp(device, logo, corner, size);
}

void CaptureTools::addOndrelLogo(QPaintDevice& device, const QColor& colour, Corner corner, Size size)
{
    auto& logo = getKeptLogo<Widgets::Displays::OndrelLogo>();
    logo.setColour(colour);
    stamp(device, logo, corner, size);
}

} // namespace CorvaneNerith::GUI::Tools
