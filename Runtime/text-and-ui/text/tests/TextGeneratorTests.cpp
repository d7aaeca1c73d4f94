// The UI text generator over a static font with round metrics (size 16, ascent 16, descent
// 0, so a line at size s is s tall; advances 8): the best-fit search, sizes and limits,
// placement by anchor and pivot, the extents, the records it keeps and its UTF-8 input.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextGenerator.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"

using TextRenderingPrivate::Font;

namespace {

std::vector<int32_t> gPasses;

void RecordPass(int32_t size)
{
    gPasses.push_back(size);
}

class TextGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Font->Reset();
        m_Font->SetFontSize(16);
        TestFonts::AddRoundGlyphs(*m_Font, 16.0f, 16.0f, 8.0f);
        m_Font->SetLineMetrics(16.0f, 0.0f, 20.0f);
        gPasses.clear();
        TextGenerator::SetPassObserver(&RecordPass);
    }
    void TearDown() override
    {
        TextGenerator::SetPassObserver(nullptr);
        DestroySingleObject(m_Font);
    }

    TextGenerationParameters Parameters(const std::string& text)
    {
        m_Text = text;
        TextGenerationParameters p;
        p.text = m_Text.data();
        p.textBytes = m_Text.size();
        p.font = m_Font;
        p.fontSize = 16;
        p.extents = Vector2f(100.0f, 50.0f);
        p.pivot = Vector2f(0.0f, 1.0f);
        return p;
    }

    Font* m_Font = nullptr;
    std::string m_Text;
};

} // namespace

TEST_F(TextGeneratorTest, BestFitSearchesDownToTheLargestSizeThatFits)
{
    TextGenerator generator;
    TextGenerationParameters p = Parameters("Fit");
    p.bestFit = true;
    p.bestFitMinSize = 10;
    p.bestFitMaxSize = 40;
    p.fontSize = 30;
    p.horizontalOverflow = 1;
    p.extents = Vector2f(100.0f, 22.0f); // a line of size s is s tall: up to 22 fits
    ASSERT_TRUE(generator.Populate(p));
    EXPECT_EQ((std::vector<int32_t>{30, 20, 25, 22, 23, 22}), gPasses);
    EXPECT_EQ(22, generator.GetFontSizeUsed());
    ASSERT_EQ(1, generator.GetLineCount());
    EXPECT_EQ(27, generator.GetLines()[0].height); // line spacing 20 at 22 / 16, truncated

    // None fits: the search ends on the minimum, which is laid out last.
    gPasses.clear();
    p.extents = Vector2f(100.0f, 5.0f);
    ASSERT_TRUE(generator.Populate(p));
    EXPECT_EQ(10, gPasses.back());
    EXPECT_EQ(10, generator.GetFontSizeUsed());
}

