// VorlaEngine.Font: a font asset seen from scripts (its default material, whether it is
// dynamic, its size, whether it has a character) and the static event the engine raises
// after a dynamic font's texture was rebuilt, so that text laid out against the old
// texture can be laid out again.
#pragma once

#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

class Material;

class Font final : public Object
{
    TARNIC_CLASS(Font, Object)

    class FontTextureRebuiltHandler final : public System::DelegateOf<void(Ref<Font>)>
    {
        TARNIC_DELEGATE(FontTextureRebuiltHandler, void(Ref<Font>))
    };
    class RebuildCallback final : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(RebuildCallback, void())
    };
    struct Statics
    {
        Ref<FontTextureRebuiltHandler> textureRebuilt;
    };
    static Statics& GetStatics();

    Ref<Material> get_material();
    bool HasCharacter(char16_t c);
    bool get_dynamic();
    int32_t get_fontSize();

    static void add_textureRebuilt(Ref<FontTextureRebuiltHandler> handler);
    static void remove_textureRebuilt(Ref<FontTextureRebuiltHandler> handler);
    // Called by the engine after a rebuild: the event, then the font's own callback (a null
    // font raises System.NullReferenceException once the event has run).
    static void InvokeTextureRebuilt_Internal(Ref<Font> font);

    Ref<RebuildCallback> m_RebuildCallback;
};

} // namespace VorlaEngine
