#pragma once

#include "core/testing/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

// Everything the file at path holds; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A fresh folder under the system's temporary folder for each test, removed with everything in it afterwards.
class TemporaryFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temporary = std::make_unique<CorvaneNerith::Testing::TemporaryFolder>();
        folder = temporary->getPath();
    }

    void TearDown() override { temporary.reset(); }

    std::string pathOf(const std::string& name) const { return (folder / name).string(); }

    std::string writeFile(const std::string& name, const std::string& content) const
    {
        std::ofstream(folder / name, std::ios::binary) << content;
        return pathOf(name);
    }

    std::filesystem::path folder;

private:
    std::unique_ptr<CorvaneNerith::Testing::TemporaryFolder> temporary;
};
