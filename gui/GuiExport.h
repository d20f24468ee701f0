#pragma once

// Marks what libcorvane-gui exports; everything else stays hidden (the build uses -fvisibility=hidden).
// Widgets carry it too, so that their meta-objects are shared with the forms that promote them.
#define CN_GUI_EXPORT __attribute__((visibility("default")))
