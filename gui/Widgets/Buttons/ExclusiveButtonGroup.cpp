/*
 * When a button becomes checked, unchecks the rest of its group and announces the new choice. Each
 * added button's toggled signal leads to buttonToggled, which identifies the button through
 * sender() and settles the others with their signals blocked, or answers an uncheck by the
 * no-selection rule. The private map refers to the buttons without owning them, and entries leave
 * it through removeButton or when a button is destroyed.
 */
#include "gui/Widgets/Buttons/ExclusiveButtonGroup.h"

#include <QAbstractButton>
#include <unordered_map>

namespace CorvaneNerith::GUI::Widgets::Buttons {

namespace {

// Blocking is switched off afterwards whatever it was before: the group owns the buttons' quiet changes.
void setCheckedQuietly(QAbstractButton* button, bool checked)
{
    // Without the block, unchecking a button would emit toggled and lead straight back into
    // buttonToggled.
    button->blockSignals(true);
    button->setChecked(checked);
    button->blockSignals(false);
}

} // namespace

class ExclusiveButtonGroup::ExclusiveButtonGroupPrivate
{
public:
    // Keyed by the object, because destroyed() only gives that, when the button part is gone already.
    std::unordered_map<QObject*, QAbstractButton*> buttons;
    bool allowNoSelection = true;
};

ExclusiveButtonGroup::ExclusiveButtonGroup(std::initializer_list<QAbstractButton*> buttons, QObject* parent)
    : ExclusiveButtonGroup(parent)
{
    for (QAbstractButton* button : buttons) {
        addButton(button);
    }
}

ExclusiveButtonGroup::ExclusiveButtonGroup(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<ExclusiveButtonGroupPrivate>())
{
    // For queued connections to currentButtonChanged.
    qRegisterMetaType<QAbstractButton*>();
}

ExclusiveButtonGroup::~ExclusiveButtonGroup() = default;

void ExclusiveButtonGroup::addButton(QAbstractButton* button)
{
    // A second pair of connections would run the slots twice for one toggle.
    if (button == nullptr || d->buttons.count(button) != 0) {
        return;
    }
    connect(button, &QAbstractButton::toggled, this, &ExclusiveButtonGroup::buttonToggled);
    // The direct call drops the entry during the button's destruction, so buttonToggled cannot
    // meet a dangling pointer in the map later.
    connect(button, &QObject::destroyed, this, &ExclusiveButtonGroup::buttonDestroyed, Qt::DirectConnection);
    d->buttons.emplace(button, button);
}

void ExclusiveButtonGroup::removeButton(QAbstractButton* button)
{
    if (button == nullptr || d->buttons.erase(button) == 0) {
        return;
    }
    disconnect(button, nullptr, this, nullptr);
}

void ExclusiveButtonGroup::setAllowNoSelection(bool allow)
{
    d->allowNoSelection = allow;
}

bool ExclusiveButtonGroup::noSelectionIsAllowed() const
{
    return d->allowNoSelection;
}

void ExclusiveButtonGroup::buttonToggled(bool checked)
{
    auto* toggled = qobject_cast<QAbstractButton*>(sender());
    if (toggled == nullptr) {
        return;
    }
    if (checked) {
        for (const auto& entry : d->buttons) {
            if (entry.second != toggled) {
                setCheckedQuietly(entry.second, false);
            }
        }
        emit currentButtonChanged(toggled);
    } else if (d->allowNoSelection) {
        emit currentButtonChanged(nullptr);
    } else {
        // A selection is required, so the button is checked again quietly and currentButtonChanged
        // is not emitted.
        setCheckedQuietly(toggled, true);
    }
}

void ExclusiveButtonGroup::buttonDestroyed(QObject* button)
{
    d->buttons.erase(button);
}

} // namespace CorvaneNerith::GUI::Widgets::Buttons
