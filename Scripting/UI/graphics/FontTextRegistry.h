// VorlaEngine.UI.FontTextRegistry: the UI texts tracked per font, so that a rebuild of a
// dynamic font's glyph texture re-meshes only that font's texts. It listens to the engine's
// font-rebuilt event while it tracks any text.
#pragma once

#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace VorlaEngine::UI {

class Text;

class FontTextRegistry final : public System::Object
{
    TARNIC_CLASS(FontTextRegistry, System::Object)

    typedef System::Collections::Generic::List<Ref<Text>> TextList;
    typedef System::Collections::Generic::Dictionary<Ref<Font>, Ref<TextList>> Tracked;
    struct Statics
    {
        Ref<Tracked> m_Tracked;
        Ref<Font::FontTextureRebuiltHandler> m_Handler;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // A null text, or one without a font, is ignored.
    static void Track(Ref<Text> t);
    static void Untrack(Ref<Text> t);
    // The texts tracked for the font (null when none).
    static Ref<TextList> GetTexts(Ref<Font> font);

    static void OnFontRebuilt(Ref<Font> font);
};

} // namespace VorlaEngine::UI
