// Game.SpriteTextB: the 64-bit twin of Game.SpriteText for grouped numbers: no prefix, and
// a separator glyph before every third digit place (places 3, 6, 9, ...). Every shown glyph
// takes the colour at each layout.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Material;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {

class SpriteTextB : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(SpriteTextB, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kSpriteCount = 10;
    static constexpr int32_t kAlignLeft = 0;
    static constexpr int32_t kAlignCentre = 2;
    static constexpr const char* kGlyphName = "Digit";
    static constexpr const char* kSeparatorName = "Separator";

    SpriteTextB();

    void Init();
    void SetText(int64_t value);
    int64_t GetValue() const { return m_Value; }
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
    Ref<VorlaEngine::Sprite> m_SeparatorSprite;
    bool m_LeadingZeros;
    VorlaEngine::Color m_Color;
    int32_t m_Alignment;
    int32_t m_SortingLayerId;
    int32_t m_SortingOrder;
    float m_Spacing;
    bool m_Proportional;
    Ref<VorlaEngine::Material> m_Material;
    float m_SeparatorWidth;
    VorlaEngine::Vector2 m_SeparatorOffset;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_DigitRenderers;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_DigitTransforms;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_SeparatorRenderers;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_SeparatorTransforms;
    int32_t m_DigitCount;
    int32_t m_SeparatorCount;
    int64_t m_Value;
    float m_Cursor;
    bool m_Initialised;
    Ref<VorlaEngine::Transform> m_OwnTransform;
    int32_t m_ShownDigits;
    float m_HalfWidest;
    int32_t m_Layer;

private:
    void Layout(int64_t value);
};

} // namespace Game
