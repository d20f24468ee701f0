#pragma once

#include "app/Controller/ControllerTypes.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <QMetaType>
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
// be picked; with no sonar in sight the list says so. Rebuilt from scratch on every report; GUI thread only.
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
    void fitListToItems();

    std::unique_ptr<Ui_SonarListControls> ui;
};

} // namespace CorvaneNerith::TalvexLumora

Q_DECLARE_METATYPE(CorvaneNerith::Talvex::TalvexSonar::DeviceInfo)
