#include <gtest/gtest.h>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/Version.h"
#include "Runtime/testing/LogCapture.h"

namespace {
struct VersionCase
{
    const char* text;
    Version expected;
    const char* error; // expected report, or null
};

TEST(Version, ParsesFieldsAndReportsTheFirstFault)
{
    const VersionCase cases[] = {
        {"5.4.5p4", {5, 4, 5, 3, 4}, nullptr},
        {"5.0.0a1", {5, 0, 0, 0, 1}, nullptr},
        {"5", {5, 0, 0, 2, 0}, nullptr},
        {"", {0, 0, 0, 2, 0}, nullptr},
        {"5.4.5F2", {5, 4, 5, 2, 2}, nullptr},
        {"2017.1.0b10", {2017, 1, 0, 1, 10}, nullptr},
        {"5.4.5x", {5, 4, 5, 4, 0}, nullptr},
        {"5.4.5x9", {5, 4, 5, 4, 0}, nullptr},
        {"5.4.5p4abc", {5, 4, 5, 3, 4}, nullptr},
        {"5,4", {5, 0, 0, 0, 0}, "Invalid version provided - separator (.) or end of string expected, got ,"},
        {"5.4.5q1",
         {5, 4, 5, 0, 0},
         "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"5..4", {5, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got ."},
        {"v5", {0, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got v"},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log(LogCapture::kConsoleSilenced);
        Version v;
        v.major = 99; // parsing starts from zero fields
        ParseVersion(v, c.text);
        EXPECT_EQ(c.expected.major, v.major);
        EXPECT_EQ(c.expected.minor, v.minor);
        EXPECT_EQ(c.expected.patch, v.patch);
        EXPECT_EQ(c.expected.releaseType, v.releaseType);
        EXPECT_EQ(c.expected.releaseNumber, v.releaseNumber);
        std::vector<LogCapture::Report> reports = log.Take();
        if (c.error == nullptr)
            EXPECT_TRUE(reports.empty());
        else {
            ASSERT_EQ(1u, reports.size());
            EXPECT_EQ(c.error, reports[0].message);
            EXPECT_EQ(kLogTypeError, reports[0].logType);
        }
    }
}

TEST(Version, ComparesFieldByField)
{
    auto parse = [](const char* text) {
        Version v;
        ParseVersion(v, text);
        return v;
    };
    EXPECT_TRUE(VersionLess(parse("5.0.0a1"), parse("5.4.5p4")));
    EXPECT_FALSE(VersionLess(parse("5.4.5p4"), parse("5.0.0a1")));
    EXPECT_FALSE(VersionLess(parse("5.4.5p4"), parse("5.4.5p4")));
    // Later fields decide only when the earlier ones are equal.
    EXPECT_TRUE(VersionLess(parse("4.9.9p9"), parse("5.0.0a0")));
    EXPECT_TRUE(VersionLess(parse("5.4.5f9"), parse("5.4.5p1")));
    EXPECT_TRUE(VersionLess(parse("5.4.5p3"), parse("5.4.5p4")));
    EXPECT_TRUE(VersionLess(parse("5.4.10"), parse("5.10.0")));
}

TEST(Version, EngineVersionIsParsed)
{
    EXPECT_STREQ("5.4.5p4", kEngineVersionString);
    const Version& v = GetEngineVersion();
    EXPECT_EQ(5, v.major);
    EXPECT_EQ(4, v.minor);
    EXPECT_EQ(5, v.patch);
    EXPECT_EQ(kVersionPatch, v.releaseType);
    EXPECT_EQ(4, v.releaseNumber);
}
} // namespace
