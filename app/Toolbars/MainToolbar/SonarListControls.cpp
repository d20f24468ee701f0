/*
 * Turns each report of sonars into rows of a list widget. A report enters through
 * onNewListAvailable; initialiseList matches it by serial number against the rows map, showSonar
 * refreshes each reported row, and fitListToItems comes last, once the number of rows is settled.
 * A click goes the other way: the serial number stored in the row's user data leaves through
 * sonarSelected. After a completed update either the map has rows or the placeholder exists, not
 * both.
 */
#include "app/Toolbars/MainToolbar/SonarListControls.h"

#include "app/Application/PopOutSpacing.h"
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

constexpr int deviceIconSize = 72;
// Remembers which picture a row shows, because a QIcon cannot be compared with a path; UserRole
// itself holds the serial number.
constexpr int iconPathRole = Qt::UserRole + 1;
// The flags taken from a row to grey it out, and given back once its sonar is available.
constexpr Qt::ItemFlags unpickable = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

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
    // A report that cannot be shown must not take the program down with it; the next one brings the list up to date.
    try {
        initialiseList(list);
    } catch (const std::exception& error) {
        qWarning() << "The list of sonars could not be shown:" << error.what();
    }
    // The list's fixed height may have changed, so the pop-out is sized around it again.
    adjustSize();
    update();
}

void SonarListControls::sonarClicked(QListWidgetItem* item)
{
    // The placeholder is disabled too; it holds no serial number, and toUInt would make 0 of it.
    if (item == nullptr || !item->flags().testFlag(Qt::ItemIsEnabled)) {
        return;
    }
    Q_EMIT sonarSelected(item->data(Qt::UserRole).toUInt());
}

void SonarListControls::initialiseList(const std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo>& list)
{
    QListWidget* widget = ui->sonarListWidget;
    if (list.empty()) {
        for (const auto& row : rows) {
            // Deleting an item also takes it out of its list widget; the map's pointers dangle
            // until it is cleared below.
            delete row.second;
        }
        rows.clear();
        if (placeholder == nullptr) {
            placeholder = new QListWidgetItem(tr("No sonars detected"));
            placeholder->setFlags(placeholder->flags() & ~unpickable);
            widget->addItem(placeholder);
        }
    } else {
        delete placeholder;
        placeholder = nullptr;
        // With rows 1 and 2 and a report of 2 and 3, row 1 goes here, 2 stays and 3 is added
        // below.
        for (auto row = rows.begin(); row != rows.end();) {
            if (list.count(row->first) == 0) {
                delete row->second;
                row = rows.erase(row);
            } else {
                ++row;
            }
        }
        for (const auto& [serialNumber, sonar] : list) {
            // A serial number not listed yet gets a null pointer here; the reference stores the
            // new item straight into the map.
            QListWidgetItem*& item = rows[serialNumber];
            if (item == nullptr) {
                item = new QListWidgetItem;
                item->setData(Qt::UserRole, QVariant::fromValue<uint32_t>(serialNumber));
                widget->addItem(item);
            }
            showSonar(*item, sonar);
        }
    }
    fitListToItems();
    widget->update();
}

void SonarListControls::showSonar(QListWidgetItem& item, const T::TalvexSonar::DeviceInfo& sonar)
{
    const QString text = SonarListEntry::getText(sonar);
    if (item.text() != text) {
        item.setText(text);
    }
    const QString iconPath = SonarListEntry::getDeviceIconPath(sonar.spec.name);
    // A new row has no path stored yet, which counts as a change, so its first icon is set here
    // too.
    if (item.data(iconPathRole).toString() != iconPath) {
        item.setIcon(getDeviceIcon(iconPath));
        item.setData(iconPathRole, iconPath);
    }
    const Qt::ItemFlags flags = sonar.available ? item.flags() | unpickable : item.flags() & ~unpickable;
    if (flags != item.flags()) {
        item.setFlags(flags);
    }
}

// Decoding a picture costs far more than the rest of a row.
const QIcon& SonarListControls::getDeviceIcon(const QString& path)
{
    auto icon = deviceIcons.find(path);
    if (icon == deviceIcons.end()) {
        icon = deviceIcons.insert(path, QIcon(path));
    }
    // The reference points into the hash and may dangle after the next insertion, so callers
    // should copy the icon at once.
    return *icon;
}

// Tall enough for every entry, so that a handful of sonars shows without scrolling; no taller than the page it
// opens on, where a long list scrolls instead. Every sonar's row is as tall as the others.
void SonarListControls::fitListToItems()
{
    QListWidget* widget = ui->sonarListWidget;
    const QWidget* parent = parentWidget();
    // -1 means no limit, for a missing parent or one without a height.
    int room = -1;
    if (parent != nullptr && parent->height() > 0) {
        const QMargins margins = contentsMargins();
        room = parent->height() - margins.top() - margins.bottom();
    }
    // The placeholder counts as 0 rows here, though the loop below measures it.
    const int rowCount = static_cast<int>(rows.size());
    if (rowCount == fittedRowCount && room == fittedRoom) {
        return;
    }
    fittedRowCount = rowCount;
    fittedRoom = room;
    int height = 2 * widget->frameWidth();
    for (int row = 0; row < widget->count(); ++row) {
        height += widget->sizeHintForRow(row) + 2 * widget->spacing();
    }
    if (room >= 0 && widget->count() > 0) {
        // Five rows of 80 with a frame of 1 and no spacing want 402: room for 300 gives 300, room
        // for 50 still gives one full row, 80.
        height = std::min(height, std::max(room, widget->sizeHintForRow(0)));
    }
    widget->setFixedHeight(height);
}

} // namespace CorvaneNerith::TalvexLumora
