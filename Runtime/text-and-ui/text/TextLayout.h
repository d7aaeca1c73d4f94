// One layout pass over a UTF-16 text: glyph quads (four vertices a character, degenerate
// for whitespace and markup), six 16-bit indices a visible glyph in up to eight material
// lists, per-character cursor positions, advances and sizes, line records and the text's
// extents. Rich-text markup: "b", "i", "color", "size", "material" and "quad". Coordinates
// grow right and down from the pen at (0, 0); callers flip y where they need it up. A pass
// lives on its caller's stack for one generation.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/text-and-ui/text/TextFormatStack.h"
#include "Runtime/text-and-ui/text/UIVertex.h"

struct CharacterInfo;
namespace TextRenderingPrivate {
class Font;
}

struct TextLayoutSettings
{
    TextRenderingPrivate::Font* font = nullptr;
    int32_t baseSize = 0; // 0: the font's size
    uint32_t color = 0xFFFFFFFFu;
    const uint16_t* text = nullptr;
    int32_t textLength = 0;
    bool richText = false;
    int32_t fontStyle = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    float pixelGrid = 1.0f;
    float sizeScale = 1.0f;
    int32_t alignment = 0; // 0 left, 1 centre, 2 right
    int32_t tabSize = 4;
    float wrapWidth = 0.0f;
    float heightLimit = 3.4028235e38f;
    bool pixelSnap = true;
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

struct TextLineInfo
{
    int32_t startCharIndex;
    int32_t height;
    float topY;
};

class TextLayout
{
public:
    static constexpr int kMaxMaterials = 8;

    // vertices: at least four a character plus four; fields the pass does not write keep
    // what the caller put there.
    TextLayout(const TextLayoutSettings& settings, dynamic_array<UIVertex>& vertices);

    bool Prepare();
    // The fits flag; false also when the pass stopped early.
    bool Run();
    Rectf GetTextRect() const;

    int32_t GetCharacterCount() const { return m_Count; }
    size_t GetVertexCount() const { return m_VertexCursor; }
    const dynamic_array<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const dynamic_array<float>& GetAdvances() const { return m_Advances; }
    const dynamic_array<float>& GetSizes() const { return m_Sizes; }
    const dynamic_array<TextLineInfo>& GetLines() const { return m_Lines; }
    const dynamic_array<RichTextTag>& GetTags() const { return m_Tags; }
    float GetTabWidth() const { return static_cast<float>(m_TabWidth); }

    // The scan of the markup into tag records; unbalanced markup gives none.
    static void ParseRichTextTags(const uint16_t* text, int32_t length, dynamic_array<RichTextTag>& tags);

private:
    float Snap(float value) const;
    float Metric(float metric, float size) const;
    const TextFormat& Current() const { return m_Formats.Top(); }
    void Degenerate(int32_t character);
    void MoveCharacters(int32_t first, int32_t last, float dx, float dy);
    bool ProcessMarkupAt(int32_t& i);
    bool EmitGlyph(uint16_t c, int32_t i);
    void EmitSpace(int32_t i);
    bool EmitTab(int32_t i);
    bool EndLine(int32_t i);
    bool WrapLine(int32_t i);
    // Places the line [first, end): shifted by dx for its alignment and down by its advance.
    bool FinishLine(int32_t first, int32_t end, float dx);
    // The horizontal shift that aligns a line measured from first to measuredTo.
    float LineShift(int32_t first, int32_t measuredTo) const;
    void AppendGlyphIndices(int32_t i);
    // The font's record of c at the size and style, remembered for the pass.
    const CharacterInfo* Glyph(uint16_t c, int32_t size, uint32_t style);

    TextLayoutSettings m_Settings;
    dynamic_array<uint16_t> m_Text;
    dynamic_array<UIVertex>& m_Vertices;
    dynamic_array<RichTextTag> m_Tags;
    dynamic_array<uint16_t> m_Indices[kMaxMaterials];
    dynamic_array<Vector2f> m_CursorPositions;
    dynamic_array<float> m_Advances;
    dynamic_array<float> m_Sizes;
    dynamic_array<TextLineInfo> m_Lines;
    TextFormatStack m_Formats;
    int32_t m_WorkingSize = 0;
    int32_t m_MaterialCount = 1;
    int32_t m_TabWidth = 0;
    int32_t m_Count = 0;
    size_t m_VertexCursor = 0;
    Vector3f m_Pen;
    int32_t m_LineStart = 0;
    int32_t m_WordStart = 0;
    float m_WordStartX = 0.0f;
    int32_t m_LastWordEnd = 0;
    int32_t m_SpaceCount = 0;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WidestLine = 0.0f;
    float m_SmallestTop = 3.4028235e38f;
    float m_LargestBottom = 0.0f;
    float m_PreviousDescent = 0.0f;
    float m_LastLineAdvance = 0.0f;
    int32_t m_PreviousChar = -1;
    size_t m_NextTag = 0;
    bool m_Fits = true;
    // Half-texel widening of glyph quads (fonts without padding), resolved once per pass:
    // the font texture cannot change once Prepare has cached the glyphs.
    bool m_TexelPadding = false;
    float m_TexelWidth = 0.0f;
    float m_TexelHeight = 0.0f;
    // The snapped ascent of the last size a cursor position was taken at.
    float m_AscentSize = -1.0f;
    float m_SnappedAscent = 0.0f;
    // Records of the ASCII codes at one size and style: the font's cache does not change
    // while the pass runs, so each code is looked up once.
    static const int kGlyphMemoSize = 128;
    const CharacterInfo* m_GlyphMemo[kGlyphMemoSize] = {};
    int32_t m_GlyphMemoFontSize = INT32_MIN;
    uint32_t m_GlyphMemoStyle = 0;
};

// Where text of height textHeight starts in rect (y down) for anchors 0-8.
Vector2f GetAnchorPoint(int anchor, float textHeight, const Rectf& rect, bool pixelSnap);
// The offset that places the text rectangle in extents for the anchor and pivot.
Vector3f GetPivotOffset(const Vector2f& extents, const Rectf& textRect, int anchor, const Vector2f& pivot,
                        bool snapped);
