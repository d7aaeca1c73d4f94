#include "Game/framework/sprites/SpriteTextB.h"

#include "Game/framework/sprites/SpriteGlyphs.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game {

using VorlaEngine::Color;
using VorlaEngine::Sprite;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

SpriteTextB::SpriteTextB()
{
    m_DigitSprites = Array<Ref<Sprite>>::New(kSpriteCount);
    m_Color = Color(1, 1, 1, 1);
    m_Proportional = true;
    m_DigitRenderers = Array<Ref<SpriteRenderer>>::New(0);
    m_DigitTransforms = Array<Ref<Transform>>::New(0);
    m_SeparatorRenderers = Array<Ref<SpriteRenderer>>::New(0);
    m_SeparatorTransforms = Array<Ref<Transform>>::New(0);
}

void SpriteTextB::Init()
{
    m_Layer = get_gameObject()->get_layer();
    m_OwnTransform = get_transform();
    m_HalfWidest = SpriteGlyphs::Widest(m_DigitSprites, m_HalfWidest) * 0.5f;
    m_Initialised = true;
}

void SpriteTextB::SetText(int64_t value)
{
    if (value == m_Value)
        return;
    Layout(value);
}

void SpriteTextB::Layout(int64_t value)
{
    if (!m_Initialised)
        Init();
    if (value < 0)
        value = 0;
    m_Value = value;
    m_ShownDigits = 0;
    m_Cursor = 0;
    for (int32_t k = 0; k < m_SeparatorRenderers->GetLength(); ++k)
        m_SeparatorRenderers[k]->set_enabled(false);
    int32_t separators = 0;
    int64_t place = 1;
    int64_t rest = value;
    for (int32_t i = 0; i < m_DigitCount; ++i, place = SpriteGlyphs::NextPlace(place)) {
        Ref<SpriteRenderer> renderer = m_DigitRenderers[i];
        if (i != 0 && place > value && !m_LeadingZeros) {
            renderer->set_enabled(false);
            continue;
        }
        ++m_ShownDigits;
        renderer->set_enabled(true);
        Ref<Sprite> sprite = m_DigitSprites[static_cast<int32_t>(rest % 10)];
        const float half = m_Spacing + (m_Proportional ? sprite->get_rect().width * 0.5f : m_HalfWidest);
        if (i >= 2 && i % 3 == 0) {
            m_Cursor -= m_SeparatorWidth + m_Spacing;
            Ref<SpriteRenderer> separator = m_SeparatorRenderers[separators];
            separator->set_enabled(true);
            separator->set_color(m_Color);
            m_SeparatorTransforms[separators]->set_localPosition(
                Vector3(m_Cursor + half + m_SeparatorOffset.x, m_SeparatorOffset.y, 0));
            ++separators;
        }
        m_Cursor -= half;
        renderer->set_sprite(sprite);
        renderer->set_color(m_Color);
        m_DigitTransforms[i]->set_localPosition(Vector3(m_Cursor, 0, 0));
        m_Cursor -= half;
        rest /= 10;
    }

    if (m_Alignment == kAlignLeft || m_Alignment == kAlignCentre) {
        const float dx = m_Alignment == kAlignLeft ? -m_Cursor : -m_Cursor * 0.5f;
        SpriteGlyphs::Shift(m_DigitTransforms, m_ShownDigits, dx);
        SpriteGlyphs::Shift(m_SeparatorTransforms, separators, dx);
    }
}

void SpriteTextB::SetColor(Color color)
{
    m_Color = color;
    SpriteGlyphs::SetColor(m_DigitRenderers, color);
    SpriteGlyphs::SetColor(m_SeparatorRenderers, color);
}

void SpriteTextB::SetSortingLayerId(int32_t id)
{
    m_SortingLayerId = id;
    SpriteGlyphs::SetSortingLayerId(m_DigitRenderers, id);
    SpriteGlyphs::SetSortingLayerId(m_SeparatorRenderers, id);
}

void SpriteTextB::SetSortingOrder(int32_t order)
{
    m_SortingOrder = order;
    SpriteGlyphs::SetSortingOrder(m_DigitRenderers, order);
    SpriteGlyphs::SetSortingOrder(m_SeparatorRenderers, order);
}

