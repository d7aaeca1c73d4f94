#include "Scripting/VorlaEngine/IMGUI/GUILayoutUtility.h"

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/IMGUI/EventTypeCodes.h"
#include "Scripting/VorlaEngine/IMGUI/GUI.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUISkin.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace VorlaEngine {

namespace {
const int32_t kEventUsed = 12;

int32_t CurrentEventType()
{
    return Event::get_current()->get_type();
}

Ref<GUILayoutOptionArray> OneOption(Ref<GUILayoutOption> option)
{
    Ref<GUILayoutOptionArray> options = GUILayoutOptionArray::New(1);
    options[0] = option;
    return options;
}
} // namespace

GUILayoutCache::GUILayoutCache()
{
    topLevel = TarnicNew<GUILayoutGroup>();
    layoutGroups = TarnicNew<GUILayoutGroupStack>();
    windows = TarnicNew<GUILayoutGroup>();
    layoutGroups->Push(topLevel);
}

GUILayoutUtility::Statics& GUILayoutUtility::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GUILayoutUtility::StaticConstructor()
{
    Statics& statics = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    statics.storedLayouts = TarnicNew<GUILayoutCacheMap>();
    statics.storedWindows = TarnicNew<GUILayoutCacheMap>();
    statics.current = TarnicNew<GUILayoutCache>();
    statics.dummyRect = Rect(0, 0, 1, 1);
}

Ref<GUIStyle> GUILayoutUtility::get_spaceStyle()
{
    Statics& statics = GetStatics();
    if (!statics.s_SpaceStyle)
        statics.s_SpaceStyle = TarnicNew<GUIStyle>();
    statics.s_SpaceStyle->set_stretchWidth(false);
    return statics.s_SpaceStyle;
}

Ref<GUILayoutCache> GUILayoutUtility::SelectIDList(int32_t id, bool isWindow)
{
    Statics& statics = GetStatics();
    Ref<GUILayoutCacheMap> map = isWindow ? statics.storedWindows : statics.storedLayouts;
    Ref<GUILayoutCache> record;
    if (!map->TryGetValue(id, record)) {
        record = TarnicNew<GUILayoutCache>();
        map->set_Item(id, record);
    }
    statics.current->topLevel = record->topLevel;
    statics.current->layoutGroups = record->layoutGroups;
    statics.current->windows = record->windows;
    return record;
}

void GUILayoutUtility::Begin(int32_t id)
{
    Ref<GUILayoutCache> record = SelectIDList(id, false);
    Ref<GUILayoutCache> current = GetStatics().current;
    if (CurrentEventType() == kEventLayout) {
        current->topLevel = record->topLevel = TarnicNew<GUILayoutGroup>();
        current->layoutGroups->Clear();
        current->layoutGroups->Push(current->topLevel);
        current->windows = record->windows = TarnicNew<GUILayoutGroup>();
    } else {
        current->topLevel = record->topLevel;
        current->layoutGroups = record->layoutGroups;
        current->windows = record->windows;
    }
}

void GUILayoutUtility::BeginWindow(int32_t windowID, Ref<GUIStyle> style, Ref<GUILayoutOptionArray> options)
{
    Ref<GUILayoutCache> record = SelectIDList(windowID, true);
    Ref<GUILayoutCache> current = GetStatics().current;
    if (CurrentEventType() == kEventLayout) {
        current->topLevel = record->topLevel = TarnicNew<GUILayoutGroup>();
        current->topLevel->set_style(style);
        current->topLevel->windowID = windowID;
        if (options)
            current->topLevel->ApplyOptions(options);
        current->layoutGroups->Clear();
        current->layoutGroups->Push(current->topLevel);
        current->windows = record->windows = TarnicNew<GUILayoutGroup>();
    } else {
        current->topLevel = record->topLevel;
        current->layoutGroups = record->layoutGroups;
        current->windows = record->windows;
    }
}

