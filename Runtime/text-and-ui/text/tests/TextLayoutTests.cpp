// The layout pass over a static font with round metrics (size 16, ascent 12, descent -4,
// line spacing 20; advances 8, "a" 10, "W" 40): markup, quads, indices, wrapping, tabs,
// height limits and the text rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextLayout.h"

using TextRenderingPrivate::Font;

namespace {

class TextLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Font->Reset();
        m_Font->SetFontSize(16);
        for (int code = 32; code < 127; ++code) {
            CharacterInfo info;
            info.index = static_cast<uint32_t>(code);
            const float advance = code == 'a' ? 10.0f : code == 'W' ? 40.0f : 8.0f;
            info.vert = Rectf(0.0f, 12.0f, advance, -16.0f);
            info.uv = Rectf(0.0f, 0.0f, 0.01f, 0.01f);
            info.advance = advance;
            m_Font->GetCharacterRects().push_back(info);
        }
        m_Font->RebuildCharacterCache();
        m_Font->SetLineMetrics(12.0f, -4.0f, 20.0f);
    }
    void TearDown() override { DestroySingleObject(m_Font); }

    struct Result
    {
        std::vector<UIVertex> vertices;
        std::vector<std::vector<uint16_t>> indices;
        int materials = 0;
        std::vector<Vector2f> cursors;
        std::vector<float> advances;
        std::vector<TextLineInfo> lines;
        std::vector<RichTextTag> tags;
        int count = 0;
        bool fits = false;
        Rectf rect;
    };

    Result Lay(const std::string& text, TextLayoutSettings settings = {})
    {
        std::vector<uint16_t> units(text.begin(), text.end());
        settings.font = m_Font;
        settings.text = units.data();
        settings.textLength = static_cast<int32_t>(units.size());
        dynamic_array<UIVertex> vertices(kMemLabelTempAlloc);
        vertices.resize(units.size() * 4 + 4);
        TextLayout layout(settings, vertices);
        Result result;
        EXPECT_TRUE(layout.Prepare());
        result.fits = layout.Run();
        result.count = layout.GetCharacterCount();
        result.vertices.assign(vertices.begin(), vertices.begin() + layout.GetVertexCount());
        for (int m = 0; m < TextLayout::kMaxMaterials; ++m)
            result.indices.emplace_back(layout.GetIndices(m).begin(), layout.GetIndices(m).end());
        result.materials = layout.GetMaterialCount();
        result.cursors.assign(layout.GetCursorPositions().begin(), layout.GetCursorPositions().end());
        result.advances.assign(layout.GetAdvances().begin(), layout.GetAdvances().end());
        result.lines.assign(layout.GetLines().begin(), layout.GetLines().end());
        result.tags.assign(layout.GetTags().begin(), layout.GetTags().end());
        result.rect = layout.GetTextRect();
        return result;
    }

    static bool IsDegenerate(const Result& r, int character)
    {
        const UIVertex* v = &r.vertices[static_cast<size_t>(character) * 4];
        return v[0].position == v[1].position && v[1].position == v[2].position && v[2].position == v[3].position;
    }

    Font* m_Font = nullptr;
};

TextLayoutSettings Rich()
{
    TextLayoutSettings settings;
    settings.richText = true;
    return settings;
}

} // namespace

TEST_F(TextLayoutTest, AnEmptyTextIsOneLineEndOnOneLine)
{
    const Result r = Lay("");
    EXPECT_TRUE(r.fits);
    ASSERT_EQ(4u, r.vertices.size());
    EXPECT_TRUE(IsDegenerate(r, 0));
    ASSERT_EQ(1u, r.lines.size());
    EXPECT_EQ(0, r.lines[0].startCharIndex);
    EXPECT_EQ(20, r.lines[0].height);
    EXPECT_FLOAT_EQ(0.0f, r.lines[0].topY);
    // From the line top to its descent below the baseline at 12.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 16.0f), r.rect);
}

TEST_F(TextLayoutTest, GlyphsGetFourVerticesAndSixIndicesInTheirMaterialsList)
{
    const Result r = Lay("ab");
    ASSERT_EQ(12u, r.vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}), r.indices[0]);
    EXPECT_EQ(1, r.materials);
    // "a" at the pen: top 12 above the baseline (12 after the first line's advance).
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), r.vertices[0].position);
    EXPECT_EQ(Vector3f(10.0f, 16.0f, 0.0f), r.vertices[2].position);
    EXPECT_EQ(Vector3f(10.0f, 0.0f, 0.0f), r.vertices[4].position);
    EXPECT_FLOAT_EQ(10.0f, r.advances[0]);
    EXPECT_FLOAT_EQ(8.0f, r.advances[1]);
    EXPECT_EQ(Vector2f(10.0f, 0.0f), r.cursors[1]);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 18.0f, 16.0f), r.rect);
}

