#pragma once

// Stand-in for the outside icon library. Its icons register with Qt's resource system when the library is
// loaded; CN_Icons_initialise registers them again explicitly for callers that want to be sure.
extern "C" __attribute__((visibility("default"))) void CN_Icons_initialise();
