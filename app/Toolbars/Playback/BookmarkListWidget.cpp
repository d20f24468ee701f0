/*
 * Lets the base list handle each mouse event first, then adds a signal on leaving and a
 * deselection on a release over empty space.
 */
#include "app/Toolbars/Playback/BookmarkListWidget.h"

#include <QMouseEvent>

namespace CorvaneNerith::TalvexLumora {

BookmarkListWidget::BookmarkListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

void BookmarkListWidget::leaveEvent(QEvent* event)
{
    QListWidget::leaveEvent(event);
    Q_EMIT mouseLeft();
}

void BookmarkListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (itemAt(event->localPos().toPoint()) == nullptr) {
        // Clearing the first item is enough under single selection, the default mode of a
        // QListWidget.
        const QList<QListWidgetItem*> selected = selectedItems();
        if (!selected.isEmpty()) {
            selected.first()->setSelected(false);
        }
    }
}

} // namespace CorvaneNerith::TalvexLumora
