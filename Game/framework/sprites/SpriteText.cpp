#include "Game/framework/sprites/SpriteText.h"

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

SpriteText::SpriteText()
{
    m_DigitSprites = Array<Ref<Sprite>>::New(kSpriteCount);
    m_Color = Color(1, 1, 1, 1);
    m_Proportional = true;
    m_GlyphRenderers = Array<Ref<SpriteRenderer>>::New(0);
    m_GlyphTransforms = Array<Ref<Transform>>::New(0);
}

void SpriteText::Init()
{
    m_Layer = get_gameObject()->get_layer();
    m_OwnTransform = get_transform();
    m_HasPrefix = VorlaEngine::Object::op_Implicit(m_PrefixTransform);
    m_HalfWidest = SpriteGlyphs::Widest(m_DigitSprites, m_HalfWidest) * 0.5f;
    m_Initialised = true;
}

void SpriteText::SetText(int32_t value)
{
    if (value == m_Value)
        return;
    Layout(value);
}

void SpriteText::Layout(int32_t value)
{
    if (!m_Initialised)
        Init();
    if (value < 0)
        value = 0;
    m_Value = value;
    m_ShownDigits = 0;
    m_Cursor = 0;
    int64_t place = 1;
    int32_t rest = value;
    for (int32_t i = 0; i < m_DigitCount; ++i, place = SpriteGlyphs::NextPlace(place)) {
        Ref<SpriteRenderer> renderer = m_GlyphRenderers[i];
        if (i != 0 && place > value && !m_LeadingZeros) {
            renderer->set_enabled(false);
            continue;
        }
        ++m_ShownDigits;
        renderer->set_enabled(true);
        Ref<Sprite> sprite = m_DigitSprites[rest % 10];
        const float half = m_Spacing + (m_Proportional ? sprite->get_rect().width * 0.5f : m_HalfWidest);
        m_Cursor -= half;
        renderer->set_sprite(sprite);
        m_GlyphTransforms[i]->set_localPosition(Vector3(m_Cursor, 0, 0));
        m_Cursor -= half;
        rest /= 10;
    }

    const float prefix = m_HasPrefix ? m_PrefixRenderer->get_sprite()->get_rect().width : 0.0f;
    switch (m_Alignment) {
    case kAlignLeft:
        if (m_HasPrefix) {
            m_PrefixTransform->set_localPosition(Vector3(prefix * 0.5f, 0, 0));
            m_Cursor -= prefix;
        }
        SpriteGlyphs::Shift(m_GlyphTransforms, m_ShownDigits, -m_Cursor);
        break;
    case kAlignCentre:
        if (m_HasPrefix) {
            m_PrefixTransform->set_localPosition(Vector3(m_Cursor * 0.5f, 0, 0));
            m_Cursor -= prefix;
        }
        SpriteGlyphs::Shift(m_GlyphTransforms, m_ShownDigits, -m_Cursor * 0.5f);
        break;
    case kAlignRight:
        // The prefix ends where the digits begin; the width counts all of it.
        if (m_HasPrefix) {
            m_PrefixTransform->set_localPosition(Vector3(m_Cursor - prefix * 0.5f, 0, 0));
            m_Cursor -= prefix;
        }
        break;
    default:
        break;
    }
}

void SpriteText::SetColor(Color color)
{
    m_Color = color;
    SpriteGlyphs::SetColor(m_GlyphRenderers, color);
    if (m_HasPrefix)
        m_PrefixRenderer->set_color(color);
}

void SpriteText::SetSortingLayerId(int32_t id)
{
    m_SortingLayerId = id;
    SpriteGlyphs::SetSortingLayerId(m_GlyphRenderers, id);
    if (m_HasPrefix)
        m_PrefixRenderer->set_sortingLayerID(id);
}

void SpriteText::SetSortingOrder(int32_t order)
{
    m_SortingOrder = order;
    SpriteGlyphs::SetSortingOrder(m_GlyphRenderers, order);
    if (m_HasPrefix)
        m_PrefixRenderer->set_sortingOrder(order);
}

void SpriteText::SetDigitCount(int32_t count)
{
    if (!m_Initialised)
        Init();
    if (count <= 0 || count == m_DigitCount)
        return;
    SpriteGlyphs::DestroyAll(m_GlyphTransforms);
    m_DigitCount = count;
    m_GlyphRenderers = Array<Ref<SpriteRenderer>>::New(count);
    m_GlyphTransforms = Array<Ref<Transform>>::New(count);
    const SpriteGlyphs::GlyphStyle style{m_Layer, m_Material, m_SortingLayerId, m_SortingOrder};
    int64_t place = 1;
    for (int32_t j = 0; j < count; ++j, place = SpriteGlyphs::NextPlace(place)) {
        SpriteGlyphs::MakeGlyph(SpriteGlyphs::Named(kGlyphName, place), style, m_DigitSprites[0], m_OwnTransform,
                                m_GlyphRenderers, m_GlyphTransforms, j);
    }
    Layout(m_Value);
}

void SpriteText::Rebuild()
{
    const int32_t count = m_DigitCount;
    const int32_t value = m_Value;
    m_GlyphRenderers = Array<Ref<SpriteRenderer>>::New(0);
    m_GlyphTransforms = Array<Ref<Transform>>::New(0);
    m_DigitCount = 0;
    m_Value = 0;
    m_PrefixRenderer = nullptr;
    m_PrefixTransform = nullptr;
    m_HasPrefix = false;
    m_Initialised = false;
    SpriteGlyphs::DestroyNamed(this, kGlyphName);
    SetDigitCount(count);
    SetText(value);
}

} // namespace Game

using Game::SpriteText;

TARNIC_DEFINE_CLASS(Game::SpriteText, "Game", "SpriteText", [](TarnicClassBuilder& b) {
    b.Field("digitSprites", &SpriteText::m_DigitSprites);
    b.Field("leadingZeros", &SpriteText::m_LeadingZeros);
    b.Field("color", &SpriteText::m_Color);
    b.Field("alignment", &SpriteText::m_Alignment);
    b.Field("sortingLayerId", &SpriteText::m_SortingLayerId);
    b.Field("sortingOrder", &SpriteText::m_SortingOrder);
    b.Field("spacing", &SpriteText::m_Spacing);
    b.Field("proportional", &SpriteText::m_Proportional);
    b.Field("material", &SpriteText::m_Material);
    b.Field("glyphRenderers", &SpriteText::m_GlyphRenderers);
    b.Field("glyphTransforms", &SpriteText::m_GlyphTransforms);
    b.Field("prefixRenderer", &SpriteText::m_PrefixRenderer);
    b.Field("prefixTransform", &SpriteText::m_PrefixTransform);
    b.Field("digitCount", &SpriteText::m_DigitCount);
    b.Field("value", &SpriteText::m_Value);
    b.Field("cursor", &SpriteText::m_Cursor);
    b.Field("initialised", &SpriteText::m_Initialised);
    b.Field("ownTransform", &SpriteText::m_OwnTransform);
    b.Field("hasPrefix", &SpriteText::m_HasPrefix);
    b.Field("shownDigits", &SpriteText::m_ShownDigits);
    b.Field("halfWidest", &SpriteText::m_HalfWidest);
    b.Field("layer", &SpriteText::m_Layer);
    TarnicAddConstructor<SpriteText>(b);
    TARNIC_METHOD(b, SpriteText, Init);
    TARNIC_METHOD(b, SpriteText, SetText);
    TARNIC_METHOD(b, SpriteText, SetDigitCount);
    TARNIC_METHOD(b, SpriteText, Rebuild);
})
