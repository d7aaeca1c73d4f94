#include "Runtime/text-and-ui/imgui/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/gui/DrawMeshImmediate.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/imgui/GUIClip.h"
#include "Runtime/text-and-ui/imgui/GUIContent.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/ITextRendering.h"
#include "Runtime/text-and-ui/text/TextLayout.h"
#include "Runtime/text-and-ui/text/TextMeshGenerator.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

namespace {

int32_t s_DefaultFont = 0;
int32_t s_BuiltinFont = 0;
StaticVertexFormat s_TextVertexFormat(13);

float Round(float v)
{
    return std::floor(v + 0.5f);
}

ColorRGBA HalveAlphaUnlessEnabled(ColorRGBA c, const GUIState& state)
{
    if (!state.enabled)
        c.a *= 0.5f;
    return c;
}

Texture2D* BackgroundOf(const GUIStyleState& s)
{
    return s.m_Background.Get();
}

Texture2D* ImageOf(const NativeGUIContent& content)
{
    if (content.image == 0)
        return nullptr;
    Object* object = PPtrToObject(content.image);
    return object != nullptr && IsDerivedFrom(object, Texture2D::kClassID) ? static_cast<Texture2D*>(object) : nullptr;
}

Vector2f ImageSizeOf(const NativeGUIContent& content)
{
    Texture2D* image = ImageOf(content);
    return image != nullptr
               ? Vector2f(static_cast<float>(image->GetDataWidth()), static_cast<float>(image->GetDataHeight()))
               : Vector2f(0, 0);
}

Vector2f TextSizeOf(const TextMeshGenerator* generator)
{
    return generator != nullptr ? Vector2f(generator->GetTextRect().width, generator->GetTextRect().height)
                                : Vector2f(0, 0);
}

Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}

void DrawClippedWhite(const Rectf& rect, const ColorRGBA& color)
{
    DrawGUITextureClipped(rect, GetWhiteTexture(), color, 0, 0, 0, 0);
}

void DrawTextMesh(GUIStyle& style, const Rectf& textRect, TextMeshGenerator& generator)
{
    Material* material = GetGUIClipTextMaterial();
    if (material == nullptr || generator.GetMesh() == nullptr || !IsGfxDevicePresent())
        return;
    static bool s_Prepared = false;
    if (!s_Prepared) {
        material->BuildProperties();
        material->UnshareMaterialData();
        s_Prepared = true;
    }
    material->SetColor(FastPropertyName("_Color").GetIndex(), ColorRGBA{1, 1, 1, 1});
    if (TextRenderingPrivate::Font* font = style.GetFont()) {
        Object* texture = PPtrToObject(font->GetTextureInstanceID());
        if (texture != nullptr && IsDerivedFrom(texture, Texture::kClassID))
            material->SetTexture(FastPropertyName("_MainTex").GetIndex(), static_cast<Texture*>(texture));
    }
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Vector2f anchor = GetAnchorPoint(generator.GetAnchor(), generator.GetTextRect().height, textRect, true);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(anchor.x, anchor.y, 0.0f));
    device.SetViewMatrix(view);
    ShaderPassState localState;
    ShaderPassState* global = GetGlobalShaderPassStatePtr();
    ShaderPassState& passState = global != nullptr ? *global : localState;
    for (int pass = 0; pass < material->GetPassCount(); ++pass) {
        if (const ChannelAssigns* channels = material->SetPass(pass, passState))
            DrawMeshImmediate(*channels, *generator.GetMesh(), s_TextVertexFormat.Get());
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

} // namespace

int CalcSelectionRects(const Vector2f& a, const Vector2f& b, float contentX, float contentWidth, float L, Rectf* out)
{
    if (a.y == b.y) {
        out[0] = Rectf(a.x, a.y, b.x - a.x + 1, L);
        return 1;
    }
    out[0] = Rectf(a.x, a.y, contentX + contentWidth - a.x, L);
    out[1] = Rectf(contentX, a.y + L, contentWidth, b.y - a.y - L);
    if (b.x == contentX)
        return 2;
    out[2] = Rectf(contentX, b.y, b.x - contentX + 1, L);
    return 3;
}

