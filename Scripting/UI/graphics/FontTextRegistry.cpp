#include "Scripting/UI/graphics/FontTextRegistry.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/graphics/Text.h"

namespace VorlaEngine::UI {

FontTextRegistry::Statics& FontTextRegistry::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void FontTextRegistry::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.m_Tracked = TarnicNew<Tracked>();
    s.m_Handler =
        TarnicNewStaticDelegate<Font::FontTextureRebuiltHandler, &FontTextRegistry::OnFontRebuilt>(StaticClass());
}

void FontTextRegistry::Track(Ref<Text> t)
{
    if (!t || !Object::op_Implicit(t->get_font()))
        return;
    Statics& statics = GetStatics();
    Ref<Font> font = t->get_font();
    Ref<TextList> texts;
    if (!statics.m_Tracked->TryGetValue(font, texts) || !texts) {
        if (statics.m_Tracked->get_Count() == 0)
            Font::add_textureRebuilt(statics.m_Handler);
        texts = TarnicNew<TextList>();
        statics.m_Tracked->Add(font, texts);
    }
    if (!texts->Contains(t))
        texts->Add(t);
}

void FontTextRegistry::Untrack(Ref<Text> t)
{
    if (!t || !Object::op_Implicit(t->get_font()))
        return;
    Statics& statics = GetStatics();
    Ref<Font> font = t->get_font();
    Ref<TextList> texts;
    if (!statics.m_Tracked->TryGetValue(font, texts) || !texts)
        return;
    texts->Remove(t);
    if (texts->get_Count() != 0)
        return;
    statics.m_Tracked->Remove(font);
    if (statics.m_Tracked->get_Count() == 0)
        Font::remove_textureRebuilt(statics.m_Handler);
}

Ref<FontTextRegistry::TextList> FontTextRegistry::GetTexts(Ref<Font> font)
{
    Ref<TextList> texts;
    if (!font || !GetStatics().m_Tracked->TryGetValue(font, texts))
        return nullptr;
    return texts;
}

void FontTextRegistry::OnFontRebuilt(Ref<Font> font)
{
    Ref<TextList> texts = GetTexts(font);
    if (!texts)
        return;
    for (int32_t i = 0; i < texts->get_Count(); ++i)
        texts->get_Item(i)->OnFontTextureRebuilt();
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::FontTextRegistry;

TARNIC_DEFINE_CLASS(FontTextRegistry, "VorlaEngine.UI", "FontTextRegistry", [](TarnicClassBuilder& b) {
    b.Statics<FontTextRegistry::Statics>();
    TARNIC_STATIC_FIELD(b, FontTextRegistry::Statics, m_Tracked, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, FontTextRegistry::Statics, m_Handler, kTarnicFieldPrivate);
    b.StaticConstructor(&FontTextRegistry::StaticConstructor);
    TARNIC_METHOD(b, FontTextRegistry, Track);
    TARNIC_METHOD(b, FontTextRegistry, Untrack);
    TARNIC_METHOD(b, FontTextRegistry, GetTexts);
    TARNIC_METHOD(b, FontTextRegistry, OnFontRebuilt);
})
