// VorlaEngine.GUIContent: the text, image and tooltip a control shows, with shared temporary
// contents so that the string and image forms of the GUI calls allocate nothing. The engine
// reads m_Text, m_Image and m_Tooltip by name for the length of one GUI call.
#pragma once

#include "Platform/tarnic/TarnicString.h"

namespace VorlaEngine {

class Texture;

class GUIContent : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GUIContent, System::Object)
    // Empty text and tooltip, no image.
    GUIContent();
    explicit GUIContent(Ref<TarnicString> text);
    explicit GUIContent(Ref<GUIContent> source);

    struct Statics
    {
        Ref<GUIContent> s_Text;
        Ref<GUIContent> s_Image;
        Ref<GUIContent> s_TextImage;
        Ref<GUIContent> none;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    Ref<TarnicString> get_text() { return m_Text; }
    void set_text(Ref<TarnicString> value) { m_Text = value; }
    Ref<Texture> get_image() { return m_Image; }
    void set_image(Ref<Texture> value) { m_Image = value; }
    Ref<TarnicString> get_tooltip() { return m_Tooltip; }
    void set_tooltip(Ref<TarnicString> value) { m_Tooltip = value; }

    static Ref<GUIContent> get_none() { return GetStatics().none; }
    // The shared temporary content holding the text (or the image), tooltip cleared; valid
    // until the next Temp call or the end of the GUI pass.
    static Ref<GUIContent> Temp(Ref<TarnicString> text);
    static Ref<GUIContent> Temp(Ref<Texture> image);
    // Forgets what the temporary contents hold (the end of every GUI pass).
    static void ClearStaticCache();

    Ref<TarnicString> m_Text;
    Ref<Texture> m_Image;
    Ref<TarnicString> m_Tooltip;
};

} // namespace VorlaEngine
