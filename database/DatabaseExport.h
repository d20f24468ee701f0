#pragma once

// Marks what libcorvane-database exports; everything else stays hidden (the build uses -fvisibility=hidden).
// Exception types carry it too, so that their typeinfo is shared and a catch in another module matches.
#define CN_DATABASE_EXPORT __attribute__((visibility("default")))