Rect GUILayoutUtility::GetRect(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutOptionArray> options)
{
    GUIUtility::EnsureInGUIPass();
    Statics& statics = GetStatics();
    const int32_t type = CurrentEventType();
    if (type == kEventLayout) {
        if (style->get_heightDependsOnWidth()) {
            statics.current->topLevel->Add(TarnicNew<GUIWordWrapLayoutEntry>(style, content, options));
        } else {
            Vector2 constraints(0, 0);
            if (options) {
                for (int32_t i = 0; i < options->GetLength(); ++i) {
                    Ref<GUILayoutOption> option = options[i];
                    if (option->kind == GUILayoutOptionKind::maxWidth)
                        constraints.x = TarnicUnbox<float>(option->value.Get());
                    else if (option->kind == GUILayoutOptionKind::maxHeight)
                        constraints.y = TarnicUnbox<float>(option->value.Get());
                }
            }
            const Vector2 size = style->CalcSizeWithConstraints(content, constraints);
            statics.current->topLevel->Add(TarnicNew<GUILayoutEntry>(size.x, size.x, size.y, size.y, style, options));
        }
        return statics.dummyRect;
    }
    if (type == kEventUsed)
        return statics.dummyRect;
    return statics.current->topLevel->GetNext()->rect;
}

Rect GUILayoutUtility::GetRect(float width, float height, Ref<GUIStyle> style, Ref<GUILayoutOptionArray> options)
{
    return DoGetRect(width, width, height, height, style, options);
}

Rect GUILayoutUtility::DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style,
                                 Ref<GUILayoutOptionArray> options)
{
    Statics& statics = GetStatics();
    const int32_t type = CurrentEventType();
    if (type == kEventLayout) {
        statics.current->topLevel->Add(
            TarnicNew<GUILayoutEntry>(minWidth, maxWidth, minHeight, maxHeight, style, options));
        return statics.dummyRect;
    }
    if (type == kEventUsed)
        return statics.dummyRect;
    return statics.current->topLevel->GetNext()->rect;
}

