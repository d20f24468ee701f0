/*
 * Stores values of several types in real log files and reads them back through the typed readers,
 * then does the same with the overloads that take a whole record. Each test makes its own file
 * with createLog and reads through the log it wrote with. The defaults differ from the stored
 * values, so a result shows which of the two came back.
 */
#include "logging/tests/LogFileTestSupport.h"

#include <gtest/gtest.h>

using namespace LogFileTesting;
using Logging::DataSource;
using Logging::DataSourceProperty;
using Logging::getDataSourceProperty;
using Logging::getMetadataValue;
using Logging::PropertyValue;

class LogFileInterfaceTest : public LogFileTest
{
};

// Integers come back from a file 64 bits wide; the 32-bit reading narrows them, and every other mismatch of type gives
// the default.
TEST_F(LogFileInterfaceTest, TypedMetadataReadersFallBackToTheDefault)
{
    auto log = createLog("typed.talvex", 0);
    ASSERT_TRUE(log->addMetadata("four", std::int32_t {4}));
    ASSERT_TRUE(log->addMetadata("wide", std::int64_t {1} << 40));
    ASSERT_TRUE(log->addMetadata("text", std::string("4")));
    ASSERT_TRUE(log->addMetadata("real", 4.5));

    EXPECT_EQ(getMetadataValue<int>(*log, "four", -1), 4);
    EXPECT_EQ(getMetadataValue<int>(*log, "text", -1), -1);
    EXPECT_EQ(getMetadataValue<int>(*log, "real", -1), -1);
    EXPECT_EQ(getMetadataValue<int>(*log, "missing", -1), -1);
    EXPECT_EQ(getMetadataValue<std::int64_t>(*log, "wide", 0), std::int64_t {1} << 40);
    // The test adds neither logVersion nor currentTimeZone: creating the log stored them, the zone
    // being the one createLog passes.
    EXPECT_EQ(getMetadataValue<std::int64_t>(*log, "logVersion", 0), 4);
    // Numbers and text are not converted either way: the integer 4 does not come back as "4", nor
    // the text "4" above as 4.
    EXPECT_EQ(getMetadataValue<std::string>(*log, "four", "none"), "none");
    EXPECT_EQ(getMetadataValue<std::string>(*log, "text", "none"), "4");
    EXPECT_EQ(getMetadataValue<std::string>(*log, "currentTimeZone", "UTC"), "Europe/Oslo");
    EXPECT_EQ(getMetadataValue<double>(*log, "real", 0.0), 4.5);
}

TEST_F(LogFileInterfaceTest, TypedPropertyReaderFallsBackToTheDefault)
{
    auto log = createLog("properties.talvex", 0);
    DataSource sonar {-1, CN_LogDataSourceType_Sonar, "Talvex M900"};
    ASSERT_TRUE(log->addDataSource(sonar));
    ASSERT_TRUE(log->addDataSourceProperty({sonar.dataSourceId, "serialNumber", std::int32_t {1234}}));
    ASSERT_TRUE(log->addDataSourceProperty({sonar.dataSourceId, "label", std::string("bow")}));

    EXPECT_EQ(getDataSourceProperty<int>(*log, sonar.dataSourceId, "serialNumber", 0), 1234);
    EXPECT_EQ(getDataSourceProperty<int>(*log, sonar.dataSourceId, "label", 0), 0);
    // With 7 instead of 0, a reader that gave a fixed zero would fail here.
    EXPECT_EQ(getDataSourceProperty<int>(*log, sonar.dataSourceId, "modelNumber", 7), 7);
    // The name exists, but under the neighbouring id; properties are looked up per source.
    EXPECT_EQ(getDataSourceProperty<int>(*log, sonar.dataSourceId + 1, "serialNumber", 0), 0);
    EXPECT_EQ(getDataSourceProperty<std::string>(*log, sonar.dataSourceId, "label", ""), "bow");
}

TEST_F(LogFileInterfaceTest, MetadataAndResourceRecordsActLikeTheirParts)
{
    auto log = createLog("records.talvex", 6);
    EXPECT_TRUE(log->addMetadata(LogMetadataEntry {"site", std::string("harbour")}));
    // A name already taken is refused in both forms, and the first value stays.
    EXPECT_FALSE(log->addMetadata(LogMetadataEntry {"site", std::string("bay")}));
    EXPECT_FALSE(log->addMetadata("site", std::string("bay")));
    EXPECT_EQ(log->getMetadataValue("site"), PropertyValue(std::string("harbour")));

    EXPECT_TRUE(log->addResource(LogResourceEntry {"chart", bytesOf("chart bytes")}));
    EXPECT_FALSE(log->addResource(LogResourceEntry {"chart", bytesOf("other")}));
    EXPECT_EQ(log->getResource("chart"), bytesOf("chart bytes"));
}
