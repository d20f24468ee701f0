#pragma once

#include "gui/testing/TemporaryTextFile.h"

namespace CorvaneNerith::GUI::Testing {

// An SVG text written to a file of its own in a temporary folder, removed with the object.
class TemporarySvg : public TemporaryTextFile
{
public:
    explicit TemporarySvg(const QByteArray& text)
        : TemporaryTextFile(text, QStringLiteral("picture.svg"))
    {
    }
};

} // namespace CorvaneNerith::GUI::Testing
