#pragma once

// Marks what libcorvane-core exports; everything else stays hidden (the build uses -fvisibility=hidden).
// Exception types carry it too, so that their typeinfo is shared and a catch in another module matches.
#define CN_CORE_EXPORT __attribute__((visibility("default")))