TEST_F(TextLayoutTest, MarkupSetsColoursSizesMaterialsOrFallsBackToText)
{
    const struct
    {
        const char* text;
        uint8_t r, g, b;
    } colours[] = {
        {"<color=#ff0000>a</color>", 255, 0, 0},
        {"<COLOR=Red>a</color>", 255, 0, 0},
        {"<color=\"red\">a</color>", 255, 0, 0},
        {"<color=nonsense>a</color>", 255, 255, 255},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.text);
        TextLayoutSettings settings = Rich();
        settings.color = 0xFF00FF00u; // green outside the tag
        const Result r = Lay(c.text, settings);
        const size_t a = std::string(c.text).find('>') + 1;
        EXPECT_EQ(ColorRGBA32(c.r, c.g, c.b, 255), r.vertices[a * 4].color);
        EXPECT_TRUE(IsDegenerate(r, 0));
        EXPECT_EQ(2u, r.tags.size());
    }
    {
        // A bold pair, then "<x>": an attribute name reads as a closing tag and unbalances
        // the markup, so every tag is text.
        const Result r = Lay("<b>b</b><x>", Rich());
        EXPECT_TRUE(r.tags.empty());
        for (int i = 0; i < 11; ++i)
            EXPECT_FALSE(IsDegenerate(r, i)) << i;
    }
    {
        TextLayoutSettings settings = Rich();
        settings.scaleFactor = 2.0f;
        const Result r = Lay("<size=20>b</size><size=0>b</size>", settings);
        ASSERT_EQ(4u, r.tags.size());
        EXPECT_EQ(40, r.tags[0].size);
        EXPECT_EQ(32, r.tags[2].size); // int(working size x scale factor)
    }
    {
        LogCapture log;
        const Result r = Lay("<material=9>a</material>", Rich());
        EXPECT_TRUE(log.Contains("Only 8 materials are allowed per TextMesh."));
        EXPECT_EQ(0, r.tags[0].material);
        EXPECT_EQ(6u, r.indices[0].size());
        EXPECT_EQ(1, r.materials);
    }
    {
        // Without rich text the tags are plain characters.
        const Result r = Lay("<b>a</b>");
        EXPECT_TRUE(r.tags.empty());
        EXPECT_FALSE(IsDegenerate(r, 0));
    }
}

TEST_F(TextLayoutTest, AQuadStandsOnTheBaselineWithItsUVRectangleInItsMaterial)
{
    const std::string text = "<quad material=1 size=32 x=0.5 y=0 width=0.5 height=0.5>";
    const Result r = Lay(text, Rich());
    ASSERT_EQ(2u, r.tags.size());
    EXPECT_EQ(static_cast<int32_t>(text.size()), r.tags[0].length);
    EXPECT_EQ(0, r.tags[1].length);
    EXPECT_EQ(2, r.materials);
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 0, 2, 3, 0}), r.indices[1]);
    EXPECT_TRUE(r.indices[0].empty());
    // The line's ascent at size 32 is 24: the baseline lies at 24.
    EXPECT_EQ(Vector3f(0.0f, -8.0f, 0.0f), r.vertices[0].position);
    EXPECT_EQ(Vector3f(32.0f, -8.0f, 0.0f), r.vertices[1].position);
    EXPECT_EQ(Vector3f(32.0f, 24.0f, 0.0f), r.vertices[2].position);
    EXPECT_EQ(Vector3f(0.0f, 24.0f, 0.0f), r.vertices[3].position);
    EXPECT_EQ(Vector2f(0.5f, 0.5f), r.vertices[0].uv0);
    EXPECT_EQ(Vector2f(1.0f, 0.5f), r.vertices[1].uv0);
    EXPECT_EQ(Vector2f(1.0f, 0.0f), r.vertices[2].uv0);
    EXPECT_EQ(Vector2f(0.5f, 0.0f), r.vertices[3].uv0);
    EXPECT_FLOAT_EQ(32.0f, r.advances[0]);
    for (size_t i = 1; i < text.size(); ++i)
        EXPECT_TRUE(IsDegenerate(r, static_cast<int>(i))) << i;

    // A quad of height 0 has width 0.
    const Result flat = Lay("<quad size=32 width=1 height=0>", Rich());
    EXPECT_FLOAT_EQ(0.0f, flat.advances[0]);
}

