// VorlaEngine.GUILayoutUtility and GUILayout: one layout record per GUI owner (by instance id)
// and per window; during the layout event controls add entries to the open group and get a
// dummy rect, the layout pass at the end of that event sizes and places them, and every later
// event of the pass reads the rects back in the same order. Main thread only.
#pragma once

#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/collections/TarnicStack.h"
#include "Scripting/VorlaEngine/IMGUI/GUILayoutGroup.h"

namespace VorlaEngine {

// The open groups of a record, the top level at the bottom.
class GUILayoutGroupStack final : public System::Collections::Generic::Stack<Ref<GUILayoutGroup>>
{
    TARNIC_CLASS(GUILayoutGroupStack, System::Collections::Generic::Stack<Ref<GUILayoutGroup>>)
};

class GUILayoutCache final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GUILayoutCache, System::Object)
    GUILayoutCache();

    Ref<GUILayoutGroup> topLevel;
    Ref<GUILayoutGroupStack> layoutGroups;
    // Collects the freely placed groups (areas and windows).
    Ref<GUILayoutGroup> windows;
};

typedef System::Collections::Generic::Dictionary<int32_t, Ref<GUILayoutCache>> GUILayoutCacheMap;

class GUILayoutUtility final : public System::Object
{
    TARNIC_CLASS(GUILayoutUtility, System::Object)

    struct Statics
    {
        // Never removed: one record per owner or window.
        Ref<GUILayoutCacheMap> storedLayouts;
        Ref<GUILayoutCacheMap> storedWindows;
        // Mirrors the record selected last; the object itself is never replaced.
        Ref<GUILayoutCache> current;
        Rect dummyRect;
        Ref<GUIStyle> s_SpaceStyle;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // The marker style of space entries, made on first read; every read clears its
    // stretchWidth.
    static Ref<GUIStyle> get_spaceStyle();

    static Ref<GUILayoutCache> SelectIDList(int32_t id, bool isWindow);
    static void Begin(int32_t id);
    static void BeginWindow(int32_t windowID, Ref<GUIStyle> style, Ref<GUILayoutOptionArray> options);

    // The content-sized reservation and the fixed-size one.
    static Rect GetRect(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutOptionArray> options);
    static Rect GetRect(float width, float height, Ref<GUIStyle> style, Ref<GUILayoutOptionArray> options);
    static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style,
                          Ref<GUILayoutOptionArray> options);

    static void Layout();
    static void LayoutToScreen();
    static void LayoutFreeGroup(Ref<GUILayoutGroup> group);
    static void LayoutSingleGroup(Ref<GUILayoutGroup> group);

    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, Rect r);
};

class GUILayout final : public System::Object
{
    TARNIC_CLASS(GUILayout, System::Object)

    static bool Button(Ref<System::String> text, Ref<GUILayoutOptionArray> options);
    static bool DoButton(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutOptionArray> options);
    static void Space(float pixels);
    static void EndArea();
    static Ref<GUILayoutOption> Width(float width);
    static Ref<GUILayoutOption> Height(float height);
};

} // namespace VorlaEngine