float CalcCursorX(float x, int32_t index, int32_t textLength, const Rectf& rect)
{
    return index == textLength && x >= rect.x + rect.width ? x - 1.0f : x;
}

int CalcCompositionRects(Vector2f a, const Vector2f& b, float contentX, float contentWidth, float L, Rectf* out,
                         int maxRects)
{
    if (maxRects <= 0)
        return 0;
    const float t = std::max(0.03f * L, 1.0f);
    const float o = 0.95f * L - t;
    // A line height of 0 or less would never reach the last line: step at least 1.
    const float step = std::max(std::ceil(L), 1.0f);
    float xStart = a.x;
    int count = 0;
    while (static_cast<double>(a.y) < static_cast<double>(b.y) - 0.01 && count < maxRects - 1) {
        out[count++] = Rectf(xStart, a.y + o, contentX + contentWidth - xStart + 1, t);
        a.y += step;
        xStart = contentX;
    }
    out[count++] = Rectf(xStart, a.y + o, b.x - xStart + 1, t);
    return count;
}

TextRenderingPrivate::Font* GUIStyle::GetFont() const
{
    using TextRenderingPrivate::Font;
    for (int32_t id : {m_Font.GetInstanceID(), s_DefaultFont}) {
        if (id == 0)
            continue;
        Object* object = PPtrToObject(id);
        if (object != nullptr && IsDerivedFrom(object, Font::kClassID))
            return static_cast<Font*>(object);
    }
    Object* builtin = s_BuiltinFont != 0 ? PPtrToObject(s_BuiltinFont) : nullptr;
    if (builtin == nullptr) {
        builtin = GetBuiltinResourceTable().GetResource(Font::kClassID, "Arial.ttf");
        s_BuiltinFont = builtin != nullptr ? builtin->GetInstanceID() : 0;
    }
    if (builtin == nullptr || !IsDerivedFrom(builtin, Font::kClassID)) {
        ErrorString("Couldn't load default font or font material!");
        return nullptr;
    }
    return static_cast<Font*>(builtin);
}

void GUIStyle::SetDefaultFont(TextRenderingPrivate::Font* font)
{
    s_DefaultFont = font != nullptr ? font->GetInstanceID() : 0;
}

float GUIStyle::GetLineHeight(GUIStyle& style)
{
    TextRenderingPrivate::Font* font = style.GetFont();
    if (font == nullptr)
        return 0.0f;
    if (style.m_FontSize != 0 && font->GetFontSize() != 0)
        return static_cast<float>(std::min(style.m_FontSize, 500)) * font->GetLineSpacing() /
               static_cast<float>(font->GetFontSize());
    return font->GetLineSpacing();
}

Rectf GUIStyle::GetContentRect(const Rectf& r) const
{
    return Rectf(r.x + m_Padding.m_Left, r.y + m_Padding.m_Top, r.width - m_Padding.GetHorizontal(),
                 r.height - m_Padding.GetVertical());
}

TextMeshGenerator* GUIStyle::GetTextGenerator(GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                                              uint32_t color)
{
    TextRendering::ITextRendering* text = GetTextRenderingInterface();
    if (text == nullptr)
        return nullptr;
    float wrapWidth = 0.0f;
    if (m_WordWrap) {
        if (m_ImagePosition == 2)
            return nullptr;
        const Rectf content_ = GetContentRect(rect);
        wrapWidth = content_.width;
        const Vector2f image = ImageSizeOf(content);
        if (m_ImagePosition == 0 && image.x > 0 && image.y > 0) {
            const float k = std::clamp(std::min(content_.width / image.x, content_.height / image.y), 0.0f, 1.0f);
            wrapWidth -= Round(image.x * k);
        }
    }
    TextMeshRequest request;
    request.text = content.text.text;
    request.length = content.text.length;
    request.font = GetFont();
    request.anchor = m_Alignment;
    request.alignment = 3;
    request.richText = m_RichText;
    request.pixelCorrect = true;
    request.color = color;
    request.fontSize = m_FontSize;
    request.wrapWidth = wrapWidth;
    request.tabSize = 16.0f;
    request.lineSpacing = 1.0f;
    request.pixelsPerPoint = state.pixelsPerPoint;
    request.fontStyle = m_FontStyle;
    return text->GetTextMeshGenerator(request);
}

