// VorlaEngine.GUI: what a script's OnGUI calls to draw labels and buttons with the current
// skin and to set the enabled and changed flags; VorlaEngine.GUIClip: the clip stack's pop.
// Every call needs a running GUI pass (System.ArgumentException otherwise).
#pragma once

#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Rect.h"

namespace VorlaEngine {

class GUIContent;
class GUISkin;
class GUIStyle;

class GUI final : public System::Object
{
    TARNIC_CLASS(GUI, System::Object)

    struct Statics
    {
        Ref<GUISkin> s_Skin;
    };
    static Statics& GetStatics();

    static Ref<GUISkin> get_skin();
    static void set_skin(Ref<GUISkin> value);
    // A null or destroyed skin installs the engine's default skin; the skin becomes current.
    static void DoSetSkin(Ref<GUISkin> newSkin);
    static void set_changed(bool value);
    static void set_enabled(bool value);

    static void Label(Rect position, Ref<System::String> text);
    static void Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    // True on the event that completes a click (mouse-up, or space on key-down).
    static bool Button(Rect position, Ref<System::String> text);
    static bool Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    // No managed call pushes a clip, so this always reports the invalid pop.
    static void EndGroup();

    static void DoLabel(Rect position, Ref<GUIContent> content, void* style);
    static bool DoButton(Rect position, Ref<GUIContent> content, void* style);
};

class GUIClip final : public System::Object
{
    TARNIC_CLASS(GUIClip, System::Object)
    static void Pop();
};

} // namespace VorlaEngine
