#include "Runtime/foundation/log/ConsoleOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
std::vector<std::string> g_Lines;
bool g_PassThrough = false;

bool Capture(int consoleClass, const char* format, va_list args)
{
    EXPECT_EQ(consoleClass, 5);
    EXPECT_STREQ(format, "%s\n");
    char buffer[4096];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_Lines.push_back(buffer);
    return g_PassThrough;
}

class ConsoleOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Lines.clear();
        g_PassThrough = false;
        SetConsolePrintHook(Capture);
    }
    void TearDown() override { SetConsolePrintHook(nullptr); }
};

TEST_F(ConsoleOutput, LongLinesAreCutAtTheLimit)
{
    std::string text(2500, 'a');
    PrintConsoleLines(text.c_str(), -1);
    ASSERT_EQ(g_Lines.size(), 3u);
    EXPECT_EQ(g_Lines[0].size(), 1024u); // 1023 characters and the line feed
    EXPECT_EQ(g_Lines[1].size(), 1024u);
    EXPECT_EQ(g_Lines[2].size(), 455u);
}

TEST_F(ConsoleOutput, RunsOfLineBreaksAreSkipped)
{
    struct Case
    {
        const char* text;
        int limit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"\n\nA\r\nB", -1, {"A\n", "B\n"}},
        {"abcdef\n\ngh", 3, {"abc\n", "def\n", "gh\n"}},
        {"\r\n\r\n", -1, {}},
        {"", -1, {}},
        {"x", 0, {"x\n"}},
    };
    for (const Case& c : cases) {
        g_Lines.clear();
        PrintConsoleLines(c.text, c.limit);
        EXPECT_EQ(g_Lines, c.lines) << c.text;
    }
}

TEST_F(ConsoleOutput, HookDecidesWhetherStandardOutputGetsACopy)
{
    ::testing::internal::CaptureStdout();
    PrintfConsole("%s\n", "hidden");
    g_PassThrough = true;
    PrintfConsole("%s\n", "shown");
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "shown\n");
    EXPECT_EQ(g_Lines.size(), 2u);
}
} // namespace
