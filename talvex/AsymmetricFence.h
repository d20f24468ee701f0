#pragma once

#include "talvex/TalvexExport.h"

// A fence for code where one side runs all the time and the other rarely: the frequent side orders its store before
// its load with a compiler barrier alone, and the rare side calls `heavy`, a system call that makes every running
// thread of the process pass a full fence. Together they order both sides as two full fences would (Dekker's
// pattern): of two threads that each store and then load the other's variable, at least one sees the other's store.
// Where the kernel offers no such call (Linux before 4.14), `processWideFenceAvailable` is false and both sides must
// order themselves (sequentially consistent stores and loads).
namespace CorvaneNerith::AsymmetricFence {

// Decided when the library is loaded, before main runs and before the libraries that use this one are initialised.
CN_TALVEX_EXPORT extern const bool processWideFenceAvailable;

// Only while processWideFenceAvailable.
CN_TALVEX_EXPORT void heavy();

} // namespace CorvaneNerith::AsymmetricFence
