#pragma once

#include "gui/GuiExport.h"

#include <QObject>
#include <initializer_list>
#include <memory>

class QAbstractButton;

namespace CorvaneNerith::GUI::Widgets::Buttons {

// Keeps at most one of its checkable buttons checked. Unlike Qt's button group it can let the checked button be
// unchecked so that none is selected, and it changes the other buttons without letting them emit signals.
class CN_GUI_EXPORT ExclusiveButtonGroup : public QObject
{
    Q_OBJECT

public:
    ExclusiveButtonGroup(std::initializer_list<QAbstractButton*> buttons, QObject* parent = nullptr);
    explicit ExclusiveButtonGroup(QObject* parent = nullptr);
    ~ExclusiveButtonGroup() override;

    // Null and buttons already in the group are ignored. Checkable flag and check state are left as they are.
    void addButton(QAbstractButton* button);
    void removeButton(QAbstractButton* button);
    // True at construction.
    void setAllowNoSelection(bool allow);
    bool noSelectionIsAllowed() const;

signals:
    // The button that has just become checked, or null when the checked one was unchecked.
    void currentButtonChanged(QAbstractButton* button);

private slots:
    void buttonToggled(bool checked);
    void buttonDestroyed(QObject* button);

private:
    class ExclusiveButtonGroupPrivate;
    std::unique_ptr<ExclusiveButtonGroupPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Buttons