GUIStyleState& GUIStyle::SelectState(const GUIState& guiState, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus)
{
    GUIStyleState& hover = on ? m_OnHover : m_Hover;
    GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    GUIStyleState& active = on ? m_OnActive : m_Active;
    GUIStyleState* candidate = isHover && BackgroundOf(hover) != nullptr ? &hover : nullptr;
    if (hasKeyboardFocus) {
        if (BackgroundOf(focused) != nullptr)
            candidate = &focused;
        else if (BackgroundOf(hover) != nullptr)
            candidate = &hover;
    }
    if (isHover && isActive && BackgroundOf(active) != nullptr)
        candidate = &active;
    if (!guiState.enabled)
        candidate = nullptr;
    if (candidate != nullptr && BackgroundOf(*candidate) != nullptr)
        return *candidate;
    if (on && BackgroundOf(m_OnNormal) != nullptr)
        return m_OnNormal;
    return m_Normal;
}

void GUIStyle::CalcContentRects(const Rectf& R, Vector2f I, const Vector2f& T, Rectf& IR, Rectf& TR, float& W,
                                float& H) const
{
    IR = TR = Rectf();
    auto scale = [&I](float k) { I = Vector2f(Round(I.x * k), Round(I.y * k)); };
    switch (m_ImagePosition) {
    case 0:
        if (I.x > 0)
            scale(std::clamp(std::min((R.width - T.x) / I.x, R.height / I.y), 0.0f, 1.0f));
        W = I.x + T.x;
        H = std::max(I.y, T.y);
        break;
    case 1:
        if (I.x > 0)
            scale(std::clamp(std::min(R.width / I.x, (R.height - T.y) / I.y), 0.0f, 1.0f));
        W = std::max(I.x, T.x);
        H = I.y + T.y;
        break;
    case 2:
        if (I.x > 0)
            scale(std::min(std::min(R.width / I.x, R.height / I.y), 1.0f));
        W = I.x;
        H = I.y;
        break;
    case 3:
        W = T.x;
        H = T.y;
        break;
    default:
        W = H = 0;
        return;
    }
    float h = 0, v = 0;
    if (m_Alignment >= 0 && m_Alignment <= 8) {
        h = (m_Alignment % 3) * 0.5f;
        v = (m_Alignment / 3) * 0.5f;
    }
    const float x = Round(R.x + h * (R.width - W) + m_ContentOffset.x);
    const float y = Round(R.y + v * (R.height - H) + m_ContentOffset.y);
    switch (m_ImagePosition) {
    case 0:
        if (I.x > 0)
            IR = Rectf(x, y + (H - I.y) * 0.5f, I.x, I.y);
        if (T.x > 0)
            TR = Rectf(I.x > 0 ? x + I.x + 1 : x, y + (H - T.y) * 0.5f, T.x, T.y);
        break;
    case 1:
        if (I.x > 0)
            IR = Rectf(Round(x + (W - I.x) * 0.5f), y, I.x, I.y);
        if (T.x > 0)
            TR = Rectf(Round(x + (W - T.x) * 0.5f), y + I.y, T.x, T.y);
        break;
    case 2:
        if (I.x > 0)
            IR = Rectf(Round(x + (W - I.x) * 0.5f), y, I.x, I.y);
        break;
    case 3:
        if (T.x > 0)
            TR = Rectf(x, y, T.x, T.y);
        break;
    }
}

