// VorlaEngine.GUISkin: the asset that gives immediate-mode controls their look: a font,
// twenty style slots (2 buttons, 4 labels), custom styles found by their own names, and the
// text-editing settings. Styles are found by name, ignoring case, through a cache built from
// the slots and the custom styles.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

namespace VorlaEngine {

class Font;
class GUISettings;
class GUIStyle;

// The skin-changed callback: no arguments, no result.
class SkinChangedDelegate final : public System::DelegateOf<void()>
{
    TARNIC_DELEGATE(SkinChangedDelegate, void())
};

class GUISkin : public ManagedAsset
{
    TARNIC_CLASS_WITH_CTORS(GUISkin, ManagedAsset)
    GUISkin();

    static constexpr int32_t kSlotCount = 20;

    struct Statics
    {
        Ref<GUIStyle> ms_Error;
        Ref<SkinChangedDelegate> m_SkinChanged;
        Ref<GUISkin> current;
    };
    static Statics& GetStatics();

    void OnEnable() { Apply(); }
    void Apply();

    Ref<Font> get_font() { return m_Font; }
    void set_font(Ref<Font> value);
    Ref<GUIStyle> get_button() { return m_Button; }
    void set_button(Ref<GUIStyle> value) { SetSlot(2, value); }
    Ref<GUIStyle> get_label() { return m_Label; }
    void set_label(Ref<GUIStyle> value) { SetSlot(4, value); }
    // Slots 1 to 20 by number (the fixed names' order); other numbers throw
    // System.IndexOutOfRangeException.
    Ref<GUIStyle> GetSlot(int32_t slot);
    void SetSlot(int32_t slot, Ref<GUIStyle> value);
    Ref<Array<Ref<GUIStyle>>> get_customStyles() { return m_CustomStyles; }
    void set_customStyles(Ref<Array<Ref<GUIStyle>>> value);
    Ref<GUISettings> get_settings() { return m_Settings; }

    // The style under the name (ignoring case), or null; a destroyed skin logs an error.
    Ref<GUIStyle> FindStyle(Ref<System::String> styleName);
    // As FindStyle, but a missing style is warned about and the error style returned.
    Ref<GUIStyle> GetStyle(Ref<System::String> styleName);
    void MakeCurrent();
    // The styles of the cache (built when missing).
    Ref<System::Collections::IEnumerator> GetEnumerator();

    static Ref<GUIStyle> get_error();
    // The fixed name of slot 1 to 20.
    static const char* SlotName(int32_t slot);

    void BuildStyleCache();

    Ref<Font> m_Font;
    Ref<GUIStyle> m_Style1;
    Ref<GUIStyle> m_Button;
    Ref<GUIStyle> m_Style3;
    Ref<GUIStyle> m_Label;
    Ref<GUIStyle> m_Style5;
    Ref<GUIStyle> m_Style6;
    Ref<GUIStyle> m_Style7;
    Ref<GUIStyle> m_Style8;
    Ref<GUIStyle> m_Style9;
    Ref<GUIStyle> m_Style10;
    Ref<GUIStyle> m_Style11;
    Ref<GUIStyle> m_Style12;
    Ref<GUIStyle> m_Style13;
    Ref<GUIStyle> m_Style14;
    Ref<GUIStyle> m_Style15;
    Ref<GUIStyle> m_Style16;
    Ref<GUIStyle> m_Style17;
    Ref<GUIStyle> m_Style18;
    Ref<GUIStyle> m_Style19;
    Ref<GUIStyle> m_Style20;
    Ref<Array<Ref<GUIStyle>>> m_CustomStyles;
    Ref<GUISettings> m_Settings;
    // Keys are the style names folded to upper case, so lookups ignore case (not stored).
    Ref<System::Collections::Generic::Dictionary<Ref<System::String>, Ref<GUIStyle>>> m_Styles;

private:
    Ref<GUIStyle>& Slot(int32_t slot);
};

} // namespace VorlaEngine
