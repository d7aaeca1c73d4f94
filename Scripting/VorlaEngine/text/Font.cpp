#include "Scripting/VorlaEngine/text/Font.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine {

Font::Statics& Font::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

Ref<Material> Font::get_material()
{
    typedef Material* (*Native)(Font*);
    return TARNIC_ICALL(Native, "VorlaEngine.Font::get_material()")(this);
}

bool Font::HasCharacter(char16_t c)
{
    typedef int32_t (*Native)(Font*, char16_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Font::HasCharacter(System.Char)")(this, c) != 0;
}

bool Font::get_dynamic()
{
    typedef int32_t (*Native)(Font*);
    return TARNIC_ICALL(Native, "VorlaEngine.Font::get_dynamic()")(this) != 0;
}

int32_t Font::get_fontSize()
{
    typedef int32_t (*Native)(Font*);
    return TARNIC_ICALL(Native, "VorlaEngine.Font::get_fontSize()")(this);
}

void Font::add_textureRebuilt(Ref<FontTextureRebuiltHandler> handler)
{
    Statics& statics = GetStatics();
    statics.textureRebuilt = TarnicDelegateCombine<FontTextureRebuiltHandler>(statics.textureRebuilt, handler);
}

void Font::remove_textureRebuilt(Ref<FontTextureRebuiltHandler> handler)
{
    Statics& statics = GetStatics();
    statics.textureRebuilt = TarnicDelegateRemove<FontTextureRebuiltHandler>(statics.textureRebuilt, handler);
}

void Font::InvokeTextureRebuilt_Internal(Ref<Font> font)
{
    Ref<FontTextureRebuiltHandler> handler = GetStatics().textureRebuilt;
    if (handler)
        handler->Invoke(font);
    Ref<RebuildCallback> callback = font->m_RebuildCallback;
    if (callback)
        callback->Invoke();
}

} // namespace VorlaEngine

using VorlaEngine::Font;

TARNIC_DEFINE_CLASS(VorlaEngine::Font::FontTextureRebuiltHandler, "VorlaEngine", "FontTextureRebuiltHandler",
                    [](TarnicClassBuilder& b) {
                        TarnicDelegateMembers<Font::FontTextureRebuiltHandler>(b);
                        b.DeclaringClass(&Font::StaticClass);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::Font::RebuildCallback, "VorlaEngine", "RebuildCallback", [](TarnicClassBuilder& b) {
    TarnicDelegateMembers<Font::RebuildCallback>(b);
    b.DeclaringClass(&Font::StaticClass);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Font, "VorlaEngine", "Font", [](TarnicClassBuilder& b) {
    b.Field("m_RebuildCallback", &Font::m_RebuildCallback, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Statics<Font::Statics>();
    TARNIC_STATIC_FIELD(b, Font::Statics, textureRebuilt, kTarnicFieldPrivate);
    TARNIC_METHOD(b, Font, get_material);
    TARNIC_METHOD(b, Font, HasCharacter);
    TARNIC_METHOD(b, Font, get_dynamic);
    TARNIC_METHOD(b, Font, get_fontSize);
    TARNIC_METHOD(b, Font, add_textureRebuilt);
    TARNIC_METHOD(b, Font, remove_textureRebuilt);
    TARNIC_METHOD(b, Font, InvokeTextureRebuilt_Internal);
})
