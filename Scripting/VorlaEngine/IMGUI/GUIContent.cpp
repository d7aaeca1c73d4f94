#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine {

GUIContent::GUIContent()
{
    m_Text = TarnicString::get_Empty();
    m_Tooltip = TarnicString::get_Empty();
}

GUIContent::GUIContent(Ref<TarnicString> text) : GUIContent()
{
    m_Text = text;
}

GUIContent::GUIContent(Ref<GUIContent> source) : GUIContent()
{
    m_Text = source->m_Text;
    m_Image = source->m_Image;
    m_Tooltip = source->m_Tooltip;
}

GUIContent::Statics& GUIContent::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GUIContent::StaticConstructor()
{
    Statics& statics = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    statics.s_Text = TarnicNew<GUIContent>();
    statics.s_Image = TarnicNew<GUIContent>();
    statics.s_TextImage = TarnicNew<GUIContent>();
    statics.none = TarnicNew<GUIContent>(Ref<TarnicString>(TarnicString::get_Empty()));
}

Ref<GUIContent> GUIContent::Temp(Ref<TarnicString> text)
{
    Ref<GUIContent> content = GetStatics().s_Text;
    content->m_Text = text;
    content->m_Tooltip = TarnicString::get_Empty();
    return content;
}

Ref<GUIContent> GUIContent::Temp(Ref<Texture> image)
{
    Ref<GUIContent> content = GetStatics().s_Image;
    content->m_Image = image;
    content->m_Tooltip = TarnicString::get_Empty();
    return content;
}

void GUIContent::ClearStaticCache()
{
    Statics& statics = GetStatics();
    statics.s_Text->m_Text = nullptr;
    statics.s_Text->m_Tooltip = TarnicString::get_Empty();
    statics.s_Image->m_Image = nullptr;
    statics.s_Image->m_Tooltip = TarnicString::get_Empty();
    statics.s_TextImage->m_Text = nullptr;
    statics.s_TextImage->m_Image = nullptr;
}

} // namespace VorlaEngine

using VorlaEngine::GUIContent;

TARNIC_DEFINE_CLASS(VorlaEngine::GUIContent, "VorlaEngine", "GUIContent", [](TarnicClassBuilder& b) {
    b.Field("m_Text", &GUIContent::m_Text, kTarnicFieldPrivate);
    b.Field("m_Image", &GUIContent::m_Image, kTarnicFieldPrivate);
    b.Field("m_Tooltip", &GUIContent::m_Tooltip, kTarnicFieldPrivate);
    b.Statics<GUIContent::Statics>();
    TARNIC_STATIC_FIELD(b, GUIContent::Statics, s_Text, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUIContent::Statics, s_Image, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUIContent::Statics, s_TextImage, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUIContent::Statics, none);
    b.StaticConstructor(&GUIContent::StaticConstructor);
    TARNIC_METHOD(b, GUIContent, get_text);
    TARNIC_METHOD(b, GUIContent, set_text);
    TARNIC_METHOD(b, GUIContent, get_image);
    TARNIC_METHOD(b, GUIContent, set_image);
    TARNIC_METHOD(b, GUIContent, get_tooltip);
    TARNIC_METHOD(b, GUIContent, set_tooltip);
    TARNIC_METHOD(b, GUIContent, get_none);
    b.Method<static_cast<Ref<GUIContent> (*)(Ref<TarnicString>)>(&GUIContent::Temp)>("Temp");
    b.Method<static_cast<Ref<GUIContent> (*)(Ref<VorlaEngine::Texture>)>(&GUIContent::Temp)>("Temp");
    TARNIC_METHOD(b, GUIContent, ClearStaticCache);
})
