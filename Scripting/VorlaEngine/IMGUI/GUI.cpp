#include "Scripting/VorlaEngine/IMGUI/GUI.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUISkin.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"

namespace VorlaEngine {

GUI::Statics& GUI::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

Ref<GUISkin> GUI::get_skin()
{
    GUIUtility::EnsureInGUIPass();
    return GetStatics().s_Skin;
}

void GUI::set_skin(Ref<GUISkin> value)
{
    GUIUtility::EnsureInGUIPass();
    DoSetSkin(value);
}

void GUI::DoSetSkin(Ref<GUISkin> newSkin)
{
    if (!Object::op_Implicit(newSkin))
        newSkin = GUIUtility::GetDefaultSkin();
    GetStatics().s_Skin = newSkin;
    // A missing built-in skin leaves null here: System.NullReferenceException.
    newSkin->MakeCurrent();
}

void GUI::set_changed(bool value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.GUI::set_changed(System.Boolean)")(value ? 1 : 0);
}

void GUI::set_enabled(bool value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.GUI::set_enabled(System.Boolean)")(value ? 1 : 0);
}

void GUI::Label(Rect position, Ref<System::String> text)
{
    Label(position, GUIContent::Temp(text), GetStatics().s_Skin->m_Label);
}

void GUI::Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::EnsureInGUIPass();
    DoLabel(position, content, style->m_Ptr);
}

bool GUI::Button(Rect position, Ref<System::String> text)
{
    GUIUtility::EnsureInGUIPass();
    return DoButton(position, GUIContent::Temp(text), GetStatics().s_Skin->m_Button->m_Ptr);
}

bool GUI::Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::EnsureInGUIPass();
    return DoButton(position, content, style->m_Ptr);
}

void GUI::EndGroup()
{
    GUIUtility::EnsureInGUIPass();
    GUIClip::Pop();
}

void GUI::DoLabel(Rect position, Ref<GUIContent> content, void* style)
{
    typedef void (*Native)(Rect*, GUIContent*, void*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.GUI::INTERNAL_CALL_DoLabel(VorlaEngine.Rect&,VorlaEngine.GUIContent,System.IntPtr)")
    (&position, content.Get(), style);
}

bool GUI::DoButton(Rect position, Ref<GUIContent> content, void* style)
{
    typedef int32_t (*Native)(Rect*, GUIContent*, void*);
    return TARNIC_ICALL(
               Native,
               "VorlaEngine.GUI::INTERNAL_CALL_DoButton(VorlaEngine.Rect&,VorlaEngine.GUIContent,System.IntPtr)")(
               &position, content.Get(), style) != 0;
}

void GUIClip::Pop()
{
    typedef void (*Native)();
    TARNIC_ICALL(Native, "VorlaEngine.GUIClip::Pop()")();
}

} // namespace VorlaEngine

using VorlaEngine::GUI;
using VorlaEngine::GUIContent;
using VorlaEngine::GUIStyle;
using VorlaEngine::Rect;

TARNIC_DEFINE_CLASS(VorlaEngine::GUI, "VorlaEngine", "GUI", [](TarnicClassBuilder& b) {
    b.Statics<GUI::Statics>();
    TARNIC_STATIC_FIELD(b, GUI::Statics, s_Skin, kTarnicFieldPrivate);
    TARNIC_METHOD(b, GUI, get_skin);
    TARNIC_METHOD(b, GUI, set_skin);
    TARNIC_METHOD(b, GUI, DoSetSkin);
    TARNIC_METHOD(b, GUI, set_changed);
    TARNIC_METHOD(b, GUI, set_enabled);
    b.Method<static_cast<void (*)(Rect, Ref<System::String>)>(&GUI::Label)>("Label");
    b.Method<static_cast<void (*)(Rect, Ref<GUIContent>, Ref<GUIStyle>)>(&GUI::Label)>("Label");
    b.Method<static_cast<bool (*)(Rect, Ref<System::String>)>(&GUI::Button)>("Button");
    b.Method<static_cast<bool (*)(Rect, Ref<GUIContent>, Ref<GUIStyle>)>(&GUI::Button)>("Button");
    TARNIC_METHOD(b, GUI, EndGroup);
    TARNIC_METHOD(b, GUI, DoLabel);
    TARNIC_METHOD(b, GUI, DoButton);
})
TARNIC_DEFINE_CLASS(VorlaEngine::GUIClip, "VorlaEngine", "GUIClip",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, VorlaEngine::GUIClip, Pop); })
