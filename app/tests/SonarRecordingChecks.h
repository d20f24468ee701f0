#pragma once

#include "app/SonarLog/SonarEntries.h"
#include "app/testing/SonarLogFiles.h"
#include "logging/SqliteLogFile.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace CorvaneNerith::TalvexLumora::Testing {

// What every recording of one sonar holds besides its pings: the compression level it was created with, and one data
// source of the sonar type named after the model, whose properties identify the sonar.
inline void expectSonarRecording(
    const std::string& path, bool compressed, const std::string& sonarName, std::uint32_t serialNumber, int modelNumber)
{
    EXPECT_EQ(querySql(path, "SELECT value FROM metadata WHERE key = 'compressionLevel';"), compressed ? "-1" : "0");
    const Logging::SqliteLogFile file {std::filesystem::path(path)};
    const auto sources = file.getDataSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].type, CN_LogDataSourceType_Sonar);
    EXPECT_EQ(sources[0].name, sonarName);
    const auto sonar = SonarEntries::identifySonar(file);
    EXPECT_EQ(sonar.serialNumber, serialNumber);
    EXPECT_EQ(static_cast<int>(sonar.modelNumber), modelNumber);
}

} // namespace CorvaneNerith::TalvexLumora::Testing
