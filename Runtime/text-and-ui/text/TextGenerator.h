// The engine half of the scripts' UI text generator: the result of the last population
// (vertices, one record per character and per line, the rectangle extents). A population
// runs layout passes with the UI's settings, searches the largest fitting size when best
// fit is on, places the text by anchor and pivot and turns it y-up. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/text-and-ui/text/UITextRecords.h"
#include "Runtime/text-and-ui/text/UIVertex.h"

namespace TextRenderingPrivate {
class Font;
}

// What one population is asked for, in the order the scripts pass it.
struct TextGenerationParameters
{
    const char* text = nullptr; // UTF-8
    size_t textBytes = 0;
    TextRenderingPrivate::Font* font = nullptr; // null: the population fails
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t fontSize = 0; // 0: a dynamic font's own size
    int32_t fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t bestFitMinSize = 0;
    int32_t bestFitMaxSize = 0;
    int32_t verticalOverflow = 0;   // 0 truncate, 1 overflow
    int32_t horizontalOverflow = 0; // 0 wrap, 1 overflow
    bool updateBounds = false;
    int32_t anchor = 0; // 0-8, upper left to lower right, row by row
    Vector2f extents;
    Vector2f pivot;
    bool snapOffset = false; // round the anchor and pivot offset to whole units (scripts: off)
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

class TextGenerator
{
public:
    static constexpr size_t kVerticesPerCharacter = 4;

    TextGenerator();

    // Fills the result; false (arrays untouched, counts 0) without a font.
    bool Populate(const TextGenerationParameters& parameters);

    bool IsGenerated() const { return m_Generated; }
    const Vector2f& GetExtents() const { return m_Extents; }
    int32_t GetVertexCount() const { return m_Generated ? m_VertexCount : 0; }
    int32_t GetCharacterCount() const { return m_Generated ? static_cast<int32_t>(m_Characters.size()) : 0; }
    int32_t GetLineCount() const { return m_Generated ? static_cast<int32_t>(m_Lines.size()) : 0; }
    // The size the last population laid its text out at (after best fit and scaling).
    int32_t GetFontSizeUsed() const { return m_FontSizeUsed; }
    // The arrays as the last successful population left them, whatever the generated flag.
    const dynamic_array<UIVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<UICharInfo>& GetCharacters() const { return m_Characters; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }

    // The vertex new slots are filled with: normal (0, 0, -1), opaque white, tangent
    // (1, 0, 0, -1), the rest zero.
    static const UIVertex& DefaultVertex();
    // Called with the size of every layout pass a population runs (tests and diagnostics);
    // null: none.
    typedef void (*PassObserver)(int32_t size);
    static void SetPassObserver(PassObserver observer);

    // UTF-8 to UTF-16 units; each malformed sequence and each encoded surrogate becomes
    // U+FFFD. Never more units than bytes.
    static void DecodeUtf8(const char* bytes, size_t length, dynamic_array<uint16_t>& units);

private:
    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<UICharInfo> m_Characters;
    dynamic_array<UILineInfo> m_Lines;
    bool m_Generated = false;
    Vector2f m_Extents;
    int32_t m_VertexCount = 0;
    int32_t m_FontSizeUsed = 0;
};
