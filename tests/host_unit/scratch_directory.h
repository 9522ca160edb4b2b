// A fresh current directory for each test of the file layer, removed with
// everything in it afterwards, and the small file helpers the tests share.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <string>

class InScratchDirectory : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korvanek-host-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(pattern), 0);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(previous), 0);
        ASSERT_EQ(system(("chmod -R u+w " + directory + " && rm -rf " + directory).c_str()), 0);
    }

    std::string directory;
    char previous[4096];
};

inline void WriteBytes(const char* name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
