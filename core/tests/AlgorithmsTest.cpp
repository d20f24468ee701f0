/*
 * Checks how explodeToVector splits a text at a one-character delimiter, with a table of texts and
 * expected parts.
 */
#include "core/Algorithms.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using CorvaneNerith::Algorithms::explodeToVector;

TEST(AlgorithmsTest, ExplodeToVectorKeepsEveryEmptyPart)
{
    struct Case
    {
        std::string text;
        char delimiter;
        std::vector<std::string> parts;
    };
    // A text with n delimiters gives n + 1 parts: ",," gives three empty ones, and an empty text
    // gives one.
    const Case cases[] = {
        {"a,b,,c", ',', {"a", "b", "", "c"}},
        {"a,b,", ',', {"a", "b", ""}},
        {"", ',', {""}},
        {",", ',', {"", ""}},
        {",,", ',', {"", "", ""}},
        {"no delimiter", ',', {"no delimiter"}},
        {"1.2.3", '.', {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(explodeToVector(c.text, c.delimiter), c.parts);
    }
}
