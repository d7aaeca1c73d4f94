// The engine record behind a managed GUIStyle: per-state backgrounds and text colours,
// border, margin, padding and overflow, font and text settings; drawing a control in the
// right state and measuring content. Text comes from the text module's cached generators,
// drawing goes through the GUI clip material. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/references/PPtr.h"

class Texture2D;
class TextMeshGenerator;
struct GUIState;
struct NativeGUIContent;
class UTF16String;
namespace TextRenderingPrivate {
class Font;
}

struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBA m_TextColor{0, 0, 0, 1};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    int32_t GetHorizontal() const { return m_Left + m_Right; }
    int32_t GetVertical() const { return m_Top + m_Bottom; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }
};

// Geometry of the text cursor and selection (pure, for drawing and tests). Rects are written
// into out (room for 3); the count is returned.
int CalcSelectionRects(const Vector2f& a, const Vector2f& b, float contentX, float contentWidth, float lineHeight,
                       Rectf* out);
// The cursor's x: one pixel left when it sits after the last character at the right edge.
float CalcCursorX(float x, int32_t index, int32_t textLength, const Rectf& rect);
// The composition underlines from a to b, one per line; stops after maxRects.
int CalcCompositionRects(Vector2f a, const Vector2f& b, float contentX, float contentWidth, float lineHeight,
                         Rectf* out, int maxRects);

class GUIStyle
{
public:
    EngineString m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    PPtr<TextRenderingPrivate::Font> m_Font;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset{0, 0};
    Vector2f m_ClipOffset{0, 0};
    float m_FixedWidth = 0;
    float m_FixedHeight = 0;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    // State i: m_Normal ... m_OnFocused; rect offset i: border, margin, padding, overflow.
    GUIStyleState& GetStyleState(int index) { return (&m_Normal)[index]; }
    RectOffset& GetRectOffset(int index) { return (&m_Border)[index]; }

    // The stored form (m_ClipOffset is not stored).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Drawing.
    static void Draw(GUIStyle& style, GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t id,
                     bool on);
    static void DrawInternal(GUIStyle& style, GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                             bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    static void Internal_DrawWithTextSelection(GUIStyle& style, GUIState& state, const Rectf& rect,
                                               const NativeGUIContent& content, bool isHover, bool isActive, bool on,
                                               bool hasKeyboardFocus, bool drawSelectionAsComposition, int32_t first,
                                               int32_t last, const ColorRGBA& cursorColor,
                                               const ColorRGBA& selectionColor);
    static void Internal_DrawCursor(GUIStyle& style, GUIState& state, const Rectf& rect,
                                    const NativeGUIContent& content, int32_t index, const ColorRGBA& cursorColor);

    // Measuring.
    static Vector2f GetCursorPixelPosition(GUIStyle& style, const Rectf& rect, const NativeGUIContent& content,
                                           int32_t index);
    static int32_t Internal_GetCursorStringIndex(GUIStyle& style, const Rectf& rect, const NativeGUIContent& content,
                                                 const Vector2f& position);
    static int32_t Internal_GetNumCharactersThatFitWithinWidth(GUIStyle& style, const UTF16String& text, float width);
    static Vector2f CalcSize(GUIStyle& style, const NativeGUIContent& content, const Vector2f& constraints);
    static float Internal_CalcHeight(GUIStyle& style, const NativeGUIContent& content, float width);
    static void Internal_CalcMinMaxWidth(GUIStyle& style, const NativeGUIContent& content, float& minWidth,
                                         float& maxWidth);
    static float GetLineHeight(GUIStyle& style);
    static void SetDefaultFont(TextRenderingPrivate::Font* font);

    // The style's font, else the GUI default font, else the built-in "Arial.ttf".
    TextRenderingPrivate::Font* GetFont() const;
    Rectf GetContentRect(const Rectf& rect) const;
    TextMeshGenerator* GetTextGenerator(GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                                        uint32_t color);
    // The state a control draws in.
    GUIStyleState& SelectState(const GUIState& guiState, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);

    // Where image and text go inside the content rect R.
    void CalcContentRects(const Rectf& R, Vector2f imageSize, const Vector2f& textSize, Rectf& imageRect,
                          Rectf& textRect, float& totalWidth, float& totalHeight) const;

    // Cursor and selection drawing, shared by the text-selection and cursor operations.
    void DrawCursorAndSelection(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t first,
                                int32_t last, const ColorRGBA& cursorColor, const ColorRGBA& selectionColor);
    void DrawTextComposition(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t first,
                             int32_t last, const GUIStyleState& drawn);
};

template <class TransferFunction> void GUIStyle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Normal, "m_Normal");
    transfer.Transfer(m_Hover, "m_Hover");
    transfer.Transfer(m_Active, "m_Active");
    transfer.Transfer(m_Focused, "m_Focused");
    transfer.Transfer(m_OnNormal, "m_OnNormal");
    transfer.Transfer(m_OnHover, "m_OnHover");
    transfer.Transfer(m_OnActive, "m_OnActive");
    transfer.Transfer(m_OnFocused, "m_OnFocused");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_Margin, "m_Margin");
    transfer.Transfer(m_Padding, "m_Padding");
    transfer.Transfer(m_Overflow, "m_Overflow");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
}
