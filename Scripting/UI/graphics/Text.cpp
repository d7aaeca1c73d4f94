#include "Scripting/UI/graphics/Text.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace VorlaEngine::UI {

Text::Text() : m_FontSize(14), m_Alignment(TextAnchor::UpperLeft), m_Extents(kDefaultWidth, kDefaultHeight)
{
    m_Text = System::String::get_Empty();
}

void Text::set_text(Ref<System::String> value)
{
    if (!value)
        value = System::String::get_Empty();
    if (System::String::op_Equality(m_Text, value))
        return;
    m_Text = value;
    SetVerticesDirty();
}

void Text::set_font(Ref<Font> value)
{
    if (m_Font.Get() == value.Get())
        return;
    m_Font = value;
    SetVerticesDirty();
    // The font's texture is what the renderer draws with.
    SetMaterialDirty();
}

Ref<Texture> Text::get_mainTexture()
{
    if (Object::op_Implicit(m_Font)) {
        Ref<Material> material = m_Font->get_material();
        if (Object::op_Implicit(material)) {
            Ref<Texture> texture = material->get_mainTexture();
            if (Object::op_Implicit(texture))
                return texture;
        }
    }
    if (Object::op_Implicit(m_Material))
        return m_Material->get_mainTexture();
    return Graphic::get_mainTexture();
}

void Text::set_fontSize(int32_t value)
{
    if (m_FontSize == value)
        return;
    m_FontSize = value;
    SetVerticesDirty();
}

void Text::set_alignment(TextAnchor value)
{
    if (m_Alignment == value)
        return;
    m_Alignment = value;
    SetVerticesDirty();
}

Ref<TextGenerator> Text::get_cachedTextGenerator()
{
    if (!m_TextCache)
        m_TextCache = TarnicNew<TextGenerator>(m_Text->GetLength());
    return m_TextCache;
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
{
    TextGenerationSettings s = TextGenerationSettings();
    s.font = m_Font;
    s.color = m_Color;
    const bool dynamic = Object::op_Implicit(m_Font) && m_Font->get_dynamic();
    // Static fonts draw at their own size.
    s.fontSize = dynamic ? m_FontSize : 0;
    s.lineSpacing = 1.0f;
    s.richText = true;
    s.scaleFactor = 1.0f;
    s.fontStyle = FontStyle::Normal;
    s.anchor = m_Alignment;
    s.updateBounds = false;
    s.verticalOverflow = 1;
    s.horizontalOverflow = 1;
    s.extents = extents;
    s.pivot = Vector2(0.5f, 0.5f);
    s.generateOutOfBounds = true;
    return s;
}

float Text::get_preferredWidth()
{
    if (!Object::op_Implicit(m_Font))
        return 0.0f;
    return get_cachedTextGenerator()->GetPreferredWidth(m_Text, GetGenerationSettings(Vector2::get_zero()));
}

float Text::get_preferredHeight()
{
    if (!Object::op_Implicit(m_Font))
        return 0.0f;
    return get_cachedTextGenerator()->GetPreferredHeight(m_Text, GetGenerationSettings(m_Extents));
}

void Text::OnDestroy()
{
    if (m_TextCache)
        m_TextCache->Dispose();
    m_TextCache = nullptr;
}

void Text::OnPopulateMesh(Ref<VertexHelper> helper)
{
    helper->Clear();
    if (!Object::op_Implicit(m_Font))
        return;
    Ref<TextGenerator> generator = get_cachedTextGenerator();
    generator->Populate(m_Text, GetGenerationSettings(m_Extents));
    Ref<List<UIVertex>> vertices = generator->get_verts();
    // The generator's list may end past the visible characters (a closing cursor quad).
    int32_t quads = generator->get_characterCountVisible();
    if (quads > vertices->get_Count() / 4)
        quads = vertices->get_Count() / 4;
    Ref<Array<UIVertex>> corners = Array<UIVertex>::New(4);
    for (int32_t q = 0; q < quads; ++q) {
        for (int32_t i = 0; i < 4; ++i)
            corners[i] = vertices->get_Item(q * 4 + i);
        helper->AddQuad(corners);
    }
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::Text;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::Text, "VorlaEngine.UI", "Text", [](TarnicClassBuilder& b) {
    b.Field("m_Font", &Text::m_Font);
    b.Field("m_FontSize", &Text::m_FontSize);
    b.Field("m_Alignment", &Text::m_Alignment);
    b.Field("m_Text", &Text::m_Text);
    b.Field("m_Extents", &Text::m_Extents, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_TextCache", &Text::m_TextCache, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_VIRTUAL_METHOD(b, Text, get_text);
    TARNIC_VIRTUAL_METHOD(b, Text, set_text);
    TARNIC_METHOD(b, Text, get_font);
    TARNIC_METHOD(b, Text, set_font);
    TARNIC_VIRTUAL_METHOD(b, Text, get_mainTexture);
    TARNIC_METHOD(b, Text, get_fontSize);
    TARNIC_METHOD(b, Text, set_fontSize);
    TARNIC_METHOD(b, Text, get_alignment);
    TARNIC_METHOD(b, Text, set_alignment);
    TARNIC_METHOD(b, Text, get_cachedTextGenerator);
    TARNIC_METHOD(b, Text, GetGenerationSettings);
    TARNIC_VIRTUAL_METHOD(b, Text, get_preferredWidth);
    TARNIC_VIRTUAL_METHOD(b, Text, get_preferredHeight);
    TARNIC_VIRTUAL_METHOD(b, Text, OnDestroy);
    TARNIC_VIRTUAL_METHOD(b, Text, OnPopulateMesh);
})
