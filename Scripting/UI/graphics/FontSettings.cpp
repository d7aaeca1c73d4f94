#include "Scripting/UI/graphics/FontSettings.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace VorlaEngine::UI {

Ref<FontSettings> FontSettings::CreateDefault()
{
    Ref<FontSettings> s = TarnicNew<FontSettings>();
    s->m_FontSize = 14;
    s->m_LineSpacing = 1.0f;
    s->m_FontStyle = FontStyle::Normal;
    s->m_BestFit = false;
    s->m_MinSize = 10;
    s->m_MaxSize = 40;
    s->m_TextAnchor = TextAnchor::UpperLeft;
    s->m_HorizontalOverflow = 0;
    s->m_VerticalOverflow = 0;
    s->m_RichText = true;
    s->m_AlignByGeometry = false;
    return s;
}

void FontSettings::OnAfterDeserialize()
{
    m_FontSize = Mathf::Clamp(m_FontSize, 0, kMaxFontSize);
    m_MinSize = Mathf::Clamp(m_MinSize, 0, m_FontSize);
    m_MaxSize = Mathf::Clamp(m_MaxSize, m_FontSize, kMaxFontSize);
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::FontSettings;

namespace {
// The field's earlier stored name.
void FormerName(TarnicClassBuilder& b, const char* field, TarnicObject* (*make)())
{
    b.FieldAttribute(field, &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, make);
}
template <const char* Name> TarnicObject* Former()
{
    return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(tarnic_string_new(Name));
}
constexpr char kFont[] = "font";
constexpr char kFontSize[] = "fontSize";
constexpr char kFontStyle[] = "fontStyle";
constexpr char kAlignment[] = "alignment";
constexpr char kRichText[] = "richText";
} // namespace

TARNIC_DEFINE_CLASS(VorlaEngine::UI::FontSettings, "VorlaEngine.UI", "FontSettings", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    TARNIC_FIELD(b, FontSettings, m_Font);
    FormerName(b, "m_Font", &Former<kFont>);
    TARNIC_FIELD(b, FontSettings, m_FontSize);
    FormerName(b, "m_FontSize", &Former<kFontSize>);
    TARNIC_FIELD(b, FontSettings, m_FontStyle);
    FormerName(b, "m_FontStyle", &Former<kFontStyle>);
    TARNIC_FIELD(b, FontSettings, m_BestFit);
    TARNIC_FIELD(b, FontSettings, m_MinSize);
    TARNIC_FIELD(b, FontSettings, m_MaxSize);
    TARNIC_FIELD(b, FontSettings, m_TextAnchor);
    FormerName(b, "m_TextAnchor", &Former<kAlignment>);
    TARNIC_FIELD(b, FontSettings, m_AlignByGeometry);
    TARNIC_FIELD(b, FontSettings, m_RichText);
    FormerName(b, "m_RichText", &Former<kRichText>);
    TARNIC_FIELD(b, FontSettings, m_HorizontalOverflow);
    TARNIC_FIELD(b, FontSettings, m_VerticalOverflow);
    TARNIC_FIELD(b, FontSettings, m_LineSpacing);
    TARNIC_IMPLEMENTS(b, FontSettings, VorlaEngine::ISerializationCallbackReceiver);
    TARNIC_METHOD(b, FontSettings, CreateDefault);
    TARNIC_VIRTUAL_METHOD(b, FontSettings, OnBeforeSerialize);
    TARNIC_VIRTUAL_METHOD(b, FontSettings, OnAfterDeserialize);
})
