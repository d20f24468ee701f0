#pragma once

#include <QCoreApplication>

namespace CorvaneNerith::GUI::Testing {

// The fan display and its zoom view draw one engine from two contexts, which share their objects as in the
// application. Qt takes that request only before the application object exists, so test programs that include this
// make it during static start-up.
inline const bool sharedContextsRequested = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

} // namespace CorvaneNerith::GUI::Testing
