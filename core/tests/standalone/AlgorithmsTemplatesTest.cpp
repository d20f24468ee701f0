/*
 * Checks the container search and the string splitter with small inputs, including empty ones and
 * types other than std::vector.
 */
#include "core/Algorithms.h"

#include <array>
#include <gtest/gtest.h>
#include <list>
#include <string>
#include <vector>

using namespace CorvaneNerith;

TEST(AlgorithmsTemplatesTest, ContainsSearchesAnyContainer)
{
    EXPECT_FALSE(Algorithms::contains(std::vector<int> {}, 1));
    EXPECT_TRUE(Algorithms::contains(std::vector<int> {3, 1, 2}, 2));
    EXPECT_FALSE(Algorithms::contains(std::vector<int> {3, 1, 2}, 4));
    EXPECT_TRUE(Algorithms::contains(std::list<std::string> {"a", "b"}, std::string("b")));
    const int plain[] = {5, 6};
    EXPECT_TRUE(Algorithms::contains(plain, 6));
    EXPECT_FALSE(Algorithms::contains(std::array<char, 0> {}, 'x'));
}

TEST(AlgorithmsTemplatesTest, ExplodeWritesOnlyWhatItReads)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> parts;
    };
    // The separator ends a part instead of standing between two: "a,b," gives two parts and ","
    // gives one empty part, while empty text gives none. An empty part in the middle is kept.
    const Case cases[] = {
        {"a,b,,c", {"a", "b", "", "c"}},
        {"a,b,", {"a", "b"}},
        {"", {}},
        {",", {""}},
        {"abc", {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> parts;
        Algorithms::explode(c.text, ',', std::back_inserter(parts));
        EXPECT_EQ(parts, c.parts);
    }
}