void GUIStyle::Draw(GUIStyle& style, GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t id,
                    bool on)
{
    const InputEvent& event = *state.currentEvent;
    const float mx = event.position[0], my = event.position[1];
    const bool mouseOver = mx >= rect.x && mx < rect.x + rect.width && my >= rect.y && my < rect.y + rect.height;
    const int32_t hot = state.shared->hotControl;
    bool isHover = false;
    if (mouseOver && state.clipState.IsMouseInside()) {
        state.mouseUsed = 1;
        isHover = id == hot || hot == 0;
    }
    const bool isActive = id == hot && mouseOver && state.enabled;
    const bool hasKeyboardFocus = id == state.keyboardControl && state.enabled;
    DrawInternal(style, state, rect, content, isHover, isActive, on, hasKeyboardFocus);
}

namespace {

Rectf PixelRect(const GUIStyle& style, const Rectf& rect)
{
    const float w = style.m_FixedWidth != 0 ? style.m_FixedWidth : rect.width;
    const float h = style.m_FixedHeight != 0 ? style.m_FixedHeight : rect.height;
    const float x0 = Round(rect.x), y0 = Round(rect.y), x1 = Round(rect.x + w), y1 = Round(rect.y + h);
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

void DrawBackground(GUIStyle& style, GUIState& state, const Rectf& r, const GUIStyleState& s)
{
    SetGUIClipRect(state.clipState.visibleRect);
    Texture2D* background = BackgroundOf(s);
    if (background == nullptr)
        return;
    const ColorRGBA color = HalveAlphaUnlessEnabled(state.color * state.backgroundColor, state);
    const RectOffset& o = style.m_Overflow;
    DrawGUITextureClipped(Rectf(r.x - o.m_Left, r.y - o.m_Top, r.width + o.GetHorizontal(), r.height + o.GetVertical()),
                          background, color, style.m_Border.m_Left, style.m_Border.m_Right, style.m_Border.m_Top,
                          style.m_Border.m_Bottom);
}

void DrawContent(GUIStyle& style, GUIState& state, const Rectf& r, const NativeGUIContent& content,
                 const GUIStyleState& s)
{
    const ColorRGBA color = HalveAlphaUnlessEnabled(state.color * state.contentColor, state);
    const ColorRGBA textColor = HalveAlphaUnlessEnabled(s.m_TextColor * (state.color * state.contentColor), state);
    TextMeshGenerator* generator = nullptr;
    if (style.m_ImagePosition != 2 && !content.text.IsEmpty())
        generator = style.GetTextGenerator(state, r, content, GUIColorToUInt32(textColor));
    Texture2D* image = style.m_ImagePosition != 3 ? ImageOf(content) : nullptr;
    const Vector2f imageSize = image != nullptr ? ImageSizeOf(content) : Vector2f(0, 0);
    const Rectf contentRect = style.GetContentRect(r);
    Rectf imageRect, textRect;
    float totalWidth = 0, totalHeight = 0;
    style.CalcContentRects(contentRect, imageSize, TextSizeOf(generator), imageRect, textRect, totalWidth, totalHeight);
    const Rectf& visible = state.clipState.visibleRect;
    bool narrowed = false;
    if (style.m_TextClipping != 0 && (totalWidth > contentRect.width || totalHeight > contentRect.height)) {
        const Rectf moved(contentRect.x + style.m_ContentOffset.x + style.m_ClipOffset.x,
                          contentRect.y + style.m_ContentOffset.y + style.m_ClipOffset.y, contentRect.width,
                          contentRect.height);
        const Rectf clip = Intersect(moved, visible);
        if (clip.width <= 0 || clip.height <= 0)
            return;
        SetGUIClipRect(clip);
        narrowed = true;
    } else {
        SetGUIClipRect(visible);
    }
    if (generator != nullptr && textRect.width != 0)
        DrawTextMesh(style, textRect, *generator);
    if (image != nullptr && imageRect.width != 0)
        DrawGUITextureClipped(imageRect, image, color, 0, 0, 0, 0);
    if (narrowed)
        SetGUIClipRect(visible);
}

} // namespace

void GUIStyle::DrawInternal(GUIStyle& style, GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                            bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    const Rectf r = PixelRect(style, rect);
    const Rectf& v = state.clipState.visibleRect;
    if (r.y + r.height < v.y || r.y > v.y + v.height)
        return;
    const GUIStyleState& s = style.SelectState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(style, state, r, s);
    DrawContent(style, state, r, content, s);
}

void GUIStyle::Internal_DrawWithTextSelection(GUIStyle& style, GUIState& state, const Rectf& rect,
                                              const NativeGUIContent& content, bool isHover, bool isActive, bool on,
                                              bool hasKeyboardFocus, bool drawSelectionAsComposition, int32_t first,
                                              int32_t last, const ColorRGBA& cursorColor,
                                              const ColorRGBA& selectionColor)
{
    const float w = style.m_FixedWidth != 0 ? style.m_FixedWidth : rect.width;
    const float h = style.m_FixedHeight != 0 ? style.m_FixedHeight : rect.height;
    const Rectf r(Round(rect.x), Round(rect.y), Round(w), Round(h));
    const GUIStyleState& s = style.SelectState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(style, state, r, s);
    if (hasKeyboardFocus) {
        if (drawSelectionAsComposition) {
            style.DrawTextComposition(state, r, content, first, last, s);
            first = last;
        }
        style.DrawCursorAndSelection(state, r, content, first, last, cursorColor, selectionColor);
    }
    DrawContent(style, state, r, content, s);
}

namespace {

// The rect the cursor drawing clips to and takes its content x and width from; the
// visible rect is restored by the caller.
Rectf CursorClipRect(GUIStyle& style, GUIState& state, const Rectf& rect)
{
    const Rectf contentRect = style.GetContentRect(rect);
    if (style.m_TextClipping == 0)
        return contentRect;
    Rectf clip = Intersect(contentRect, state.clipState.visibleRect);
    clip.x += style.m_ContentOffset.x + style.m_ClipOffset.x;
    clip.y += style.m_ContentOffset.y + style.m_ClipOffset.y;
    SetGUIClipRect(clip);
    return clip;
}

Vector2f CursorPoint(GUIStyle& style, const Rectf& rect, const NativeGUIContent& content, int32_t index)
{
    const Vector2f p = GUIStyle::GetCursorPixelPosition(style, rect, content, index);
    return Vector2f(p.x - style.m_ClipOffset.x, p.y - style.m_ClipOffset.y);
}

} // namespace

void GUIStyle::DrawCursorAndSelection(GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                                      int32_t first, int32_t last, const ColorRGBA& cursorColor,
                                      const ColorRGBA& selectionColor)
{
    if (!state.enabled)
        return;
    const float L = GetLineHeight(*this);
    const Rectf area = CursorClipRect(*this, state, rect);
    if (first == last) {
        const Vector2f p = CursorPoint(*this, rect, content, first);
        const float x = CalcCursorX(p.x, first, content.text.length, rect);
        DrawClippedWhite(Rectf(x, p.y, 1, L), cursorColor * state.color);
    } else {
        const ColorRGBA color = selectionColor * state.color;
        const Vector2f a = CursorPoint(*this, rect, content, std::min(first, last));
        const Vector2f b = CursorPoint(*this, rect, content, std::max(first, last));
        Rectf rects[3];
        const int count = CalcSelectionRects(a, b, area.x, area.width, L, rects);
        for (int i = 0; i < count; ++i)
            DrawClippedWhite(rects[i], color);
    }
    SetGUIClipRect(state.clipState.visibleRect);
}

void GUIStyle::DrawTextComposition(GUIState& state, const Rectf& rect, const NativeGUIContent& content, int32_t first,
                                   int32_t last, const GUIStyleState& drawn)
{
    if (!state.enabled)
        return;
    const float L = GetLineHeight(*this);
    const Rectf area = CursorClipRect(*this, state, rect);
    const ColorRGBA color = drawn.m_TextColor * state.color * state.contentColor;
    const Vector2f a = CursorPoint(*this, rect, content, std::min(first, last));
    const Vector2f b = CursorPoint(*this, rect, content, std::max(first, last));
    Rectf rects[64];
    const int count = CalcCompositionRects(a, b, area.x, area.width, L, rects, 64);
    for (int i = 0; i < count; ++i)
        DrawClippedWhite(rects[i], color);
    SetGUIClipRect(state.clipState.visibleRect);
}

void GUIStyle::Internal_DrawCursor(GUIStyle& style, GUIState& state, const Rectf& rect, const NativeGUIContent& content,
                                   int32_t index, const ColorRGBA& cursorColor)
{
    if (!state.enabled)
        return;
    const Vector2f p = CursorPoint(style, rect, content, index);
    DrawClippedWhite(Rectf(p.x, p.y, 1, GetLineHeight(style)), cursorColor * state.color);
}

namespace {

uint32_t MeasureColor(const GUIStyle& style, const GUIState& state)
{
    return GUIColorToUInt32(
        HalveAlphaUnlessEnabled(state.color * state.contentColor * style.m_Normal.m_TextColor, state));
}

} // namespace

Vector2f GUIStyle::GetCursorPixelPosition(GUIStyle& style, const Rectf& rect, const NativeGUIContent& content,
                                          int32_t index)
{
    GUIState& state = GetGUIState();
    TextMeshGenerator* generator = style.GetTextGenerator(state, rect, content, MeasureColor(style, state));
    if (generator == nullptr)
        return Vector2f(0, 0);
    const Vector2f p = GetTextRenderingInterface()->GetCursorPosition(*generator, style.GetContentRect(rect), index);
    return Vector2f(p.x + style.m_ContentOffset.x + style.m_ClipOffset.x,
                    p.y + style.m_ContentOffset.y + style.m_ClipOffset.y);
}

int32_t GUIStyle::Internal_GetCursorStringIndex(GUIStyle& style, const Rectf& rect, const NativeGUIContent& content,
                                                const Vector2f& position)
{
    GUIState& state = GetGUIState();
    TextMeshGenerator* generator = style.GetTextGenerator(state, rect, content, MeasureColor(style, state));
    if (generator == nullptr)
        return 0;
    const Vector2f local(position.x - style.m_ContentOffset.x - style.m_ClipOffset.x,
                         position.y - style.m_ContentOffset.y - style.m_ClipOffset.y);
    return GetTextRenderingInterface()->GetCursorIndex(*generator, style.GetContentRect(rect), local);
}

int32_t GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(GUIStyle& style, const UTF16String& text, float width)
{
    TextRendering::ITextRendering* rendering = GetTextRenderingInterface();
    TextRenderingPrivate::Font* font = rendering != nullptr ? style.GetFont() : nullptr;
    if (font == nullptr)
        return 0;
    return rendering->GetNumCharactersThatFitWithinWidth(*font, text.text, text.length, style.m_FontSize,
                                                         style.m_FontStyle, width - style.m_Padding.GetHorizontal());
}

void GUIStyle::Internal_CalcMinMaxWidth(GUIStyle& style, const NativeGUIContent& content, float& minWidth,
                                        float& maxWidth)
{
    if (style.m_FixedWidth != 0) {
        minWidth = maxWidth = style.m_FixedWidth;
        return;
    }
    TextRendering::ITextRendering* rendering = GetTextRenderingInterface();
    if (rendering == nullptr)
        return;
    GUIState& state = GetGUIState();
    TextMeshRequest request;
    request.text = content.text.text;
    request.length = content.text.length;
    request.font = style.GetFont();
    request.anchor = style.m_Alignment;
    request.alignment = 3;
    request.richText = style.m_RichText;
    request.pixelCorrect = true;
    request.tabSize = 16.0f;
    request.pixelsPerPoint = state.pixelsPerPoint;
    request.fontSize = style.m_FontSize;
    request.fontStyle = style.m_FontStyle;
    const TextMeshGenerator* generator = rendering->GetTextMeshGenerator(request);
    const float width = generator != nullptr ? generator->GetTextRect().width : 0.0f;
    maxWidth = width;
    minWidth = style.m_WordWrap ? std::min(width, 32.0f) : width;
    if (ImageOf(content) != nullptr) {
        const float iw = ImageSizeOf(content).x;
        switch (style.m_ImagePosition) {
        case 2:
            minWidth = maxWidth = iw;
            break;
        case 1:
            minWidth = std::max(minWidth, iw);
            maxWidth = std::max(maxWidth, iw);
            break;
        case 0:
            minWidth += iw;
            maxWidth += iw;
            break;
        }
    }
    minWidth += style.m_Padding.GetHorizontal();
    maxWidth += style.m_Padding.GetHorizontal();
}

float GUIStyle::Internal_CalcHeight(GUIStyle& style, const NativeGUIContent& content, float width)
{
    if (style.m_FixedHeight != 0)
        return style.m_FixedHeight;
    GUIState& state = GetGUIState();
    const float ih = ImageSizeOf(content).y;
    const TextMeshGenerator* generator =
        style.GetTextGenerator(state, Rectf(0, 0, width, 1000), content, MeasureColor(style, state));
    const float th = TextSizeOf(generator).y;
    float height = 0;
    switch (style.m_ImagePosition) {
    case 0:
        height = std::max(th, ih);
        break;
    case 1:
        height = ih + th;
        break;
    case 2:
        height = ih;
        break;
    case 3:
        height = th;
        break;
    }
    return height + style.m_Padding.GetVertical();
}

Vector2f GUIStyle::CalcSize(GUIStyle& style, const NativeGUIContent& content, const Vector2f& constraints)
{
    if (style.m_FixedWidth != 0 && style.m_FixedHeight != 0)
        return Vector2f(style.m_FixedWidth, style.m_FixedHeight);
    GUIState& state = GetGUIState();
    const bool hasText = !content.text.IsEmpty();
    const bool hasImage = ImageOf(content) != nullptr;
    Vector2f T(0, 0), I(0, 0);
    if (hasText && style.m_ImagePosition != 2)
        T = TextSizeOf(style.GetTextGenerator(state, Rectf(0, 0, 0, 0), content, MeasureColor(style, state)));
    if (hasImage && style.m_ImagePosition != 3)
        I = ImageSizeOf(content);
    const float cw = constraints.x, ch = constraints.y;
    auto toWidth = [&I](float w) {
        I.y = I.y * w / I.x;
        I.x = w;
    };
    auto toHeight = [&I](float h) {
        I.x = I.x * h / I.y;
        I.y = h;
    };
    Vector2f size(0, 0);
    switch (style.m_ImagePosition) {
    case 0:
        if (I.x > 0) {
            if (ch > 0 && I.y > ch) {
                if (cw > 0 && T.x + I.x > cw) {
                    if (ch / I.y < cw / I.x)
                        toHeight(ch);
                    else
                        toWidth(cw - T.x);
                } else {
                    toHeight(ch);
                }
            } else if (cw > 0 && T.x + I.x > cw) {
                toWidth(cw - T.x);
            }
        }
        size = Vector2f(T.x + I.x, std::max(T.y, I.y));
        break;
    case 1:
        if (I.y > 0) {
            if (ch > 0 && T.y + I.y > ch) {
                if (cw > 0 && I.x > cw) {
                    if (ch / I.y < cw / I.x)
                        toHeight(ch - T.y);
                    else
                        toWidth(cw);
                } else {
                    toHeight(ch - T.y);
                }
            } else if (cw > 0 && T.x > cw) {
                toWidth(cw);
            }
        }
        size = Vector2f(std::max(T.x, I.x), T.y + I.y);
        break;
    case 2:
        size = I;
        break;
    case 3:
        size = T;
        break;
    }
    if (style.m_ImagePosition != 2 && !hasText && !hasImage)
        size.y = GetLineHeight(style);
    size.x += style.m_Padding.GetHorizontal();
    size.y += style.m_Padding.GetVertical();
    if (style.m_FixedWidth != 0)
        size.x = style.m_FixedWidth;
    if (style.m_FixedHeight != 0)
        size.y = style.m_FixedHeight;
    return size;
}
