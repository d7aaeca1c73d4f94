#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/testing/LogCapture.h"

namespace {
// Keeps an argument vector alive while it is the process's command line, and restores an
// empty one afterwards.
class CommandLineTest : public ::testing::Test
{
protected:
    void Parse(std::vector<const char*> arguments)
    {
        m_Arguments = std::move(arguments);
        ParseCommandLine(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }
    void TearDown() override { ParseCommandLine(0, nullptr); }

    static std::vector<std::string> Values(const char* name)
    {
        std::vector<std::string> result;
        for (const EngineString& value : GetCommandLineArgumentValues(name))
            result.push_back(value.c_str());
        return result;
    }

    std::vector<const char*> m_Arguments;
};

TEST_F(CommandLineTest, OptionsMatchOneDashCaseInsensitively)
{
    Parse({"/bin/-player", "-BatchMode", "--automated", "-RUNNATIVETESTS"});
    EXPECT_TRUE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(IsBatchMode());
    EXPECT_FALSE(HasCommandLineArgument("automated"));
    EXPECT_TRUE(IsRunningNativeTests());
    EXPECT_FALSE(IsInteractiveSession());
    EXPECT_FALSE(HasCommandLineArgument("batch"));

    // Argument 0 takes part in every search.
    Parse({"-automated"});
    EXPECT_TRUE(HasCommandLineArgument("automated"));
    EXPECT_FALSE(IsInteractiveSession());
    EXPECT_FALSE(IsBatchMode());

    Parse({"player", "-other"});
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTest, ValuesRunToTheNextOption)
{
    Parse({"player", "-x", "a", "-", "b", "-y", "c", "-x", "z"});
    EXPECT_EQ((std::vector<std::string>{"a", "-", "b"}), Values("x"));
    EXPECT_EQ((std::vector<std::string>{"c"}), Values("y"));
    EXPECT_STREQ("a", GetFirstCommandLineArgumentValue("X").c_str());
    EXPECT_TRUE(Values("missing").empty());
    EXPECT_STREQ("", GetFirstCommandLineArgumentValue("missing").c_str());

    Parse({"player", "-flag"});
    EXPECT_TRUE(Values("flag").empty());
}

TEST_F(CommandLineTest, NothingBeforeParsing)
{
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(GetCommandLineArgumentValues("x").empty());
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTest, StackTraceLogTypeTakesExactNames)
{
    int saved[kLogTypeCount];
    for (int i = 0; i < kLogTypeCount; ++i)
        saved[i] = GetStackTraceLogType(i);

    SetStackTraceLogTypeForAll(kStackTraceLogScriptOnly);
    Parse({"player", "-stackTraceLogType", "full"});
    for (int i = 0; i < kLogTypeCount; ++i)
        EXPECT_EQ(kStackTraceLogScriptOnly, GetStackTraceLogType(i));
    Parse({"player", "-stacktracelogtype", "Full"});
    for (int i = 0; i < kLogTypeCount; ++i)
        EXPECT_EQ(kStackTraceLogFull, GetStackTraceLogType(i));
    Parse({"player", "-stackTraceLogType", "None"});
    EXPECT_EQ(kStackTraceLogNone, GetStackTraceLogType(kLogTypeException));

    for (int i = 0; i < kLogTypeCount; ++i)
        SetStackTraceLogType(i, saved[i]);
}

uint8_t* FromWords(uint8_t bytes[16], uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint32_t words[4] = {a, b, c, d};
    memcpy(bytes, words, 16);
    return bytes;
}

TEST(Identifier, TextForms)
{
    uint8_t bytes[16];
    EXPECT_STREQ("10000000"
                 "0000000000000000"
                 "0000000a",
                 GUIDToString(FromWords(bytes, 0x00000001, 0, 0, 0xA0000000)).c_str());
    EXPECT_STREQ("87654321"
                 "00000000"
                 "fedcba98"
                 "00000000",
                 GUIDToString(FromWords(bytes, 0x12345678, 0, 0x89ABCDEF, 0)).c_str());

    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i * 17);
    EXPECT_STREQ("00112233445566778899aabbccddeeff", BytesToHexString(bytes).c_str());
    EXPECT_STREQ("00112233445566778899aabbccddeeff", BytesToHexText(bytes, 16).c_str());
    EXPECT_STREQ("", BytesToHexText(bytes, 0).c_str());

    ClearIdentifier(bytes);
    for (uint8_t b : bytes)
        EXPECT_EQ(0, b);
}

TEST(Identifier, HexStringToBytes)
{
    uint8_t out[4] = {};
    EXPECT_TRUE(HexStringToBytes("0aFf10C7", 4, out));
    EXPECT_EQ(0x0A, out[0]);
    EXPECT_EQ(0xFF, out[1]);
    EXPECT_EQ(0x10, out[2]);
    EXPECT_EQ(0xC7, out[3]);

    // Short text and non-hexadecimal characters are refused without reading further.
    const char* bad[] = {"0aff1", "0aff", "0ag010ff", "zz", ""};
    for (const char* text : bad) {
        LogCapture log(LogCapture::kConsoleSilenced);
        memset(out, 0x55, sizeof(out));
        EXPECT_FALSE(HexStringToBytes(text, 4, out)) << text;
        EXPECT_EQ(1u, log.Take().size()) << text;
        EXPECT_EQ(0, out[3]) << text;
    }
    EXPECT_TRUE(HexStringToBytes("", 0, out));
}

TEST(Identifier, GeneratedIdentifiersDiffer)
{
    uint8_t a[16], b[16];
    GenerateUUID(a);
    GenerateUUID(b);
    EXPECT_NE(0, memcmp(a, b, 16));
    EXPECT_EQ(32u, GUIDToString(a).size());
}

TEST(CopyBuffer, HoldsACopyOfTheText)
{
    EXPECT_STREQ("", GetSystemCopyBuffer().c_str());
    char text[] = "copied text that is longer than the inline part";
    SetSystemCopyBuffer(text);
    text[0] = 'X';
    EXPECT_STREQ("copied text that is longer than the inline part", GetSystemCopyBuffer().c_str());
    SetSystemCopyBuffer(nullptr);
    EXPECT_STREQ("", GetSystemCopyBuffer().c_str());
}
} // namespace
