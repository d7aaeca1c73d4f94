// Internal calls of VorlaEngine.GUIStyle and VorlaEngine.GUIStyleState. Each managed handle
// keeps its engine record in its first field: an owned record from Init (or InitCopy), or,
// for a state, a view into a style's record. A null handle or record throws
// System.NullReferenceException "GetRef" (Init and Cleanup excepted), as does a null record
// pointer handed to the static calls; a state index outside 0-7 or a rect-offset index
// outside 0-3 throws System.ArgumentException and writes nothing.
#include <cstddef>

#include "Runtime/foundation/containers/UTF16String.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/NativeHandleSlot.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/imgui/GUIContent.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/text/Font.h"

namespace {

const int32_t kStyleStateCount = 8;
const int32_t kRectOffsetCount = 4;

struct Vector2Value
{
    float x, y;
};

// VorlaEngine.Internal_DrawArguments.
struct DrawArguments
{
    GUIStyle* target;
    Rectf position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};
static_assert(offsetof(DrawArguments, position) == 8, "the rect follows the style pointer");
static_assert(offsetof(DrawArguments, isHover) == 24, "the flags follow the rect");
static_assert(offsetof(DrawArguments, hasKeyboardFocus) == 36, "four 32-bit flags");
static_assert(sizeof(DrawArguments) == 40, "Internal_DrawArguments is 40 bytes");

// VorlaEngine.Internal_DrawWithTextSelectionArguments.
struct DrawWithTextSelectionArguments
{
    GUIStyle* target;
    Rectf position;
    int32_t firstPos;
    int32_t lastPos;
    ColorRGBA cursorColor;
    ColorRGBA selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};
static_assert(offsetof(DrawWithTextSelectionArguments, position) == 8, "the rect follows the style pointer");
static_assert(offsetof(DrawWithTextSelectionArguments, firstPos) == 24, "the positions follow the rect");
static_assert(offsetof(DrawWithTextSelectionArguments, cursorColor) == 32, "the colours follow the positions");
static_assert(offsetof(DrawWithTextSelectionArguments, selectionColor) == 48, "four floats per colour");
static_assert(offsetof(DrawWithTextSelectionArguments, isHover) == 64, "the flags follow the colours");
static_assert(offsetof(DrawWithTextSelectionArguments, drawSelectionAsComposition) == 80, "five 32-bit flags");
static_assert(sizeof(DrawWithTextSelectionArguments) == 88, "Internal_DrawWithTextSelectionArguments is 88 bytes");

void CheckIndex(int32_t index, int32_t count, const char* what)
{
    if (index < 0 || index >= count)
        ThrowManagedArgumentException("%s index %d is outside 0-%d", what, index, count - 1);
}

// The loading-thread lookup: the id map under its lock, then the persistent manager's read
// objects not yet integrated; nothing is loaded.
ScriptingObjectPtr WrapperDuringLoading(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetManagedWrapper(FindObjectThreadSafe(instanceID, true));
}

GUIStyle& StyleOf(ScriptingObjectPtr self)
{
    return NativeHandleOrThrow<GUIStyle>(self);
}

// ---- GUIStyleState ------------------------------------------------------------------------

ScriptingObjectPtr GUIStyleState_GetBackgroundInternal(ScriptingObjectPtr self)
{
    return GetManagedWrapperForInstanceID(NativeHandleOrThrow<GUIStyleState>(self).m_Background.GetInstanceID());
}

ScriptingObjectPtr GUIStyleState_GetBackgroundInternalFromDeserialization(ScriptingObjectPtr self)
{
    return WrapperDuringLoading(NativeHandleOrThrow<GUIStyleState>(self).m_Background.GetInstanceID());
}

void GUIStyleState_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBA* color)
{
    NativeHandleOrThrow<GUIStyleState>(self).m_TextColor = *color;
}

// ---- GUIStyle: records, states and offsets ---------------------------------------------------

// The other style is checked before anything is allocated, so a refused copy leaves nothing.
void GUIStyle_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    if (self == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    const GUIStyle& source = StyleOf(other);
    NativeHandleSlot<GUIStyle>(self) = VorlaNew<GUIStyle>(kMemLabelNewDelete, source);
}