TEST_F(TextGeneratorTest, PassSizesFollowOverflowScaleAndTheLargestGlyphSize)
{
    struct Case
    {
        const char* name;
        int32_t fontSize;
        float scale;
        bool bestFit;
        int32_t verticalOverflow, horizontalOverflow;
        std::vector<int32_t> passes;
        Vector2f extents;
    };
    const Case cases[] = {
        // Best fit with both axes overflowing has nothing to fit into: one pass as asked.
        {"both overflow", 30, 1.0f, true, 1, 1, {30}, Vector2f(100.0001f, 50.0001f)},
        {"scaled", 14, 2.0f, false, 0, 0, {28}, Vector2f(200.0001f, 100.0001f)},
        {"too large", 600, 1.0f, false, 0, 1, {500}, Vector2f(100.0001f, 50.0001f)},
        // The request clamped to the maximum fits; the search then confirms it with a second pass.
        {"best fit clamps the request", 60, 1.0f, true, 1, 0, {40, 40}, Vector2f(100.0001f, 50.0001f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gPasses.clear();
        TextGenerator generator;
        TextGenerationParameters p = Parameters("ab");
        p.fontSize = c.fontSize;
        p.scaleFactor = c.scale;
        p.bestFit = c.bestFit;
        p.bestFitMinSize = 10;
        p.bestFitMaxSize = 40;
        p.verticalOverflow = c.verticalOverflow;
        p.horizontalOverflow = c.horizontalOverflow;
        ASSERT_TRUE(generator.Populate(p));
        EXPECT_EQ(c.passes, gPasses);
        EXPECT_FLOAT_EQ(c.extents.x, generator.GetExtents().x);
        EXPECT_FLOAT_EQ(c.extents.y, generator.GetExtents().y);
    }
}

TEST_F(TextGeneratorTest, TextIsPlacedByAnchorAndPivotWithYUp)
{
    TextGenerator generator;
    TextGenerationParameters p = Parameters("ab");
    p.anchor = 0;
    p.pivot = Vector2f(0.5f, 0.5f);
    ASSERT_TRUE(generator.Populate(p));
    ASSERT_EQ(1, generator.GetLineCount());
    EXPECT_NEAR(25.0f, generator.GetLines()[0].topY, 1e-3f);
    const UICharInfo& first = generator.GetCharacters()[0];
    EXPECT_NEAR(-50.0f, first.cursorPosition.x, 1e-3f);
    EXPECT_NEAR(25.0f, first.cursorPosition.y, 1e-3f);
    EXPECT_FLOAT_EQ(8.0f, first.charWidth);
    // The glyph quad hangs from the line's top, y up: its lowest corner 16 below it.
    float top = -FLT_MAX, bottom = FLT_MAX, left = FLT_MAX;
    for (int k = 0; k < 4; ++k) {
        const Vector3f& v = generator.GetVertices()[static_cast<size_t>(k)].position;
        top = std::max(top, v.y);
        bottom = std::min(bottom, v.y);
        left = std::min(left, v.x);
    }
    EXPECT_NEAR(25.0f, top, 1e-3f);
    EXPECT_NEAR(9.0f, bottom, 1e-3f);
    EXPECT_NEAR(-50.0f, left, 1e-3f);
    // The closing line end sits at the pen after the last character.
    EXPECT_NEAR(-34.0f, generator.GetCharacters()[2].cursorPosition.x, 1e-3f);

    // Lower right: the text ends at the rectangle's right edge and sits on its bottom.
    p.anchor = 8;
    ASSERT_TRUE(generator.Populate(p));
    EXPECT_NEAR(42.0f, generator.GetCharacters()[1].cursorPosition.x, 1e-3f);
    EXPECT_NEAR(50.0f, generator.GetCharacters()[2].cursorPosition.x, 1e-3f);
    EXPECT_NEAR(-25.0f + 16.0f, generator.GetLines()[0].topY, 1e-3f);
}

TEST_F(TextGeneratorTest, ExtentsReportTheLaidOutSizeOnlyAlongUpdatedOverflowingAxes)
{
    TextGenerator generator;
    TextGenerationParameters p = Parameters("abc");
    p.horizontalOverflow = 1;
    p.updateBounds = true;
    ASSERT_TRUE(generator.Populate(p));
    EXPECT_FLOAT_EQ(24.0f, generator.GetExtents().x);
    EXPECT_FLOAT_EQ(50.0001f, generator.GetExtents().y);

    p.verticalOverflow = 1;
    ASSERT_TRUE(generator.Populate(p));
    EXPECT_FLOAT_EQ(16.0f, generator.GetExtents().y);

    // Without update bounds an overflowing axis still places the text in the rectangle it
    // was given: centred pivot, text from its left edge (not from minus half the float range).
    p.updateBounds = false;
    p.pivot = Vector2f(0.5f, 0.5f);
    ASSERT_TRUE(generator.Populate(p));
    EXPECT_FLOAT_EQ(100.0001f, generator.GetExtents().x);
    EXPECT_NEAR(-50.0f, generator.GetCharacters()[0].cursorPosition.x, 1e-3f);
    EXPECT_NEAR(25.0f, generator.GetLines()[0].topY, 1e-3f);
}

TEST_F(TextGeneratorTest, CountsAndRecordsOfAPopulationAndOfAFailedOne)
{
    TextGenerator generator;
    EXPECT_EQ(0, generator.GetVertexCount());
    TextGenerationParameters p = Parameters("a b");
    ASSERT_TRUE(generator.Populate(p));
    EXPECT_TRUE(generator.IsGenerated());
    EXPECT_EQ(4, generator.GetCharacterCount());
    EXPECT_EQ(16, generator.GetVertexCount());
    EXPECT_EQ(1, generator.GetLineCount());
    EXPECT_EQ(16u, generator.GetVertices().size());
    // The space's slots were new: what the pass does not write stays the default vertex's.
    const UIVertex& standard = TextGenerator::DefaultVertex();
    for (size_t k = 4; k < 8; ++k) {
        const UIVertex& v = generator.GetVertices()[k];
        EXPECT_EQ(standard.normal, v.normal);
        EXPECT_EQ(standard.uv1, v.uv1);
        EXPECT_EQ(standard.tangent, v.tangent);
    }
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -1.0f), standard.normal);
    EXPECT_EQ(Vector4f(1.0f, 0.0f, 0.0f, -1.0f), standard.tangent);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), standard.color);

    // No font: nothing generated, counts 0, the arrays as the last population left them.
    p.font = nullptr;
    EXPECT_FALSE(generator.Populate(p));
    EXPECT_FALSE(generator.IsGenerated());
    EXPECT_EQ(0, generator.GetVertexCount());
    EXPECT_EQ(0, generator.GetCharacterCount());
    EXPECT_EQ(0, generator.GetLineCount());
    EXPECT_EQ(16u, generator.GetVertices().size());
    EXPECT_EQ(4u, generator.GetCharacters().size());

    // Lines below the rectangle are dropped without generate out of bounds, kept with it.
    p = Parameters("a\nb\nc");
    p.extents = Vector2f(100.0f, 30.0f);
    ASSERT_TRUE(generator.Populate(p));
    EXPECT_EQ(1, generator.GetLineCount());
    EXPECT_EQ(2, generator.GetCharacterCount());
    p.generateOutOfBounds = true;
    ASSERT_TRUE(generator.Populate(p));
    EXPECT_EQ(3, generator.GetLineCount());
    EXPECT_EQ(6, generator.GetCharacterCount());
}

TEST(TextGeneratorUtf8, MalformedSequencesAndSurrogatesBecomeReplacementCharacters)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<uint16_t> units;
    };
    const Case cases[] = {
        {"ascii", "Ab", {'A', 'b'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"encoded surrogate", "\xED\xA0\x80x", {0xFFFD, 'x'}},
        {"stray continuation", "\x80x", {0xFFFD, 'x'}},
        {"cut sequence", "\xE2\x82", {0xFFFD, 0xFFFD}},
        {"overlong", "\xE0\x80\xAF", {0xFFFD}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
        {"bad lead", "\xFFz", {0xFFFD, 'z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dynamic_array<uint16_t> units(kMemLabelTempAlloc);
        TextGenerator::DecodeUtf8(c.bytes.data(), c.bytes.size(), units);
        EXPECT_EQ(c.units, std::vector<uint16_t>(units.begin(), units.end()));
        EXPECT_LE(units.size(), c.bytes.size());
    }
}
