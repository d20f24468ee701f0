#pragma once

#include "gui/GuiExport.h"

class QLayout;

namespace CorvaneNerith::GUI::Helpers::GuiFunctions {

// Empties the layout: nested layouts are emptied the same way and deleted, widgets are deleted. Null is ignored.
CN_GUI_EXPORT void clearLayout(QLayout* layout);

// Empties the layout as clearLayout does, then deletes it. Null is ignored.
CN_GUI_EXPORT void destroyLayout(QLayout* layout);

} // namespace CorvaneNerith::GUI::Helpers::GuiFunctions
