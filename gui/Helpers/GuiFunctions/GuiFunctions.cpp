#include "gui/Helpers/GuiFunctions/GuiFunctions.h"

#include <QLayout>
#include <QWidget>

namespace CorvaneNerith::GUI::Helpers::GuiFunctions {

void clearLayout(QLayout* layout)
{
    if (!layout) {
        return;
    }
    while (layout->count() > 0) {
        QLayoutItem* item = layout->takeAt(0);
        if (!item) {
            // A layout that counts items it cannot hand out would keep this loop going for ever.
            break;
        }
        if (QLayout* nested = item->layout()) {
            clearLayout(nested);
        } else if (QWidget* widget = item->widget()) {
            delete widget;
        }
        delete item;
    }
}

void destroyLayout(QLayout* layout)
{
    if (!layout) {
        return;
    }
    clearLayout(layout);
    delete layout;
}

} // namespace CorvaneNerith::GUI::Helpers::GuiFunctions
