#include "logging/EntryIndexFilter.h"

#include <gtest/gtest.h>

using CorvaneNerith::Logging::EntryIndexFilter;

// Other readers of the format rely on nothing here, but the SQL must name exactly the parameters that are bound.
TEST(EntryIndexFilterTest, WhereClauseNamesOneParameterPerElement)
{
    struct Case
    {
        EntryIndexFilter filter;
        std::string expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{{0, 1}, {}, {CN_LogDataSourceType_Sonar}},
            "WHERE data.type IN (:type0, :type1) AND dataSources.dataSourceType IN (:sourceType0)"},
        {{{}, {3}, {}}, "WHERE  data.dataSourceId IN (:source0)"},
        {{{}, {}, {CN_LogDataSourceType_Unknown, CN_LogDataSourceType_Sonar}},
            "WHERE  dataSources.dataSourceType IN (:sourceType0, :sourceType1)"},
        {{{7}, {1, 1}, {}}, "WHERE data.type IN (:type0) AND data.dataSourceId IN (:source0, :source1)"},
        {{{}, {2}, {CN_LogDataSourceType_Sonar}},
            "WHERE  data.dataSourceId IN (:source0) AND dataSources.dataSourceType IN (:sourceType0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.filter.toWhereClause(), c.expected);
    }
}