ScriptingStringPtr GUIStyle_get_name(ScriptingObjectPtr self)
{
    const EngineString& name = StyleOf(self).m_Name;
    return ManagedStringFromUtf8Bytes(name.c_str(), name.size());
}

void GUIStyle_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    GUIStyle& style = StyleOf(self);
    style.m_Name = ManagedStringToUtf8(name);
}

// Slot i of the style's states or rect offsets (T), after the index check.
template <class T> T& StyleSlot(ScriptingObjectPtr self, int32_t index);
template <> GUIStyleState& StyleSlot<GUIStyleState>(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = StyleOf(self);
    CheckIndex(index, kStyleStateCount, "Style state");
    return style.GetStyleState(index);
}
template <> RectOffset& StyleSlot<RectOffset>(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = StyleOf(self);
    CheckIndex(index, kRectOffsetCount, "Rect offset");
    return style.GetRectOffset(index);
}

template <class T> void GetSlotPtr(ScriptingObjectPtr self, int32_t index, void** result)
{
    *result = &StyleSlot<T>(self, index);
}

// Copies the given record into slot i.
template <class T> void AssignSlot(ScriptingObjectPtr self, int32_t index, void* source)
{
    T& slot = StyleSlot<T>(self, index);
    slot = NativeRecordOrThrow<T>(source);
}

// ---- GUIStyle: plain members -----------------------------------------------------------------

#define VORLA_STYLE_INT(Name, Member)                                                                                  \
    int32_t GUIStyle_get_##Name(ScriptingObjectPtr self)                                                               \
    {                                                                                                                  \
        return StyleOf(self).Member;                                                                                   \
    }                                                                                                                  \
    void GUIStyle_set_##Name(ScriptingObjectPtr self, int32_t value)                                                   \
    {                                                                                                                  \
        StyleOf(self).Member = value;                                                                                  \
    }
#define VORLA_STYLE_BOOL(Name, Member)                                                                                 \
    int32_t GUIStyle_get_##Name(ScriptingObjectPtr self)                                                               \
    {                                                                                                                  \
        return StyleOf(self).Member ? 1 : 0;                                                                           \
    }                                                                                                                  \
    void GUIStyle_set_##Name(ScriptingObjectPtr self, int32_t value)                                                   \
    {                                                                                                                  \
        StyleOf(self).Member = ManagedBoolean(value);                                                                  \
    }
#define VORLA_STYLE_FLOAT(Name, Member)                                                                                \
    float GUIStyle_get_##Name(ScriptingObjectPtr self)                                                                 \
    {                                                                                                                  \
        return StyleOf(self).Member;                                                                                   \
    }                                                                                                                  \
    void GUIStyle_set_##Name(ScriptingObjectPtr self, float value)                                                     \
    {                                                                                                                  \
        StyleOf(self).Member = value;                                                                                  \
    }
#define VORLA_STYLE_VECTOR(Name, Member)                                                                               \
    void GUIStyle_INTERNAL_get_##Name(ScriptingObjectPtr self, Vector2Value* value)                                    \
    {                                                                                                                  \
        const Vector2f& v = StyleOf(self).Member;                                                                      \
        value->x = v.x;                                                                                                \
        value->y = v.y;                                                                                                \
    }                                                                                                                  \
    void GUIStyle_INTERNAL_set_##Name(ScriptingObjectPtr self, const Vector2Value* value)                              \
    {                                                                                                                  \
        StyleOf(self).Member = Vector2f(value->x, value->y);                                                           \
    }

VORLA_STYLE_INT(imagePosition, m_ImagePosition)
VORLA_STYLE_INT(alignment, m_Alignment)
VORLA_STYLE_BOOL(wordWrap, m_WordWrap)
VORLA_STYLE_INT(clipping, m_TextClipping)
VORLA_STYLE_VECTOR(contentOffset, m_ContentOffset)
VORLA_STYLE_VECTOR(Internal_clipOffset, m_ClipOffset)
VORLA_STYLE_FLOAT(fixedWidth, m_FixedWidth)
VORLA_STYLE_FLOAT(fixedHeight, m_FixedHeight)
VORLA_STYLE_BOOL(stretchWidth, m_StretchWidth)
VORLA_STYLE_BOOL(stretchHeight, m_StretchHeight)
VORLA_STYLE_INT(fontSize, m_FontSize)
VORLA_STYLE_INT(fontStyle, m_FontStyle)
VORLA_STYLE_BOOL(richText, m_RichText)

