// Laid-out text kept as a ready mesh with its cursor positions, for text drawn every frame
// (the immediate-mode GUI). A global list serves repeated requests for the same text, font
// and settings; generators unused for more than five frames are freed. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"

class Mesh;
namespace TextRenderingPrivate {
class Font;
}

struct TextMeshRequest
{
    const uint16_t* text = nullptr;
    int32_t length = 0;
    TextRenderingPrivate::Font* font = nullptr; // null: the built-in "Arial.ttf"
    int32_t anchor = 0;                         // 0-8; 9 matches any cached anchor
    int32_t alignment = 0;                      // 3: the anchor's column
    bool richText = false;
    bool pixelCorrect = true;
    uint32_t color = 0xFFFFFFFFu;
    int32_t fontSize = 0;
    float wrapWidth = 0.0f;
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    float pixelsPerPoint = 1.0f;
    int32_t fontStyle = 0;
};

class TextMeshGenerator
{
public:
    static TextMeshGenerator* Get(const TextMeshRequest& request);
    static Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& screenRect, int32_t index);
    static int32_t GetCursorIndexAtPosition(const TextMeshGenerator& generator, const Rectf& screenRect,
                                            const Vector2f& point);
    // Frees the generators not asked for during more than five frames.
    static void EvictUnused();
    static void ClearAll();
    static size_t GetCachedCount();

    ~TextMeshGenerator();

    Mesh* GetMesh() const { return m_Mesh; }
    const Rectf& GetTextRect() const { return m_TextRect; }
    int32_t GetFontInstanceID() const { return m_Font; }
    int32_t GetFontSize() const { return m_FontSize; }
    int32_t GetFontStyle() const { return m_FontStyle; }
    int32_t GetAnchor() const { return m_Anchor; }
    int32_t GetAlignment() const { return m_Alignment; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    int32_t GetLastUsedFrame() const { return m_LastUsedFrame; }

private:
    TextMeshGenerator() = default;
    bool Matches(const TextMeshRequest& request, int32_t font, int32_t size, int32_t style) const;
    void Build();

    Mesh* m_Mesh = nullptr;
    int32_t m_Font = 0;
    Rectf m_TextRect;
    int32_t m_Anchor = 0;
    bool m_PixelCorrect = true;
    float m_WrapWidth = 0.0f;
    int32_t m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_RichText = false;
    int32_t m_FontSize = 0;
    float m_PixelsPerPoint = 1.0f;
    int32_t m_FontStyle = 0;
    uint32_t m_Color = 0xFFFFFFFFu;
    dynamic_array<uint16_t> m_Text{kMemLabelDynamicArray};
    dynamic_array<Vector2f> m_CursorPositions{kMemLabelDynamicArray};
    int32_t m_LastUsedFrame = 0;
};
