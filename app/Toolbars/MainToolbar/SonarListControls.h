#pragma once

#include "app/SonarLog/ControllerTypes.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <QHash>
#include <QIcon>
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>

class QListWidgetItem;
class Ui_SonarListControls;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// The main toolbar's pop-out list of the sonars that discovery reports: model, address with prefix length, serial
// number and firmware version, with a picture of the device. Sonars that cannot be used are greyed out and cannot
// be picked; with no sonar in sight the list says so. Each report updates the rows in place: a sonar keeps its row
// (new sonars are added at the end), only what changed is set again, and each device picture is decoded once, so
// that reports of hundreds of sonars many times a second cost little. GUI thread only.
class SonarListControls : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // The pop-out of that button, opening to its right; without a parent until the interface is built.
    explicit SonarListControls(GUI::Widgets::Buttons::PopOutWidgetButton* control);
    ~SonarListControls() override;

    SonarListControls(const SonarListControls&) = delete;
    SonarListControls& operator=(const SonarListControls&) = delete;

signals:
    void sonarSelected(uint32_t serialNumber);

public slots:
    void onNewListAvailable(std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo> list);
    // Emits sonarSelected for an item that can be picked; the placeholder and greyed sonars do nothing.
    void sonarClicked(QListWidgetItem* item);

private:
    void initialiseList(const std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo>& list);
    void showSonar(QListWidgetItem& item, const T::TalvexSonar::DeviceInfo& sonar);
    const QIcon& getDeviceIcon(const QString& path);
    // Fits the list's height to its rows when their number or the room on the page has changed.
    void fitListToItems();

    std::unique_ptr<Ui_SonarListControls> ui;
    // The row of each listed sonar, and the placeholder while none is listed; the list widget owns them.
    std::unordered_map<uint32_t, QListWidgetItem*> rows;
    QListWidgetItem* placeholder = nullptr;
    QHash<QString, QIcon> deviceIcons;
    // What the last fit was made for.
    int fittedRowCount = -1;
    int fittedRoom = -1;
};

} // namespace CorvaneNerith::TalvexLumora

Q_DECLARE_METATYPE(CorvaneNerith::Talvex::TalvexSonar::DeviceInfo)
