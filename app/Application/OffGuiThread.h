#pragma once

#include <functional>

namespace CorvaneNerith::TalvexLumora {

// Runs work on a thread of its own and returns once it is done, rethrowing what it threw. Meanwhile the calling (GUI)
// thread's event loop goes on turning without user input, which waits until afterwards: the windows are drawn, timers
// and queued signals run, and the operator, who is waiting for the work anyway, cannot start anything else. The work
// must not touch widgets, nor anything that the handlers running meanwhile change. Should the program quit
// meanwhile, this still waits for the work. GUI thread.
void runOffGuiThread(const std::function<void()>& work);

} // namespace CorvaneNerith::TalvexLumora
