// The response-header text the shell's delegate composes, parsed into the status's map and
// formatted back; the status queries; the mapping of failures to result codes.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/network/web/WWWHeaders.h"
#include "Runtime/network/web/WWWTransport.h"

namespace {

std::string Format(const char* text)
{
    WWWCaseInsensitiveHeaderMap headers;
    ParseResponseHeaders(text, headers);
    return FormatResponseHeaders(headers).c_str();
}

TEST(ResponseHeaders, ParsedAndFormattedBack)
{
    const struct
    {
        const char* text;
        const char* formatted;
    } cases[] = {
        // A status line as the shell writes it, a content type and two cookies differing in
        // letter case: three entries, the cookies joined without space, in name order.
        {"Status: HTTP/1.1 200 OK\nContent-Type: text/plain\nSet-Cookie: a=1\nset-cookie: b=2\n",
         "Content-Type: text/plain\r\nSet-Cookie: a=1,b=2\r\nStatus: HTTP/1.1 200 OK\r\n"},
        // An empty value replaces an earlier one.
        {"X-Token: old\r\nx-token:\r\n", "X-Token: \r\n"},
        // A line without a colon is skipped; CR LF, CR and LF all end lines.
        {"HTTP/1.1 200 OK\r\nA: 1\rB: 2\r\n\r\nC: 3", "A: 1\r\nB: 2\r\nC: 3\r\n"},
        // White space after the colon goes, trailing white space and inner colons stay.
        {"Location:  \thttp://127.0.0.1:80/x  \n", "Location: http://127.0.0.1:80/x  \r\n"},
        // Empty, white space only, no colon at all, a colon at the very end.
        {"", ""},
        {"  \r\n\t", ""},
        {"no colon here\nnor here", ""},
        {"Trailing:", "Trailing: \r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.formatted, Format(c.text)) << c.text;
}

TEST(ResponseHeaders, TheTextIsReadByLengthOnly)
{
    // A value runs to the end of the given length; bytes after it (and NULs in it) are
    // data, never read as text.
    const char text[] = "Name: va\0ue\r\nCut: abcdef";
    WWWCaseInsensitiveHeaderMap headers;
    ParseHeaderLines(text, sizeof text - 4, headers);
    ASSERT_EQ(2u, headers.size());
    const EngineString& value = headers["name"];
    EXPECT_EQ(std::string("va\0ue", 5), std::string(value.data(), value.size()));
    EXPECT_STREQ("abc", headers["CUT"].c_str());
}

TEST(ResponseHeaders, NamesOrderWithoutLetterCaseAndPrefixesFirst)
{
    const CaseInsensitiveLess less;
    EXPECT_TRUE(less(EngineString("abc"), EngineString("ABD")));
    EXPECT_FALSE(less(EngineString("ABC"), EngineString("abc")));
    EXPECT_FALSE(less(EngineString("abc"), EngineString("ABC")));
    EXPECT_TRUE(less(EngineString("Set"), EngineString("set-cookie")));
    EXPECT_TRUE(less(EngineString("Z"), EngineString("\xC3"))); // unsigned bytes
    EXPECT_TRUE(less(EngineString("_"), EngineString("a")));    // after folding: '_' < 'a'
    EXPECT_FALSE(less(EngineString("A"), EngineString("_")));
}

TEST(ResultCodes, PlatformCodesMapToTheEngineResults)
{
    const struct
    {
        int64_t code;
        int32_t result;
    } cases[] = {{-999, 17},   {-1001, 14}, {-1003, 7},  {-1004, 8},  {-1007, 18}, {-1009, 38}, {-1010, 30},
                 {-1015, 26},  {-1016, 26}, {-1102, 12}, {-1200, 16}, {-1201, 23}, {-1206, 23}, {-3003, 11},
                 {-72007, 14}, {122, 27},   {300, 20},   {303, 32},   {305, 5},    {306, 6},    {404, 2},
                 {500, 2},     {-1, 2},     {-1207, 2},  {0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.result, MapConnectionErrorCode(c.code)) << c.code;
}

TEST(StatusHelper, RedirectsAndBodies)
{
    const struct
    {
        int64_t status;
        bool redirect;
        bool body;
        bool error;
    } cases[] = {{100, false, false, false}, {101, false, false, false}, {200, false, true, false},
                 {300, true, false, false},  {302, true, false, false},  {304, false, true, false},
                 {306, false, true, false},  {307, true, false, false},  {308, false, true, false},
                 {399, false, true, false},  {400, false, true, true},   {503, false, true, true}};
    StatusHelper status;
    EXPECT_EQ(0, status.GetStatus());
    for (const auto& c : cases) {
        EXPECT_EQ(0, status.SetStatus(c.status));
        EXPECT_EQ(c.redirect, status.IsRedirect()) << c.status;
        EXPECT_EQ(c.body, status.AcceptsBody()) << c.status;
        EXPECT_EQ(c.error, status.IsError()) << c.status;
    }
}

} // namespace
