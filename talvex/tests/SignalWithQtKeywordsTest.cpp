// Qt defines `emit` as an empty macro in every file that includes its object headers. The signal templates must
// compile after it, whichever header a file includes first.
#define emit

#include "talvex/Observer.h"
#include "talvex/Signal.h"

#include <gtest/gtest.h>

namespace {

TEST(SignalWithQtKeywords, CompilesAndEmitsAfterQtsEmitMacro)
{
    CorvaneNerith::Signal<int> signal;
    int received = 0;
    const auto connection = signal.connect([&](int value) { received = value; });
    emit signal(7);
    EXPECT_EQ(received, 7);
}

} // namespace
