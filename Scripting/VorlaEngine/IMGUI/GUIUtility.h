// VorlaEngine.GUIUtility: the immediate-mode GUI's global state as managed code reads it
// (hot and keyboard control, GUI depth, pixels per point, the copy buffer, the default skin)
// and the managed side of every GUI pass, which the engine opens and closes by name around
// each OnGUI call. GUITargetAttribute names the displays an OnGUI runs for; throwing
// ExitGUIException ends a pass early without an error. Main thread only.
#pragma once

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/reflection/TarnicAttribute.h"

namespace System {
class Type;
}

namespace VorlaEngine {

class GUISkin;

class GUIUtility final : public System::Object
{
    TARNIC_CLASS(GUIUtility, System::Object)

    struct Statics
    {
        int32_t s_SkinMode;
        int32_t s_OwnerInstanceID;
    };
    static Statics& GetStatics();

    static float get_pixelsPerPoint();
    static int32_t get_hotControl();
    static int32_t get_keyboardControl();
    static Ref<System::String> get_systemCopyBuffer();
    static void set_systemCopyBuffer(Ref<System::String> value);
    // The engine's built-in skin (the same for every skin mode); null when it is missing.
    static Ref<GUISkin> GetDefaultSkin();
    static int32_t Internal_GetGUIDepth();
    // Throws System.ArgumentException unless a GUI pass runs.
    static void EnsureInGUIPass();

    // Called by the engine by name around each OnGUI.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    // Whether the exception that left OnGUI was a requested early exit (exactly an
    // ExitGUIException, possibly wrapped in reflection's target-invocation exceptions).
    static bool EndGUIFromException(Ref<System::Exception> exception);

    static float Internal_GetPixelsPerPoint();
    static int32_t Internal_GetHotControl();
    static Ref<GUISkin> Internal_GetDefaultSkin(int32_t skinMode);
    static void Internal_ExitGUI();
};

class GUITargetAttribute final : public System::Attribute
{
    TARNIC_CLASS_WITH_CTORS(GUITargetAttribute, System::Attribute)
    GUITargetAttribute() = default;
    explicit GUITargetAttribute(int32_t displays) : targetDisplays(displays) {}

    // The targetDisplays of the first GUITargetAttribute (exact class) on the named instance
    // method of klass, inherited ones included; -1 when there is no such method or attribute.
    static int32_t GetGUITargetAttrValue(Ref<System::Type> klass, Ref<System::String> methodName);

    int32_t targetDisplays;
};

class ExitGUIException : public System::Exception
{
    TARNIC_CLASS(ExitGUIException, System::Exception)
};

} // namespace VorlaEngine