#undef VORLA_STYLE_INT
#undef VORLA_STYLE_BOOL
#undef VORLA_STYLE_FLOAT
#undef VORLA_STYLE_VECTOR

// 0 for a null or unbound font.
void GUIStyle_SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    StyleOf(self).m_Font = PPtr<TextRenderingPrivate::Font>(ManagedObjectGetInstanceID(font));
}

ScriptingObjectPtr GUIStyle_GetFontInternal(ScriptingObjectPtr self)
{
    return GetManagedWrapperForInstanceID(StyleOf(self).m_Font.GetInstanceID());
}

ScriptingObjectPtr GUIStyle_GetFontInternalDuringLoadingThread(ScriptingObjectPtr self)
{
    return WrapperDuringLoading(StyleOf(self).m_Font.GetInstanceID());
}

void GUIStyle_SetDefaultFont(ScriptingObjectPtr font)
{
    GUIStyle::SetDefaultFont(ManagedToNativeOrNull<TextRenderingPrivate::Font>(font));
}

// ---- GUIStyle: drawing and measuring over record pointers ---------------------------------

float GUIStyle_Internal_GetLineHeight(void* style)
{
    return GUIStyle::GetLineHeight(NativeRecordOrThrow<GUIStyle>(style));
}

void GUIStyle_INTERNAL_CALL_Internal_Draw2(void* style, const Rectf* position, ScriptingObjectPtr content,
                                           int32_t controlID, int32_t on)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    GUIStyle::Draw(record, GetGUIState(), *position, ScriptingGUIContentToTemporaryNative(content), controlID,
                   ManagedBoolean(on));
}

// The content goes into the prefix label's own record, which outlives the call.
void GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(void* style, const Rectf* position, ScriptingObjectPtr content,
                                                     int32_t controlID, int32_t on)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    NativeGUIContent& label = GetPrefixLabelGUIContent();
    ScriptingGUIContentToNative(content, label);
    GUIStyle::Draw(record, GetGUIState(), *position, label, controlID, ManagedBoolean(on));
}

// The cursor flashes from the last input of the current GUI display.
float GUIStyle_Internal_GetCursorFlashOffset()
{
    const GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr ? manager->GetLastInputTime(GetCurrentGUIDisplay()) : 0.0f;
}

void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(void* style, const Rectf* position, ScriptingObjectPtr content,
                                                int32_t index, const ColorRGBA* cursorColor)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    GUIStyle::Internal_DrawCursor(record, GetGUIState(), *position, ScriptingGUIContentToTemporaryNative(content),
                                  index, *cursorColor);
}

void GUIStyle_Internal_Draw(ScriptingObjectPtr content, const DrawArguments* arguments)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(arguments->target);
    GUIStyle::DrawInternal(record, GetGUIState(), arguments->position, ScriptingGUIContentToTemporaryNative(content),
                           ManagedBoolean(arguments->isHover), ManagedBoolean(arguments->isActive),
                           ManagedBoolean(arguments->on), ManagedBoolean(arguments->hasKeyboardFocus));
}

void GUIStyle_Internal_DrawWithTextSelection(ScriptingObjectPtr content, const DrawWithTextSelectionArguments* a)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(a->target);
    GUIStyle::Internal_DrawWithTextSelection(
        record, GetGUIState(), a->position, ScriptingGUIContentToTemporaryNative(content), ManagedBoolean(a->isHover),
        ManagedBoolean(a->isActive), ManagedBoolean(a->on), ManagedBoolean(a->hasKeyboardFocus),
        ManagedBoolean(a->drawSelectionAsComposition), a->firstPos, a->lastPos, a->cursorColor, a->selectionColor);
}

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style, const Rectf* position,
                                                            ScriptingObjectPtr content, int32_t index,
                                                            Vector2Value* result)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    const Vector2f p =
        GUIStyle::GetCursorPixelPosition(record, *position, ScriptingGUIContentToTemporaryNative(content), index);
    result->x = p.x;
    result->y = p.y;
}