void SpriteTextB::SetDigitCount(int32_t count)
{
    if (!m_Initialised)
        Init();
    if (count <= 0 || count == m_DigitCount)
        return;
    SpriteGlyphs::DestroyAll(m_DigitTransforms);
    SpriteGlyphs::DestroyAll(m_SeparatorTransforms);
    m_DigitCount = count;
    m_SeparatorCount = (count - 1) / 3;
    m_DigitRenderers = Array<Ref<SpriteRenderer>>::New(count);
    m_DigitTransforms = Array<Ref<Transform>>::New(count);
    m_SeparatorRenderers = Array<Ref<SpriteRenderer>>::New(m_SeparatorCount);
    m_SeparatorTransforms = Array<Ref<Transform>>::New(m_SeparatorCount);
    const SpriteGlyphs::GlyphStyle style{m_Layer, m_Material, m_SortingLayerId, m_SortingOrder};
    int64_t place = 1;
    for (int32_t j = 0; j < count; ++j, place = SpriteGlyphs::NextPlace(place)) {
        SpriteGlyphs::MakeGlyph(SpriteGlyphs::Named(kGlyphName, place), style, m_DigitSprites[0], m_OwnTransform,
                                m_DigitRenderers, m_DigitTransforms, j);
    }
    for (int32_t k = 0; k < m_SeparatorCount; ++k) {
        SpriteGlyphs::MakeGlyph(SpriteGlyphs::Named(kSeparatorName, k), style, m_SeparatorSprite, m_OwnTransform,
                                m_SeparatorRenderers, m_SeparatorTransforms, k);
    }
    Layout(m_Value);
}

void SpriteTextB::Rebuild()
{
    const int32_t count = m_DigitCount;
    const int64_t value = m_Value;
    m_DigitRenderers = Array<Ref<SpriteRenderer>>::New(0);
    m_DigitTransforms = Array<Ref<Transform>>::New(0);
    m_DigitCount = 0;
    m_Value = 0;
    SpriteGlyphs::DestroyNamed(this, kGlyphName);
    SetDigitCount(count);
    SetText(value);
}

} // namespace Game

using Game::SpriteTextB;

TARNIC_DEFINE_CLASS(Game::SpriteTextB, "Game", "SpriteTextB", [](TarnicClassBuilder& b) {
    b.Field("digitSprites", &SpriteTextB::m_DigitSprites);
    b.Field("separatorSprite", &SpriteTextB::m_SeparatorSprite);
    b.Field("leadingZeros", &SpriteTextB::m_LeadingZeros);
    b.Field("color", &SpriteTextB::m_Color);
    b.Field("alignment", &SpriteTextB::m_Alignment);
    b.Field("sortingLayerId", &SpriteTextB::m_SortingLayerId);
    b.Field("sortingOrder", &SpriteTextB::m_SortingOrder);
    b.Field("spacing", &SpriteTextB::m_Spacing);
    b.Field("proportional", &SpriteTextB::m_Proportional);
    b.Field("material", &SpriteTextB::m_Material);
    b.Field("separatorWidth", &SpriteTextB::m_SeparatorWidth);
    b.Field("separatorOffset", &SpriteTextB::m_SeparatorOffset);
    b.Field("digitRenderers", &SpriteTextB::m_DigitRenderers);
    b.Field("digitTransforms", &SpriteTextB::m_DigitTransforms);
    b.Field("separatorRenderers", &SpriteTextB::m_SeparatorRenderers);
    b.Field("separatorTransforms", &SpriteTextB::m_SeparatorTransforms);
    b.Field("digitCount", &SpriteTextB::m_DigitCount);
    b.Field("separatorCount", &SpriteTextB::m_SeparatorCount);
    b.Field("value", &SpriteTextB::m_Value);
    b.Field("cursor", &SpriteTextB::m_Cursor);
    b.Field("initialised", &SpriteTextB::m_Initialised);
    b.Field("ownTransform", &SpriteTextB::m_OwnTransform);
    b.Field("shownDigits", &SpriteTextB::m_ShownDigits);
    b.Field("halfWidest", &SpriteTextB::m_HalfWidest);
    b.Field("layer", &SpriteTextB::m_Layer);
    TarnicAddConstructor<SpriteTextB>(b);
    TARNIC_METHOD(b, SpriteTextB, Init);
    TARNIC_METHOD(b, SpriteTextB, SetText);
    TARNIC_METHOD(b, SpriteTextB, SetDigitCount);
    TARNIC_METHOD(b, SpriteTextB, Rebuild);
})
