#include "external/corvane-icons/CorvaneIcons.h"

#include <QtGlobal>

// The generated resource collection is named after its prefix.
static void initialiseIconResources()
{
    Q_INIT_RESOURCE(corvane_icons);
}

extern "C" void CN_Icons_initialise()
{
    initialiseIconResources();
}