int32_t GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(void* style, const Rectf* position,
                                                             ScriptingObjectPtr content, const Vector2Value* pixel)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    return GUIStyle::Internal_GetCursorStringIndex(record, *position, ScriptingGUIContentToTemporaryNative(content),
                                                   Vector2f(pixel->x, pixel->y));
}

int32_t GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(void* style, ScriptingStringPtr text, float width)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    const UTF16String converted(ManagedStringToUtf8(text).c_str());
    return GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(record, converted, width);
}

void GUIStyle_Internal_CalcSize(void* style, ScriptingObjectPtr content, Vector2Value* result)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    const Vector2f size = GUIStyle::CalcSize(record, ScriptingGUIContentToTemporaryNative(content), Vector2f(0, 0));
    result->x = size.x;
    result->y = size.y;
}

void GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(void* style, ScriptingObjectPtr content,
                                                             const Vector2Value* constraints, Vector2Value* result)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    const Vector2f size = GUIStyle::CalcSize(record, ScriptingGUIContentToTemporaryNative(content),
                                             Vector2f(constraints->x, constraints->y));
    result->x = size.x;
    result->y = size.y;
}

float GUIStyle_Internal_CalcHeight(void* style, ScriptingObjectPtr content, float width)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    return GUIStyle::Internal_CalcHeight(record, ScriptingGUIContentToTemporaryNative(content), width);
}

void GUIStyle_Internal_CalcMinMaxWidth(void* style, ScriptingObjectPtr content, float* minWidth, float* maxWidth)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    GUIStyle::Internal_CalcMinMaxWidth(record, ScriptingGUIContentToTemporaryNative(content), *minWidth, *maxWidth);
}

} // namespace

