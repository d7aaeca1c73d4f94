#include "Scripting/VorlaEngine/IMGUI/GUISkin.h"

#include <cwctype>
#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/IMGUI/GUISettings.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/IMGUITexts.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace VorlaEngine {

namespace {

typedef System::Collections::Generic::Dictionary<Ref<System::String>, Ref<GUIStyle>> StyleMap;

// The order in which the slots enter the cache.
const int32_t kCacheOrder[GUISkin::kSlotCount] = {1,  2,  3,  4,  7,  5,  6,  8,  9,  10,
                                                  11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

const char* const kSlotNames[GUISkin::kSlotCount] = {
    "Style1",  "Button",  "Style3",  "Label",   "Style5",  "Style6",  "Style7",  "Style8",  "Style9",  "Style10",
    "Style11", "Style12", "Style13", "Style14", "Style15", "Style16", "Style17", "Style18", "Style19", "Style20",
};

// The key of a name in the cache: its units folded to upper case, so that keys compare as
// an ordinal comparison that ignores case. A null name has no key.
Ref<System::String> CacheKey(Ref<System::String> name)
{
    if (!name)
        return nullptr;
    const int32_t length = name->GetLength();
    TarnicString* key = tarnic_string_new_utf16(name->GetChars(), length);
    char16_t* units = key->GetMutableChars();
    for (int32_t i = 0; i < length; ++i)
        units[i] = static_cast<char16_t>(std::towupper(static_cast<wint_t>(units[i])));
    return key;
}

std::string Utf8(const Ref<System::String>& text)
{
    return text ? tarnic_string_to_utf8(text.Get()) : std::string();
}

std::string CurrentEventTypeName()
{
    Ref<Event> current = Event::get_current();
    if (!current)
        return "none";
    const int32_t type = current->get_type();
    return type >= 0 && type < IMGUITexts::kEventTypeCount ? IMGUITexts::kEventTypeNames[type] : std::to_string(type);
}

} // namespace

GUISkin::GUISkin()
{
    m_Settings = TarnicNew<GUISettings>();
    m_CustomStyles = Array<Ref<GUIStyle>>::New(1);
}

GUISkin::Statics& GUISkin::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

const char* GUISkin::SlotName(int32_t slot)
{
    return slot >= 1 && slot <= kSlotCount ? kSlotNames[slot - 1] : "";
}

Ref<GUIStyle>& GUISkin::Slot(int32_t slot)
{
    Ref<GUIStyle>* const slots[kSlotCount] = {
        &m_Style1,  &m_Button,  &m_Style3,  &m_Label,   &m_Style5,  &m_Style6,  &m_Style7,
        &m_Style8,  &m_Style9,  &m_Style10, &m_Style11, &m_Style12, &m_Style13, &m_Style14,
        &m_Style15, &m_Style16, &m_Style17, &m_Style18, &m_Style19, &m_Style20,
    };
    if (slot < 1 || slot > kSlotCount)
        tarnic_codegen_raise_exception(tarnic_codegen_get_index_out_of_range_exception());
    return *slots[slot - 1];
}

Ref<GUIStyle> GUISkin::GetSlot(int32_t slot)
{
    return Slot(slot);
}

void GUISkin::SetSlot(int32_t slot, Ref<GUIStyle> value)
{
    Slot(slot) = value;
    Apply();
}

void GUISkin::set_font(Ref<Font> value)
{
    m_Font = value;
    if (Object::op_Equality(GetStatics().current, this))
        GUIStyle::SetDefaultFont(m_Font);
    Apply();
}

void GUISkin::set_customStyles(Ref<Array<Ref<GUIStyle>>> value)
{
    m_CustomStyles = value;
    Apply();
}

void GUISkin::Apply()
{
    if (!m_CustomStyles)
        Debug::Log(tarnic_string_new("The GUISkin has no custom style array."));
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    for (int32_t slot = 1; slot <= kSlotCount; ++slot) {
        if (!Slot(slot))
            Slot(slot) = TarnicNew<GUIStyle>();
    }
    Ref<StyleMap> styles = TarnicNew<StyleMap>();
    for (int32_t slot : kCacheOrder) {
        Ref<System::String> name = tarnic_string_new(SlotName(slot));
        Ref<GUIStyle> style = Slot(slot);
        styles->set_Item(CacheKey(name), style);
        style->set_name(name);
    }
    if (m_CustomStyles) {
        for (int32_t i = 0; i < m_CustomStyles->GetLength(); ++i) {
            Ref<GUIStyle> style = m_CustomStyles[i];
            if (style)
                styles->set_Item(CacheKey(style->get_name()), style);
        }
    }
    m_Styles = styles;
    Ref<GUIStyle> error = get_error();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
}

Ref<GUIStyle> GUISkin::FindStyle(Ref<System::String> styleName)
{
    if (Object::op_Equality(this, nullptr)) {
        Debug::LogError(tarnic_string_new("The GUISkin has been destroyed: its styles can not be looked up."));
        return nullptr;
    }
    if (!m_Styles)
        BuildStyleCache();
    Ref<GUIStyle> style;
    // A null name raises System.ArgumentNullException, as the map does for a null key.
    m_Styles->TryGetValue(styleName ? CacheKey(styleName) : Ref<System::String>(), style);
    return style;
}

Ref<GUIStyle> GUISkin::GetStyle(Ref<System::String> styleName)
{
    Ref<GUIStyle> style = FindStyle(styleName);
    if (style)
        return style;
    // A destroyed skin has no name to read: the warning says so instead of failing on it.
    const std::string skinName = Object::op_Equality(this, nullptr) ? "(destroyed)" : Utf8(get_name());
    const std::string message = "The style '" + Utf8(styleName) + "' is not in the GUISkin '" + skinName + "' (event " +
                                CurrentEventTypeName() + "): the error style is used.";
    Debug::LogWarning(tarnic_string_new(message.c_str()));
    return get_error();
}

void GUISkin::MakeCurrent()
{
    Statics& statics = GetStatics();
    statics.current = this;
    GUIStyle::SetDefaultFont(m_Font);
    if (statics.m_SkinChanged)
        statics.m_SkinChanged->Invoke();
}

Ref<System::Collections::IEnumerator> GUISkin::GetEnumerator()
{
    if (!m_Styles)
        BuildStyleCache();
    return m_Styles->get_Values()->GetEnumerator();
}

// The error style lives in a static, so its finalizer never runs: its record goes with the
// engine's modules and the static lets go of it.
static void ReleaseErrorStyle()
{
    GUISkin::Statics& statics = GUISkin::GetStatics();
    if (statics.ms_Error)
        statics.ms_Error->Cleanup();
    statics.ms_Error = nullptr;
}

Ref<GUIStyle> GUISkin::get_error()
{
    Statics& statics = GetStatics();
    if (!statics.ms_Error) {
        statics.ms_Error = TarnicNew<GUIStyle>();
        static bool s_CleanupRegistered = false;
        if (!s_CleanupRegistered) {
            s_CleanupRegistered = true;
            GetGlobalCallbacks().onModulesCleanup.Register(&ReleaseErrorStyle);
        }
    }
    return statics.ms_Error;
}

} // namespace VorlaEngine

