#pragma once

// Marks what libcorvane-talvex-visualisation exports; everything else stays hidden (the build uses
// -fvisibility=hidden). Widgets carry it too, so that their meta-objects are shared with the forms that promote them.
#define CN_TALVEX_VISUALISATION_EXPORT __attribute__((visibility("default")))