void RegisterGUIStyleBindings()
{
    RegisterBinding("VorlaEngine.GUIStyleState::Init", &NativeHandleInit<GUIStyleState>);
    RegisterBinding("VorlaEngine.GUIStyleState::Cleanup", &NativeHandleCleanup<GUIStyleState>);
    RegisterBinding("VorlaEngine.GUIStyleState::GetBackgroundInternalFromDeserialization",
                    &GUIStyleState_GetBackgroundInternalFromDeserialization);
    RegisterBinding("VorlaEngine.GUIStyleState::GetBackgroundInternal", &GUIStyleState_GetBackgroundInternal);
    RegisterBinding("VorlaEngine.GUIStyleState::INTERNAL_set_textColor", &GUIStyleState_INTERNAL_set_textColor);

    RegisterBinding("VorlaEngine.GUIStyle::Init", &NativeHandleInit<GUIStyle>);
    RegisterBinding("VorlaEngine.GUIStyle::InitCopy", &GUIStyle_InitCopy);
    RegisterBinding("VorlaEngine.GUIStyle::Cleanup", &NativeHandleCleanup<GUIStyle>);
    RegisterBinding("VorlaEngine.GUIStyle::get_name", &GUIStyle_get_name);
    RegisterBinding("VorlaEngine.GUIStyle::set_name", &GUIStyle_set_name);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr", &GetSlotPtr<GUIStyleState>);
    RegisterBinding("VorlaEngine.GUIStyle::AssignStyleState", &AssignSlot<GUIStyleState>);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr", &GetSlotPtr<RectOffset>);
    RegisterBinding("VorlaEngine.GUIStyle::AssignRectOffset", &AssignSlot<RectOffset>);
    RegisterBinding("VorlaEngine.GUIStyle::get_imagePosition", &GUIStyle_get_imagePosition);
    RegisterBinding("VorlaEngine.GUIStyle::set_imagePosition", &GUIStyle_set_imagePosition);
    RegisterBinding("VorlaEngine.GUIStyle::get_alignment", &GUIStyle_get_alignment);
    RegisterBinding("VorlaEngine.GUIStyle::set_alignment", &GUIStyle_set_alignment);
    RegisterBinding("VorlaEngine.GUIStyle::get_wordWrap", &GUIStyle_get_wordWrap);
    RegisterBinding("VorlaEngine.GUIStyle::set_wordWrap", &GUIStyle_set_wordWrap);
    RegisterBinding("VorlaEngine.GUIStyle::get_clipping", &GUIStyle_get_clipping);
    RegisterBinding("VorlaEngine.GUIStyle::set_clipping", &GUIStyle_set_clipping);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_get_contentOffset", &GUIStyle_INTERNAL_get_contentOffset);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_set_contentOffset", &GUIStyle_INTERNAL_set_contentOffset);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_get_Internal_clipOffset",
                    &GUIStyle_INTERNAL_get_Internal_clipOffset);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_set_Internal_clipOffset",
                    &GUIStyle_INTERNAL_set_Internal_clipOffset);
    RegisterBinding("VorlaEngine.GUIStyle::get_fixedWidth", &GUIStyle_get_fixedWidth);
    RegisterBinding("VorlaEngine.GUIStyle::set_fixedWidth", &GUIStyle_set_fixedWidth);
    RegisterBinding("VorlaEngine.GUIStyle::get_fixedHeight", &GUIStyle_get_fixedHeight);
    RegisterBinding("VorlaEngine.GUIStyle::set_fixedHeight", &GUIStyle_set_fixedHeight);
    RegisterBinding("VorlaEngine.GUIStyle::get_stretchWidth", &GUIStyle_get_stretchWidth);
    RegisterBinding("VorlaEngine.GUIStyle::set_stretchWidth", &GUIStyle_set_stretchWidth);
    RegisterBinding("VorlaEngine.GUIStyle::get_stretchHeight", &GUIStyle_get_stretchHeight);
    RegisterBinding("VorlaEngine.GUIStyle::set_stretchHeight", &GUIStyle_set_stretchHeight);
    RegisterBinding("VorlaEngine.GUIStyle::Internal_GetLineHeight", &GUIStyle_Internal_GetLineHeight);
    RegisterBinding("VorlaEngine.GUIStyle::SetFontInternal", &GUIStyle_SetFontInternal);
    RegisterBinding("VorlaEngine.GUIStyle::GetFontInternalDuringLoadingThread",
                    &GUIStyle_GetFontInternalDuringLoadingThread);
    RegisterBinding("VorlaEngine.GUIStyle::GetFontInternal", &GUIStyle_GetFontInternal);
    RegisterBinding("VorlaEngine.GUIStyle::get_fontSize", &GUIStyle_get_fontSize);
    RegisterBinding("VorlaEngine.GUIStyle::set_fontSize", &GUIStyle_set_fontSize);
    RegisterBinding("VorlaEngine.GUIStyle::get_fontStyle", &GUIStyle_get_fontStyle);
    RegisterBinding("VorlaEngine.GUIStyle::set_fontStyle", &GUIStyle_set_fontStyle);
    RegisterBinding("VorlaEngine.GUIStyle::get_richText", &GUIStyle_get_richText);
    RegisterBinding("VorlaEngine.GUIStyle::set_richText", &GUIStyle_set_richText);
    RegisterBinding("VorlaEngine.GUIStyle::Internal_Draw", &GUIStyle_Internal_Draw);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", &GUIStyle_INTERNAL_CALL_Internal_Draw2);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel",
                    &GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel);
    RegisterBinding("VorlaEngine.GUIStyle::Internal_GetCursorFlashOffset", &GUIStyle_Internal_GetCursorFlashOffset);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor",
                    &GUIStyle_INTERNAL_CALL_Internal_DrawCursor);
    RegisterBinding("VorlaEngine.GUIStyle::Internal_DrawWithTextSelection", &GUIStyle_Internal_DrawWithTextSelection);
    RegisterBinding("VorlaEngine.GUIStyle::SetDefaultFont", &GUIStyle_SetDefaultFont);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
                    &GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
                    &GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex);
    RegisterBinding("VorlaEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth",
                    &GUIStyle_Internal_GetNumCharactersThatFitWithinWidth);
    RegisterBinding("VorlaEngine.GUIStyle::Internal_CalcSize", &GUIStyle_Internal_CalcSize);
    RegisterBinding("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints",
                    &GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints);
    RegisterBinding("VorlaEngine.GUIStyle::Internal_CalcHeight", &GUIStyle_Internal_CalcHeight);
    RegisterBinding("VorlaEngine.GUIStyle::Internal_CalcMinMaxWidth", &GUIStyle_Internal_CalcMinMaxWidth);
}