using VorlaEngine::GUISkin;

TARNIC_DEFINE_DELEGATE(VorlaEngine::SkinChangedDelegate, "VorlaEngine", "SkinChangedDelegate")

TARNIC_DEFINE_CLASS(VorlaEngine::GUISkin, "VorlaEngine", "GUISkin", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GUISkin, m_Font);
    TARNIC_FIELD(b, GUISkin, m_Style1);
    TARNIC_FIELD(b, GUISkin, m_Button);
    TARNIC_FIELD(b, GUISkin, m_Style3);
    TARNIC_FIELD(b, GUISkin, m_Label);
    TARNIC_FIELD(b, GUISkin, m_Style5);
    TARNIC_FIELD(b, GUISkin, m_Style6);
    TARNIC_FIELD(b, GUISkin, m_Style7);
    TARNIC_FIELD(b, GUISkin, m_Style8);
    TARNIC_FIELD(b, GUISkin, m_Style9);
    TARNIC_FIELD(b, GUISkin, m_Style10);
    TARNIC_FIELD(b, GUISkin, m_Style11);
    TARNIC_FIELD(b, GUISkin, m_Style12);
    TARNIC_FIELD(b, GUISkin, m_Style13);
    TARNIC_FIELD(b, GUISkin, m_Style14);
    TARNIC_FIELD(b, GUISkin, m_Style15);
    TARNIC_FIELD(b, GUISkin, m_Style16);
    TARNIC_FIELD(b, GUISkin, m_Style17);
    TARNIC_FIELD(b, GUISkin, m_Style18);
    TARNIC_FIELD(b, GUISkin, m_Style19);
    TARNIC_FIELD(b, GUISkin, m_Style20);
    TARNIC_FIELD(b, GUISkin, m_CustomStyles);
    TARNIC_FIELD(b, GUISkin, m_Settings);
    TARNIC_FIELD(b, GUISkin, m_Styles, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Statics<GUISkin::Statics>();
    TARNIC_STATIC_FIELD(b, GUISkin::Statics, ms_Error, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUISkin::Statics, m_SkinChanged, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUISkin::Statics, current);
    TARNIC_METHOD(b, GUISkin, OnEnable);
    TARNIC_METHOD(b, GUISkin, Apply);
    TARNIC_METHOD(b, GUISkin, get_font);
    TARNIC_METHOD(b, GUISkin, set_font);
    TARNIC_METHOD(b, GUISkin, get_button);
    TARNIC_METHOD(b, GUISkin, set_button);
    TARNIC_METHOD(b, GUISkin, get_label);
    TARNIC_METHOD(b, GUISkin, set_label);
    TARNIC_METHOD(b, GUISkin, GetSlot);
    TARNIC_METHOD(b, GUISkin, SetSlot);
    TARNIC_METHOD(b, GUISkin, get_customStyles);
    TARNIC_METHOD(b, GUISkin, set_customStyles);
    TARNIC_METHOD(b, GUISkin, get_settings);
    TARNIC_METHOD(b, GUISkin, FindStyle);
    TARNIC_METHOD(b, GUISkin, GetStyle);
    TARNIC_METHOD(b, GUISkin, MakeCurrent);
    TARNIC_METHOD(b, GUISkin, GetEnumerator);
    TARNIC_METHOD(b, GUISkin, get_error);
    TARNIC_METHOD(b, GUISkin, BuildStyleCache);
})