void GUILayoutUtility::Layout()
{
    Ref<GUILayoutCache> current = GetStatics().current;
    Ref<GUILayoutGroup> top = current->topLevel;
    if (top->windowID == -1) {
        const float pixelsPerPoint = GUIUtility::get_pixelsPerPoint();
        top->CalcWidth();
        top->SetHorizontal(0, Mathf::Min(static_cast<float>(Screen::get_width()) / pixelsPerPoint, top->maxWidth));
        top->CalcHeight();
        top->SetVertical(0, Mathf::Min(static_cast<float>(Screen::get_height()) / pixelsPerPoint, top->maxHeight));
    } else {
        LayoutSingleGroup(top);
    }
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutToScreen()
{
    Ref<GUILayoutCache> current = GetStatics().current;
    Ref<GUILayoutGroup> top = current->topLevel;
    const float pixelsPerPoint = GUIUtility::get_pixelsPerPoint();
    top->CalcWidth();
    top->SetHorizontal(0, static_cast<float>(Screen::get_width()) / pixelsPerPoint);
    top->CalcHeight();
    top->SetVertical(0, static_cast<float>(Screen::get_height()) / pixelsPerPoint);
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutFreeGroup(Ref<GUILayoutGroup> group)
{
    for (int32_t i = 0; i < group->entries->get_Count(); ++i)
        LayoutSingleGroup(TarnicCast<GUILayoutGroup>(group->entries->get_Item(i).Get()));
    group->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroup(Ref<GUILayoutGroup> group)
{
    if (!group->isWindow) {
        const float oldMinWidth = group->minWidth;
        const float oldMaxWidth = group->maxWidth;
        group->CalcWidth();
        group->SetHorizontal(group->rect.x, Mathf::Clamp(group->maxWidth, oldMinWidth, oldMaxWidth));
        const float oldMinHeight = group->minHeight;
        const float oldMaxHeight = group->maxHeight;
        group->CalcHeight();
        group->SetVertical(group->rect.y, Mathf::Clamp(group->maxHeight, oldMinHeight, oldMaxHeight));
        return;
    }
    group->CalcWidth();
    const Rect window = Internal_GetWindowRect(group->windowID);
    group->SetHorizontal(window.x, Mathf::Clamp(window.width, group->minWidth, group->maxWidth));
    group->CalcHeight();
    group->SetVertical(window.y, Mathf::Clamp(window.height, group->minHeight, group->maxHeight));
    Internal_MoveWindow(group->windowID, group->rect);
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    typedef void (*Native)(int32_t, Rect*);
    Rect result(0, 0, 0, 0);
    TARNIC_ICALL(Native,
                 "VorlaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,VorlaEngine.Rect&)")
    (windowID, &result);
    return result;
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect r)
{
    typedef void (*Native)(int32_t, Rect*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,VorlaEngine.Rect&)")
    (windowID, &r);
}

bool GUILayout::Button(Ref<System::String> text, Ref<GUILayoutOptionArray> options)
{
    return DoButton(GUIContent::Temp(text), GUI::get_skin()->get_button(), options);
}

bool GUILayout::DoButton(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutOptionArray> options)
{
    return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
}

void GUILayout::Space(float pixels)
{
    GUIUtility::EnsureInGUIPass();
    if (GUILayoutUtility::GetStatics().current->topLevel->isVertical)
        GUILayoutUtility::GetRect(0, pixels, GUILayoutUtility::get_spaceStyle(), OneOption(Height(pixels)));
    else
        GUILayoutUtility::GetRect(pixels, 0, GUILayoutUtility::get_spaceStyle(), OneOption(Width(pixels)));
}

void GUILayout::EndArea()
{
    GUIUtility::EnsureInGUIPass();
    if (CurrentEventType() == kEventUsed)
        return;
    Ref<GUILayoutCache> current = GUILayoutUtility::GetStatics().current;
    current->layoutGroups->Pop();
    current->topLevel = current->layoutGroups->Peek();
    GUI::EndGroup();
}

Ref<GUILayoutOption> GUILayout::Width(float width)
{
    return TarnicNew<GUILayoutOption>(GUILayoutOptionKind::fixedWidth, Ref<System::Object>(TarnicBox(width)));
}

Ref<GUILayoutOption> GUILayout::Height(float height)
{
    return TarnicNew<GUILayoutOption>(GUILayoutOptionKind::fixedHeight, Ref<System::Object>(TarnicBox(height)));
}

} // namespace VorlaEngine

using VorlaEngine::GUILayout;
using VorlaEngine::GUILayoutCache;
using VorlaEngine::GUILayoutUtility;

TARNIC_DEFINE_CLASS(VorlaEngine::GUILayoutGroupStack, "VorlaEngine", "GUILayoutGroupStack", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::GUILayoutCache, "VorlaEngine", "GUILayoutCache", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GUILayoutCache, topLevel, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutCache, layoutGroups, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutCache, windows, kTarnicFieldPrivate);
})
TARNIC_DEFINE_CLASS(VorlaEngine::GUILayoutUtility, "VorlaEngine", "GUILayoutUtility", [](TarnicClassBuilder& b) {
    b.Statics<GUILayoutUtility::Statics>();
    TARNIC_STATIC_FIELD(b, GUILayoutUtility::Statics, storedLayouts, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUILayoutUtility::Statics, storedWindows, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUILayoutUtility::Statics, current, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUILayoutUtility::Statics, dummyRect, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GUILayoutUtility::Statics, s_SpaceStyle, kTarnicFieldPrivate);
    b.StaticConstructor(&GUILayoutUtility::StaticConstructor);
    TARNIC_METHOD(b, GUILayoutUtility, get_spaceStyle);
    TARNIC_METHOD(b, GUILayoutUtility, SelectIDList);
    TARNIC_METHOD(b, GUILayoutUtility, Begin);
    TARNIC_METHOD(b, GUILayoutUtility, BeginWindow);
    b.Method<static_cast<VorlaEngine::Rect (*)(Ref<VorlaEngine::GUIContent>, Ref<VorlaEngine::GUIStyle>,
                                               Ref<VorlaEngine::GUILayoutOptionArray>)>(&GUILayoutUtility::GetRect)>(
        "GetRect");
    b.Method<static_cast<VorlaEngine::Rect (*)(float, float, Ref<VorlaEngine::GUIStyle>,
                                               Ref<VorlaEngine::GUILayoutOptionArray>)>(&GUILayoutUtility::GetRect)>(
        "GetRect");
    TARNIC_METHOD(b, GUILayoutUtility, DoGetRect);
    TARNIC_METHOD(b, GUILayoutUtility, Layout);
    TARNIC_METHOD(b, GUILayoutUtility, LayoutToScreen);
    TARNIC_METHOD(b, GUILayoutUtility, LayoutFreeGroup);
    TARNIC_METHOD(b, GUILayoutUtility, LayoutSingleGroup);
    TARNIC_METHOD(b, GUILayoutUtility, Internal_GetWindowRect);
    TARNIC_METHOD(b, GUILayoutUtility, Internal_MoveWindow);
})
TARNIC_DEFINE_CLASS(VorlaEngine::GUILayout, "VorlaEngine", "GUILayout", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, GUILayout, Button);
    TARNIC_METHOD(b, GUILayout, DoButton);
    TARNIC_METHOD(b, GUILayout, Space);
    TARNIC_METHOD(b, GUILayout, EndArea);
    TARNIC_METHOD(b, GUILayout, Width);
    TARNIC_METHOD(b, GUILayout, Height);
})