TEST_F(TextLayoutTest, WrappingBreaksWordsAtTheWidthAndNeverAtSpaces)
{
    TextLayoutSettings wrap;
    wrap.wrapWidth = 30.0f;
    {
        // One word of six: broken before the fourth character, which crosses 30.
        const Result r = Lay("bbbbbb", wrap);
        EXPECT_FALSE(r.fits);
        ASSERT_EQ(2u, r.lines.size());
        EXPECT_EQ(3, r.lines[1].startCharIndex);
        EXPECT_EQ(Vector2f(0.0f, 20.0f), r.cursors[3]);
    }
    {
        // Words move to the next line whole; the first line fits.
        const Result r = Lay("bb bb bb", wrap);
        EXPECT_TRUE(r.fits);
        ASSERT_EQ(3u, r.lines.size());
        EXPECT_EQ(3, r.lines[1].startCharIndex);
        EXPECT_EQ(6, r.lines[2].startCharIndex);
        EXPECT_FLOAT_EQ(0.0f, r.cursors[3].x);
    }
    {
        // A first character wider than the line leaves an empty line before it.
        const Result r = Lay("W", wrap);
        EXPECT_FALSE(r.fits);
        ASSERT_EQ(2u, r.lines.size());
        EXPECT_EQ(0, r.lines[0].startCharIndex);
        EXPECT_EQ(0, r.lines[1].startCharIndex);
    }
    {
        // Spaces past the width do not wrap; a wrapped line is aligned by its last word.
        TextLayoutSettings right = wrap;
        right.alignment = 2;
        const Result r = Lay("bb   bbb", right);
        EXPECT_TRUE(r.fits);
        ASSERT_EQ(2u, r.lines.size());
        EXPECT_EQ(5, r.lines[1].startCharIndex);
        EXPECT_FLOAT_EQ(-16.0f, r.cursors[0].x);
        EXPECT_EQ(1u, Lay("bb        ", wrap).lines.size());
    }
}

TEST_F(TextLayoutTest, TabsStopAtMultiplesOfTheTabWidth)
{
    TextLayoutSettings settings;
    settings.tabSize = 4; // 4 spaces of 8: stops every 32
    Result r = Lay("a\t", settings);
    EXPECT_FLOAT_EQ(22.0f, r.advances[1]);
    EXPECT_FLOAT_EQ(32.0f, r.cursors[2].x);
    r = Lay("bbbb\t", settings);
    EXPECT_FLOAT_EQ(32.0f, r.advances[4]);
    EXPECT_FLOAT_EQ(64.0f, r.cursors[5].x);
    settings.tabSize = 0;
    r = Lay("a\tb", settings);
    EXPECT_FLOAT_EQ(0.0f, r.advances[1]);
    EXPECT_FLOAT_EQ(10.0f, r.cursors[2].x);
}

TEST_F(TextLayoutTest, LinesBelowTheHeightLimitAreDroppedUnlessAsked)
{
    TextLayoutSettings settings;
    settings.heightLimit = 60.0f; // bottoms at 16, 36, 56, 76, ...
    Result r = Lay("a\nb\nc\nd\ne", settings);
    EXPECT_FALSE(r.fits);
    EXPECT_EQ(3u, r.lines.size());
    EXPECT_EQ(6u * 4, r.vertices.size());
    EXPECT_EQ(6u, r.cursors.size());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 10.0f, 56.0f), r.rect);
    settings.generateOutOfBounds = true;
    r = Lay("a\nb\nc\nd\ne", settings);
    EXPECT_FALSE(r.fits);
    EXPECT_EQ(5u, r.lines.size());
    EXPECT_FLOAT_EQ(80.0f, r.lines[4].topY);
}

TEST_F(TextLayoutTest, TooLongATextIsCutTo16382Characters)
{
    LogCapture log;
    const Result r = Lay(std::string(16383, 'b'));
    EXPECT_TRUE(log.Contains("String too long for TextMeshGenerator. Cutting off characters."));
    EXPECT_EQ(16382, r.count);
    EXPECT_EQ(16383u * 4, r.vertices.size());
}

TEST_F(TextLayoutTest, AnchorsAndPivotsPlaceTheTextRectangle)
{
    const Rectf rect(10.0f, 20.0f, 100.0f, 50.0f);
    EXPECT_EQ(Vector2f(10.0f, 20.0f), GetAnchorPoint(0, 10.0f, rect, true));
    EXPECT_EQ(Vector2f(60.0f, 40.0f), GetAnchorPoint(4, 10.0f, rect, true));
    EXPECT_EQ(Vector2f(110.0f, 60.0f), GetAnchorPoint(8, 10.0f, rect, true));
    EXPECT_EQ(Vector2f(0.0f, 0.0f), GetAnchorPoint(9, 10.0f, rect, true));
    const Rectf text(0.0f, 2.0f, 40.0f, 16.0f);
    EXPECT_EQ(Vector3f(-50.0f, -27.0f, 0.0f),
              GetPivotOffset(Vector2f(100.0f, 50.0f), text, 0, Vector2f(0.5f, 0.5f), true));
    EXPECT_EQ(Vector3f(100.0f, 32.0f, 0.0f),
              GetPivotOffset(Vector2f(100.0f, 50.0f), text, 8, Vector2f(0.0f, 1.0f), true));
}
