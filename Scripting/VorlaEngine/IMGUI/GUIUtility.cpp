#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/IMGUI/EventTypeCodes.h"
#include "Scripting/VorlaEngine/IMGUI/GUI.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUILayoutUtility.h"
#include "Scripting/VorlaEngine/IMGUI/GUISkin.h"

namespace VorlaEngine {

namespace {
// Instance methods, public and non-public.
const int32_t kInstanceMethods = 4 | 16 | 32;
} // namespace

GUIUtility::Statics& GUIUtility::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

float GUIUtility::Internal_GetPixelsPerPoint()
{
    typedef float (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.GUIUtility::Internal_GetPixelsPerPoint()")();
}

float GUIUtility::get_pixelsPerPoint()
{
    return Internal_GetPixelsPerPoint();
}

int32_t GUIUtility::Internal_GetHotControl()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.GUIUtility::Internal_GetHotControl()")();
}

int32_t GUIUtility::get_hotControl()
{
    return Internal_GetHotControl();
}

int32_t GUIUtility::get_keyboardControl()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.GUIUtility::get_keyboardControl()")();
}

Ref<System::String> GUIUtility::get_systemCopyBuffer()
{
    typedef TarnicString* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.GUIUtility::get_systemCopyBuffer()")();
}

void GUIUtility::set_systemCopyBuffer(Ref<System::String> value)
{
    typedef void (*Native)(TarnicString*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIUtility::set_systemCopyBuffer(System.String)")(value.Get());
}

Ref<GUISkin> GUIUtility::Internal_GetDefaultSkin(int32_t skinMode)
{
    typedef TarnicObject* (*Native)(int32_t);
    TarnicObject* skin =
        TARNIC_ICALL(Native, "VorlaEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)")(skinMode);
    return TarnicIsInst<GUISkin>(skin);
}

Ref<GUISkin> GUIUtility::GetDefaultSkin()
{
    return Internal_GetDefaultSkin(GetStatics().s_SkinMode);
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.GUIUtility::Internal_GetGUIDepth()")();
}

void GUIUtility::Internal_ExitGUI()
{
    typedef void (*Native)();
    TARNIC_ICALL(Native, "VorlaEngine.GUIUtility::Internal_ExitGUI()")();
}

void GUIUtility::EnsureInGUIPass()
{
    if (Internal_GetGUIDepth() <= 0)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                                   "GUI calls are only allowed inside OnGUI.");
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    Statics& statics = GetStatics();
    statics.s_SkinMode = skinMode;
    statics.s_OwnerInstanceID = instanceID;
    GUI::set_skin(nullptr);
    if (useGUILayout != 0) {
        GUILayoutUtility::SelectIDList(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    try {
        // The layout pass runs at the end of the layout event only (1 within the content's
        // size, 2 over the whole screen); every event reselects the owner's record.
        if (Event::get_current()->get_type() == kEventLayout) {
            if (layoutType == 1)
                GUILayoutUtility::Layout();
            else if (layoutType == 2)
                GUILayoutUtility::LayoutToScreen();
        }
        GUILayoutUtility::SelectIDList(GetStatics().s_OwnerInstanceID, false);
        GUIContent::ClearStaticCache();
    } catch (...) {
        Internal_ExitGUI();
        throw;
    }
    Internal_ExitGUI();
}

bool GUIUtility::EndGUIFromException(Ref<System::Exception> exception)
{
    if (!exception)
        return false;
    TarnicClass* wrapper = System::Reflection::TargetInvocationException::StaticClass();
    while (exception->GetClass() == wrapper && exception->m_InnerException)
        exception = exception->m_InnerException;
    if (exception->GetClass() != ExitGUIException::StaticClass())
        return false;
    Internal_ExitGUI();
    return true;
}

int32_t GUITargetAttribute::GetGUITargetAttrValue(Ref<System::Type> klass, Ref<System::String> methodName)
{
    Ref<System::Reflection::MethodInfo> method = klass->GetMethod(methodName, kInstanceMethods);
    if (!method)
        return -1;
    Ref<Array<Ref<System::Object>>> attributes = method->GetCustomAttributes(true);
    for (int32_t i = 0; i < attributes->GetLength(); ++i) {
        TarnicObject* attribute = attributes[i].Get();
        if (attribute != nullptr && attribute->GetClass() == StaticClass())
            return static_cast<GUITargetAttribute*>(attribute)->targetDisplays;
    }
    return -1;
}

} // namespace VorlaEngine

using VorlaEngine::GUITargetAttribute;
using VorlaEngine::GUIUtility;

TARNIC_DEFINE_CLASS(VorlaEngine::GUIUtility, "VorlaEngine", "GUIUtility", [](TarnicClassBuilder& b) {
    b.Statics<GUIUtility::Statics>();
    TARNIC_STATIC_FIELD(b, GUIUtility::Statics, s_SkinMode, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUIUtility::Statics, s_OwnerInstanceID, kTarnicFieldPrivate);
    TARNIC_METHOD(b, GUIUtility, get_pixelsPerPoint);
    TARNIC_METHOD(b, GUIUtility, get_hotControl);
    TARNIC_METHOD(b, GUIUtility, get_keyboardControl);
    TARNIC_METHOD(b, GUIUtility, get_systemCopyBuffer);
    TARNIC_METHOD(b, GUIUtility, set_systemCopyBuffer);
    TARNIC_METHOD(b, GUIUtility, GetDefaultSkin);
    TARNIC_METHOD(b, GUIUtility, Internal_GetGUIDepth);
    TARNIC_METHOD(b, GUIUtility, EnsureInGUIPass);
    TARNIC_METHOD(b, GUIUtility, BeginGUI);
    TARNIC_METHOD(b, GUIUtility, EndGUI);
    TARNIC_METHOD(b, GUIUtility, EndGUIFromException);
    TARNIC_METHOD(b, GUIUtility, Internal_GetPixelsPerPoint);
    TARNIC_METHOD(b, GUIUtility, Internal_GetHotControl);
    TARNIC_METHOD(b, GUIUtility, Internal_GetDefaultSkin);
    TARNIC_METHOD(b, GUIUtility, Internal_ExitGUI);
})
TARNIC_DEFINE_CLASS(VorlaEngine::GUITargetAttribute, "VorlaEngine", "GUITargetAttribute", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GUITargetAttribute, targetDisplays);
    TARNIC_METHOD(b, GUITargetAttribute, GetGUITargetAttrValue);
})
TARNIC_DEFINE_CLASS(VorlaEngine::ExitGUIException, "VorlaEngine", "ExitGUIException", &TarnicNoMembers)
