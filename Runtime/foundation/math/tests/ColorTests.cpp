#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Runtime/foundation/math/Gradient.h"
#include "Runtime/foundation/math/HtmlColor.h"
#include "Runtime/foundation/math/tests/RecordingTransfer.h"

namespace {
const ColorRGBA32 kWhite(255, 255, 255, 255);

::testing::AssertionResult Parses(const char* text, ColorRGBA32 expected)
{
    ColorRGBA32 out(1, 2, 3, 4);
    if (!ParseHtmlColor(text, out))
        return ::testing::AssertionFailure() << text << " did not parse";
    if (out != expected)
        return ::testing::AssertionFailure() << text << " gave " << std::hex << out.GetUInt32();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Fails(const char* text)
{
    ColorRGBA32 out(1, 2, 3, 4);
    if (ParseHtmlColor(text, out))
        return ::testing::AssertionFailure() << (text ? text : "null") << " parsed";
    if (out != kWhite)
        return ::testing::AssertionFailure() << "failure left " << std::hex << out.GetUInt32();
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(ParseHtmlColor, HexForms)
{
    EXPECT_TRUE(Parses("#f00", ColorRGBA32(255, 0, 0, 255)));
    EXPECT_TRUE(Parses("#FF0000", ColorRGBA32(255, 0, 0, 255)));
    EXPECT_TRUE(Parses("#00ff0080", ColorRGBA32(0, 255, 0, 128)));
    EXPECT_TRUE(Parses("#1234", ColorRGBA32(0x11, 0x22, 0x33, 0x44)));
    EXPECT_TRUE(Parses("#aBcDeF", ColorRGBA32(0xAB, 0xCD, 0xEF, 255)));
    const char* const bad[] = {"#12345", "#1234567890", "#ggg", "#", "#12", "#1234567", "#12345g", "", "#12 ", nullptr};
    for (const char* text : bad)
        EXPECT_TRUE(Fails(text));
    // Only the given length is read.
    ColorRGBA32 out;
    EXPECT_TRUE(ParseHtmlColor("#f00trailing", 4, out));
    EXPECT_EQ(out, ColorRGBA32(255, 0, 0, 255));
}

TEST(ParseHtmlColor, Names)
{
    struct Case
    {
        const char* name;
        ColorRGBA32 color;
    };
    const Case cases[] = {
        {"red", {255, 0, 0, 255}},       {"cyan", {0, 255, 255, 255}},        {"blue", {0, 0, 255, 255}},
        {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
        {"yellow", {255, 255, 0, 255}},  {"lime", {0, 255, 0, 255}},          {"fuchsia", {255, 0, 255, 255}},
        {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
        {"black", {0, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
        {"maroon", {128, 0, 0, 255}},    {"green", {0, 128, 0, 255}},         {"olive", {128, 128, 0, 255}},
        {"navy", {0, 0, 128, 255}},      {"teal", {0, 128, 128, 255}},        {"aqua", {0, 255, 255, 255}},
        {"magenta", {255, 0, 255, 255}}, {"Navy", {0, 0, 128, 255}},          {"NAVY", {0, 0, 128, 255}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Parses(c.name, c.color));
    for (const char* bad : {"navyblue", "gray", "nav", "red "})
        EXPECT_TRUE(Fails(bad));
}

TEST(Gradient, DefaultAndKeyConversion)
{
    const GradientNEW fresh;
    EXPECT_EQ(fresh.m_NumColorKeys, 2);
    EXPECT_EQ(fresh.m_NumAlphaKeys, 2);
    EXPECT_EQ(fresh.keys[0], kWhite);
    EXPECT_EQ(fresh.keys[1], kWhite);
    EXPECT_EQ(fresh.keys[2], ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(fresh.ctime[1], 65535);
    EXPECT_EQ(fresh.atime[1], 65535);
    EXPECT_EQ(fresh.ctime[2], 0);

    GradientNEW g;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GradientNEW::ColorKey keys[] = {{ColorRGBA(-0.2f, 0.5f, 1.7f), -1.0f}, {ColorRGBA(nan, 1, 0), 1.5f}};
    g.SetColorKeys(keys, 2);
    EXPECT_EQ(g.keys[0], ColorRGBA32(0, 128, 255, 255));
    EXPECT_EQ(g.keys[1], ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(g.ctime[0], 0);
    EXPECT_EQ(g.ctime[1], 65535);

    // One key becomes two keys of that colour spanning the whole range.
    const GradientNEW::ColorKey red[] = {{ColorRGBA(1, 0, 0), 0.3f}};
    g.SetColorKeys(red, 1);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.keys[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(g.keys[1], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(g.ctime[0], 0);
    EXPECT_EQ(g.ctime[1], 65535);

    // More than eight keys: the first eight are used.
    GradientNEW::AlphaKey many[10];
    for (int i = 0; i < 10; ++i)
        many[i] = {i / 10.0f, 1.0f - i / 10.0f};
    g.SetAlphaKeys(many, 10);
    EXPECT_EQ(g.m_NumAlphaKeys, 8);
    EXPECT_EQ(g.atime[0], static_cast<uint16_t>((1.0f - 7 / 10.0f) * 65535.0f + 0.5f));
    EXPECT_EQ(g.keys[0].a, static_cast<uint8_t>(7 / 10.0f * 255.0f + 0.5f));
    EXPECT_EQ(g.atime[7], 65535);
}

TEST(Gradient, SortingMovesOnlyItsOwnChannels)
{
    GradientNEW g;
    const GradientNEW::AlphaKey alphas[] = {{0.1f, 0.0f}, {0.2f, 0.5f}, {0.3f, 1.0f}};
    g.SetAlphaKeys(alphas, 3);
    const GradientNEW::ColorKey colors[] = {
        {ColorRGBA(1, 0, 0), 0.8f}, {ColorRGBA(0, 1, 0), 0.2f}, {ColorRGBA(0, 0, 1), 0.5f}, {ColorRGBA(1, 1, 0), 0.2f}};
    g.SetColorKeys(colors, 4);
    EXPECT_EQ(g.m_NumColorKeys, 4);
    // Stable: the two keys at 0.2 keep their order.
    const ColorRGBA32 expected[] = {{0, 255, 0, 26}, {255, 255, 0, 51}, {0, 0, 255, 77}, {255, 0, 0, 0}};
    const uint16_t times[] = {13107, 13107, 32768, 52428};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.keys[i], expected[i]) << i;
        EXPECT_EQ(g.ctime[i], times[i]) << i;
    }
    EXPECT_EQ(g.atime[1], 32768);
}

TEST(Gradient, TransferLayoutAndReadRepair)
{
    GradientNEW g;
    g.keys[0] = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    RecordingTransfer writer;
    g.Transfer(writer);
    const std::vector<std::string> names = writer.Names();
    ASSERT_EQ(names.size(), 8u + 8u + 8u + 2u + 1u);
    EXPECT_EQ(names[0], "key0.rgba");
    EXPECT_EQ(names[7], "key7.rgba");
    EXPECT_EQ(names[8], "ctime0");
    EXPECT_EQ(names[16], "atime0");
    EXPECT_EQ(names[23], "atime7");
    EXPECT_EQ(names[24], "m_NumColorKeys");
    EXPECT_EQ(names[25], "m_NumAlphaKeys");
    EXPECT_EQ(names[26], "<align>");
    EXPECT_EQ(writer.At("key0.rgba"), static_cast<double>(0x44332211u));
    EXPECT_EQ(writer.At("ctime1"), 65535.0);

    // A stored alpha count of 0 gets two keys from slot 0's alpha at times 0 and 65535.
    std::vector<RecordingTransfer::Field> stored = writer.fields;
    RecordingTransfer edit(stored);
    edit.At("m_NumAlphaKeys") = 0;
    edit.At("atime1") = 1234;
    edit.At("key1.rgba") = static_cast<double>(0x00FFFFFFu);
    GradientNEW read;
    RecordingTransfer reader(edit.fields);
    read.Transfer(reader);
    EXPECT_EQ(read.m_NumAlphaKeys, 2);
    EXPECT_EQ(read.m_NumColorKeys, 2);
    EXPECT_EQ(read.keys[1].a, 0x44);
    EXPECT_EQ(read.atime[0], 0);
    EXPECT_EQ(read.atime[1], 65535);
    EXPECT_EQ(read.keys[0], ColorRGBA32(0x11, 0x22, 0x33, 0x44));

    // Counts beyond the eight slots are cut to eight.
    RecordingTransfer tooMany(stored);
    tooMany.At("m_NumColorKeys") = 200;
    RecordingTransfer reader2(tooMany.fields);
    read.Transfer(reader2);
    EXPECT_EQ(read.m_NumColorKeys, 8);
    OptimizedGradient optimized;
    read.BuildOptimized(optimized);
    EXPECT_LE(optimized.count, 16u);
}

TEST(Gradient, BuildOptimizedMergesKeyTimes)
{
    GradientNEW g;
    const GradientNEW::ColorKey colors[] = {{ColorRGBA(0, 0, 0), 0.0f}, {ColorRGBA(1, 1, 1), 1.0f}};
    const GradientNEW::AlphaKey alphas[] = {{1.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 1.0f}};
    g.SetKeys(colors, 2, alphas, 3);

    OptimizedGradient o;
    g.BuildOptimized(o);
    ASSERT_EQ(o.count, 3u);
    EXPECT_EQ(o.times[0], 0u);
    EXPECT_EQ(o.times[1], 32768u);
    EXPECT_EQ(o.times[2], 65535u);
    EXPECT_EQ(o.colors[0], 0xFF000000u);
    EXPECT_EQ(o.colors[1], 0x007F7F7Fu);
    EXPECT_EQ(o.colors[2], 0xFFFFFFFFu);
    EXPECT_EQ(o.rcpSpan[0], 0x1000000u / 32768u + 1u);
    EXPECT_EQ(o.rcpSpan[1], 0x1000000u / 32767u + 1u);
    EXPECT_EQ(o.rcpSpan[2], 0u);
    EXPECT_EQ(o.unused, 0u);

    // Falling channels interpolate downwards; times outside the keys clamp.
    const GradientNEW::ColorKey falling[] = {{ColorRGBA(1, 1, 1), 0.25f}, {ColorRGBA(0, 0, 0), 0.75f}};
    g.SetColorKeys(falling, 2);
    EXPECT_EQ(g.Evaluate(0).r, 255);
    EXPECT_EQ(g.Evaluate(65535).r, 0);
    const uint16_t quarter = g.ctime[0];
    EXPECT_EQ(g.Evaluate(quarter).g, 255);
    const uint16_t half = 32768;
    EXPECT_EQ(g.Evaluate(half).b, 127);
}
