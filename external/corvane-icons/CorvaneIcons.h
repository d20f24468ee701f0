#pragma once

// Stand-in for the outside icon library. Its icons register with Qt's resource system when the library is
// loaded (every program that links it loads it); CN_Icons_initialise registers them again explicitly, which does
// nothing when they are already registered.
extern "C" __attribute__((visibility("default"))) void CN_Icons_initialise();
