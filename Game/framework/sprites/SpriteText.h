// Game.SpriteText: draws a non-negative int out of sprite glyphs, one child object with its
// own sprite renderer per digit place (index 0 the units), laid out from the right of the
// object's origin with each glyph's advance taken from its sprite's rectangle, then moved
// for the alignment. An optional prefix glyph goes in front of the number.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Material;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {

class SpriteText : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteText, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kSpriteCount = 14;
    static constexpr int32_t kAlignLeft = 0;
    static constexpr int32_t kAlignRight = 1;
    static constexpr int32_t kAlignCentre = 2;
    // Glyph objects are named this followed by their place value; Rebuild finds them by it.
    static constexpr const char* kGlyphName = "Digit";

    SpriteText();

    void Init();
    void SetText(int32_t value);
    int32_t GetValue() const { return m_Value; }
    float GetTextWidth() const { return -m_Cursor; }
    VorlaEngine::Color GetColor() const { return m_Color; }
    void SetColor(VorlaEngine::Color color);
    void SetSortingLayerId(int32_t id);
    void SetSortingOrder(int32_t order);
    int32_t GetSortingLayerId() const { return m_SortingLayerId; }
    int32_t GetSortingOrder() const { return m_SortingOrder; }
    int32_t GetDigitCount() const { return m_DigitCount; }
    int32_t GetShownDigitCount() const { return m_ShownDigits; }
    void SetDigitCount(int32_t count);
    void Rebuild();

    Ref<Array<Ref<VorlaEngine::Sprite>>> m_DigitSprites;
    bool m_LeadingZeros;
    VorlaEngine::Color m_Color;
    int32_t m_Alignment;
    int32_t m_SortingLayerId;
    int32_t m_SortingOrder;
    float m_Spacing;
    bool m_Proportional;
    Ref<VorlaEngine::Material> m_Material;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_GlyphRenderers;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_GlyphTransforms;
    Ref<VorlaEngine::SpriteRenderer> m_PrefixRenderer;
    Ref<VorlaEngine::Transform> m_PrefixTransform;
    int32_t m_DigitCount;
    int32_t m_Value;
    float m_Cursor;
    bool m_Initialised;
    Ref<VorlaEngine::Transform> m_OwnTransform;
    bool m_HasPrefix;
    int32_t m_ShownDigits;
    float m_HalfWidest;
    int32_t m_Layer;

private:
    void Layout(int32_t value);
};

} // namespace Game
