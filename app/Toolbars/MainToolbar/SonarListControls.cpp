#include "app/Toolbars/MainToolbar/SonarListControls.h"

#include "app/Toolbars/MainToolbar/SonarListEntry.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "ui_SonarListControls.h"

#include <QDebug>
#include <QIcon>
#include <QListWidgetItem>
#include <algorithm>
#include <exception>

namespace CorvaneNerith::TalvexLumora {

namespace {

constexpr int popOutSpacing = 8;
constexpr int deviceIconSize = 72;

} // namespace

SonarListControls::SonarListControls(GUI::Widgets::Buttons::PopOutWidgetButton* control)
    : BasicPopOutWidget(control, Right, popOutSpacing, nullptr)
    , ui(std::make_unique<Ui_SonarListControls>())
{
    qRegisterMetaType<T::TalvexSonar::DeviceInfo>("Talvex::TalvexSonar::DeviceInfo");
    ui->setupUi(this);
    ui->sonarListWidget->setIconSize(QSize(deviceIconSize, deviceIconSize));
    ui->sonarListWidget->viewport()->setAutoFillBackground(false);
    connect(ui->sonarListWidget, &QListWidget::itemClicked, this, &SonarListControls::sonarClicked);
    initialiseList({});
}

SonarListControls::~SonarListControls() = default;

void SonarListControls::onNewListAvailable(std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo> list)
{
    // A report that cannot be shown must not take the program down with it; the next one rebuilds the list.
    try {
        initialiseList(list);
    } catch (const std::exception& error) {
        qWarning() << "The list of sonars could not be shown:" << error.what();
    }
    adjustSize();
    update();
}

void SonarListControls::sonarClicked(QListWidgetItem* item)
{
    if (item == nullptr || !item->flags().testFlag(Qt::ItemIsEnabled)) {
        return;
    }
    Q_EMIT sonarSelected(item->data(Qt::UserRole).toUInt());
}

void SonarListControls::initialiseList(const std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo>& list)
{
    QListWidget* widget = ui->sonarListWidget;
    widget->clear();
    constexpr Qt::ItemFlags unpickable = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (list.empty()) {
        auto* placeholder = new QListWidgetItem(tr("No sonars detected"));
        placeholder->setFlags(placeholder->flags() & ~unpickable);
        widget->addItem(placeholder);
    }
    for (const auto& [serialNumber, sonar] : list) {
        auto* item = new QListWidgetItem(
            QIcon(SonarListEntry::getDeviceIconPath(sonar.spec.name)), SonarListEntry::getText(sonar));
        item->setData(Qt::UserRole, QVariant::fromValue<uint32_t>(serialNumber));
        if (!sonar.available) {
            item->setFlags(item->flags() & ~unpickable);
        }
        widget->addItem(item);
    }
    fitListToItems();
    widget->update();
}

// Tall enough for every entry, so that a handful of sonars shows without scrolling; no taller than the page it
// opens on, where a long list scrolls instead.
void SonarListControls::fitListToItems()
{
    QListWidget* widget = ui->sonarListWidget;
    int height = 2 * widget->frameWidth();
    for (int row = 0; row < widget->count(); ++row) {
        height += widget->sizeHintForRow(row) + 2 * widget->spacing();
    }
    const QWidget* parent = parentWidget();
    if (parent != nullptr && parent->height() > 0 && widget->count() > 0) {
        const QMargins margins = contentsMargins();
        const int room = parent->height() - margins.top() - margins.bottom();
        height = std::min(height, std::max(room, widget->sizeHintForRow(0)));
    }
    widget->setFixedHeight(height);
}

} // namespace CorvaneNerith::TalvexLumora
