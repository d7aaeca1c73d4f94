#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"

#include <cmath>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/IMGUI/FinalizeHandle.h"
#include "Scripting/VorlaEngine/IMGUI/GUI.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUISettings.h"
#include "Scripting/VorlaEngine/IMGUI/GUISkin.h"
#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"
#include "Scripting/VorlaEngine/IMGUI/IMGUITexts.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/MathSupport.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace VorlaEngine {

namespace {

int32_t Flag(bool value)
{
    return value ? 1 : 0;
}

const int32_t kEventTypeRepaint = 7;

} // namespace

// ---- GUIStyleState --------------------------------------------------------------------------

void GUIStyleState::Finalize()
{
    FinalizeHandle(*this, [this] {
        if (!m_SourceStyle)
            Cleanup();
    });
}

Ref<GUIStyleState> GUIStyleState::CreateViewingState(Ref<GUIStyle> style, void* source)
{
    Ref<GUIStyleState> state = TarnicNew<GUIStyleState>(style, source);
    state->m_Background = state->GetBackgroundInternal();
    return state;
}

Ref<GUIStyleState> GUIStyleState::CreateViewingStateFromDeserialization(Ref<GUIStyle> style, void* source)
{
    Ref<GUIStyleState> state = TarnicNew<GUIStyleState>(style, source);
    state->m_Background = state->GetBackgroundInternalFromDeserialization();
    return state;
}

void GUIStyleState::Init()
{
    typedef void (*Native)(GUIStyleState*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyleState::Init()")(this);
}

void GUIStyleState::Cleanup()
{
    typedef void (*Native)(GUIStyleState*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyleState::Cleanup()")(this);
}

Ref<Texture> GUIStyleState::GetBackgroundInternal()
{
    typedef Texture* (*Native)(GUIStyleState*);
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyleState::GetBackgroundInternal()")(this);
}

Ref<Texture> GUIStyleState::GetBackgroundInternalFromDeserialization()
{
    typedef Texture* (*Native)(GUIStyleState*);
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()")(this);
}

void GUIStyleState::INTERNAL_set_textColor(Color& value)
{
    typedef void (*Native)(GUIStyleState*, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyleState::INTERNAL_set_textColor(VorlaEngine.Color&)")(this, &value);
}

// ---- GUIStyle: lifetime, states, offsets, font ---------------------------------------------

GUIStyle::Statics& GUIStyle::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GUIStyle::StaticConstructor()
{
    static_cast<Statics*>(StaticClass()->m_StaticFields)->drawKeyboardFocus = true;
}

void GUIStyle::Finalize()
{
    FinalizeHandle(*this, [this] { Cleanup(); });
}

void GUIStyle::Init()
{
    typedef void (*Native)(GUIStyle*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Init()")(this);
}

void GUIStyle::InitCopy(Ref<GUIStyle> other)
{
    typedef void (*Native)(GUIStyle*, GUIStyle*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::InitCopy(VorlaEngine.GUIStyle)")(this, other.Get());
}

void GUIStyle::Cleanup()
{
    typedef void (*Native)(GUIStyle*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Cleanup()")(this);
}

void GUIStyle::InternalOnAfterDeserialize()
{
    m_CachedFont = GetFontInternalDuringLoadingThread();
    for (int32_t i = 0; i < 8; ++i) {
        void* source = nullptr;
        GetStyleStatePtr(i, source);
        StateField(i) = GUIStyleState::CreateViewingStateFromDeserialization(this, source);
    }
}

Ref<GUIStyleState>& GUIStyle::StateField(int32_t index)
{
    Ref<GUIStyleState>* const fields[8] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                           &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return *fields[index];
}

Ref<GUIStyleState> GUIStyle::CachedState(Ref<GUIStyleState>& field, int32_t index)
{
    if (!field) {
        void* source = nullptr;
        GetStyleStatePtr(index, source);
        field = GUIStyleState::CreateViewingState(this, source);
    }
    return field;
}

Ref<RectOffset> GUIStyle::CachedOffset(Ref<RectOffset>& field, int32_t index)
{
    if (!field) {
        void* source = nullptr;
        GetRectOffsetPtr(index, source);
        field = TarnicNew<RectOffset>(Ref<GUIStyle>(this), source);
    }
    return field;
}

void GUIStyle::set_border(Ref<RectOffset> value)
{
    AssignRectOffset(0, value->m_Ptr);
}

void GUIStyle::set_margin(Ref<RectOffset> value)
{
    AssignRectOffset(1, value->m_Ptr);
}

void GUIStyle::set_padding(Ref<RectOffset> value)
{
    AssignRectOffset(2, value->m_Ptr);
}

void GUIStyle::set_overflow(Ref<RectOffset> value)
{
    AssignRectOffset(3, value->m_Ptr);
}

void GUIStyle::GetStyleStatePtr(int32_t index, void*& result)
{
    INTERNAL_CALL_GetStyleStatePtr(this, index, result);
}

void GUIStyle::INTERNAL_CALL_GetStyleStatePtr(Ref<GUIStyle> self, int32_t index, void*& result)
{
    typedef void (*Native)(GUIStyle*, int32_t, void**);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr(VorlaEngine.GUIStyle,System.Int32,"
                         "System.IntPtr&)")
    (self.Get(), index, &result);
}

void GUIStyle::AssignStyleState(int32_t index, void* source)
{
    typedef void (*Native)(GUIStyle*, int32_t, void*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)")(this, index, source);
}

void GUIStyle::GetRectOffsetPtr(int32_t index, void*& result)
{
    INTERNAL_CALL_GetRectOffsetPtr(this, index, result);
}

void GUIStyle::INTERNAL_CALL_GetRectOffsetPtr(Ref<GUIStyle> self, int32_t index, void*& result)
{
    typedef void (*Native)(GUIStyle*, int32_t, void**);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr(VorlaEngine.GUIStyle,System.Int32,"
                         "System.IntPtr&)")
    (self.Get(), index, &result);
}

void GUIStyle::AssignRectOffset(int32_t index, void* source)
{
    typedef void (*Native)(GUIStyle*, int32_t, void*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)")(this, index, source);
}

void GUIStyle::set_font(Ref<Font> value)
{
    SetFontInternal(value);
    m_CachedFont = value;
}

Ref<Font> GUIStyle::GetFontInternal()
{
    typedef Font* (*Native)(GUIStyle*);
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::GetFontInternal()")(this);
}

Ref<Font> GUIStyle::GetFontInternalDuringLoadingThread()
{
    typedef Font* (*Native)(GUIStyle*);
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::GetFontInternalDuringLoadingThread()")(this);
}

void GUIStyle::SetFontInternal(Ref<Font> value)
{
    typedef void (*Native)(GUIStyle*, Font*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::SetFontInternal(VorlaEngine.Font)")(this, value.Get());
}

void GUIStyle::SetDefaultFont(Ref<Font> font)
{
    typedef void (*Native)(Font*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::SetDefaultFont(VorlaEngine.Font)")(font.Get());
}

// The "none" style lives in a static, so its finalizer never runs: its record goes with the
// engine's modules and the static lets go of it.
static void ReleaseNoneStyle()
{
    GUIStyle::Statics& statics = GUIStyle::GetStatics();
    if (statics.s_NoneStyle)
        statics.s_NoneStyle->Cleanup();
    statics.s_NoneStyle = nullptr;
}

Ref<GUIStyle> GUIStyle::get_none()
{
    Statics& statics = GetStatics();
    if (!statics.s_NoneStyle) {
        statics.s_NoneStyle = TarnicNew<GUIStyle>();
        static bool s_CleanupRegistered = false;
        if (!s_CleanupRegistered) {
            s_CleanupRegistered = true;
            GetGlobalCallbacks().onModulesCleanup.Register(&ReleaseNoneStyle);
        }
    }
    return statics.s_NoneStyle;
}

// ---- GUIStyle: plain properties --------------------------------------------------------------

Ref<TarnicString> GUIStyle::get_name()
{
    typedef TarnicString* (*Native)(GUIStyle*);
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::get_name()")(this);
}

void GUIStyle::set_name(Ref<TarnicString> value)
{
    typedef void (*Native)(GUIStyle*, TarnicString*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::set_name(System.String)")(this, value.Get());
}

#define VORLA_STYLE_PROPERTY(Name, Type, NativeType, Signature, ToNative, FromNative)                                  \
    Type GUIStyle::get_##Name()                                                                                        \
    {                                                                                                                  \
        typedef NativeType (*Native)(GUIStyle*);                                                                       \
        const NativeType value = TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::get_" #Name "()")(this);                  \
        return FromNative;                                                                                             \
    }                                                                                                                  \
    void GUIStyle::set_##Name(Type value)                                                                              \
    {                                                                                                                  \
        typedef void (*Native)(GUIStyle*, NativeType);                                                                 \
        TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::set_" #Name "(" Signature ")")(this, ToNative);                    \
    }

VORLA_STYLE_PROPERTY(imagePosition, ImagePosition, int32_t, "VorlaEngine.ImagePosition", static_cast<int32_t>(value),
                     static_cast<ImagePosition>(value))
VORLA_STYLE_PROPERTY(alignment, int32_t, int32_t, "VorlaEngine.TextAnchor", value, value)
VORLA_STYLE_PROPERTY(wordWrap, bool, int32_t, "System.Boolean", Flag(value), value != 0)
VORLA_STYLE_PROPERTY(clipping, TextClipping, int32_t, "VorlaEngine.TextClipping", static_cast<int32_t>(value),
                     static_cast<TextClipping>(value))
VORLA_STYLE_PROPERTY(fixedWidth, float, float, "System.Single", value, value)
VORLA_STYLE_PROPERTY(fixedHeight, float, float, "System.Single", value, value)
VORLA_STYLE_PROPERTY(stretchWidth, bool, int32_t, "System.Boolean", Flag(value), value != 0)
VORLA_STYLE_PROPERTY(stretchHeight, bool, int32_t, "System.Boolean", Flag(value), value != 0)
VORLA_STYLE_PROPERTY(fontSize, int32_t, int32_t, "System.Int32", value, value)
VORLA_STYLE_PROPERTY(fontStyle, int32_t, int32_t, "VorlaEngine.FontStyle", value, value)
VORLA_STYLE_PROPERTY(richText, bool, int32_t, "System.Boolean", Flag(value), value != 0)

#undef VORLA_STYLE_PROPERTY

#define VORLA_STYLE_VECTOR(Name)                                                                                       \
    void GUIStyle::INTERNAL_get_##Name(Vector2& value)                                                                 \
    {                                                                                                                  \
        typedef void (*Native)(GUIStyle*, Vector2*);                                                                   \
        TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_get_" #Name "(VorlaEngine.Vector2&)")(this, &value);      \
    }                                                                                                                  \
    void GUIStyle::INTERNAL_set_##Name(Vector2& value)                                                                 \
    {                                                                                                                  \
        typedef void (*Native)(GUIStyle*, Vector2*);                                                                   \
        TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_set_" #Name "(VorlaEngine.Vector2&)")(this, &value);      \
    }                                                                                                                  \
    Vector2 GUIStyle::get_##Name()                                                                                     \
    {                                                                                                                  \
        Vector2 value = {};                                                                                            \
        INTERNAL_get_##Name(value);                                                                                    \
        return value;                                                                                                  \
    }                                                                                                                  \
    void GUIStyle::set_##Name(Vector2 value)                                                                           \
    {                                                                                                                  \
        INTERNAL_set_##Name(value);                                                                                    \
    }

VORLA_STYLE_VECTOR(contentOffset)
VORLA_STYLE_VECTOR(Internal_clipOffset)

#undef VORLA_STYLE_VECTOR

// ---- GUIStyle: drawing ---------------------------------------------------------------------

void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    Draw(position, GUIContent::get_none(), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<TarnicString> text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    Draw(position, GUIContent::Temp(text), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<Texture> image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    Draw(position, GUIContent::Temp(image), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    Internal_DrawArguments arguments = {};
    arguments.target = m_Ptr;
    arguments.position = position;
    arguments.isHover = Flag(isHover);
    arguments.isActive = Flag(isActive);
    arguments.on = Flag(on);
    arguments.hasKeyboardFocus = Flag(hasKeyboardFocus);
    Internal_Draw(content, arguments);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID)
{
    Draw(position, content, controlID, false);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    if (!content) {
        Debug::LogError(Ref<System::Object>(tarnic_string_new(IMGUITexts::kDrawWithoutContent)));
        return;
    }
    Internal_Draw2(m_Ptr, position, content, controlID, on);
}

void GUIStyle::Internal_Draw(Ref<GUIContent> content, Internal_DrawArguments& arguments)
{
    typedef void (*Native)(GUIContent*, Internal_DrawArguments*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Internal_Draw(VorlaEngine.GUIContent,VorlaEngine."
                         "Internal_DrawArguments&)")
    (content.Get(), &arguments);
}

void GUIStyle::Internal_Draw2(void* style, Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    INTERNAL_CALL_Internal_Draw2(style, position, content, controlID, on);
}

void GUIStyle::INTERNAL_CALL_Internal_Draw2(void* style, Rect& position, Ref<GUIContent> content, int32_t controlID,
                                            bool on)
{
    typedef void (*Native)(void*, Rect*, GUIContent*, int32_t, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,VorlaEngine.Rect&,"
                         "VorlaEngine.GUIContent,System.Int32,System.Boolean)")
    (style, &position, content.Get(), controlID, Flag(on));
}

void GUIStyle::Internal_DrawPrefixLabel(void* style, Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    typedef void (*Native)(void*, Rect*, GUIContent*, int32_t, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel(System.IntPtr,VorlaEngine."
                         "Rect&,VorlaEngine.GUIContent,System.Int32,System.Boolean)")
    (style, &position, content.Get(), controlID, Flag(on));
}

float GUIStyle::Internal_GetCursorFlashOffset()
{
    typedef float (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Internal_GetCursorFlashOffset()")();
}

void GUIStyle::Internal_DrawCursor(void* style, Rect position, Ref<GUIContent> content, int32_t pos, Color cursorColor)
{
    typedef void (*Native)(void*, Rect*, GUIContent*, int32_t, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,VorlaEngine.Rect&,"
                         "VorlaEngine.GUIContent,System.Int32,VorlaEngine.Color&)")
    (style, &position, content.Get(), pos, &cursorColor);
}

void GUIStyle::Internal_DrawWithTextSelection(Ref<GUIContent> content,
                                              Internal_DrawWithTextSelectionArguments& arguments)
{
    typedef void (*Native)(GUIContent*, Internal_DrawWithTextSelectionArguments*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Internal_DrawWithTextSelection(VorlaEngine.GUIContent,VorlaEngine."
                         "Internal_DrawWithTextSelectionArguments&)")
    (content.Get(), &arguments);
}

// ---- GUIStyle: text cursor and selection (read the current skin) ------------------------------

Color GUIStyle::CursorColor()
{
    Ref<GUISettings> settings = GUI::get_skin()->get_settings();
    const float speed = settings->get_cursorFlashSpeed();
    if (speed == 0.0f)
        return settings->get_cursorColor();
    const float t = std::fmod(Time::get_realtimeSinceStartup() - Internal_GetCursorFlashOffset(), speed);
    return t / speed < 0.5f ? settings->get_cursorColor() : Color(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUIStyle::DrawCursor(Rect position, Ref<GUIContent> content, int32_t, int32_t character)
{
    if (Event::get_current()->get_type() != kEventTypeRepaint)
        return;
    Internal_DrawCursor(m_Ptr, position, content, character, CursorColor());
}

void GUIStyle::DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID,
                                     int32_t firstSelectedCharacter, int32_t lastSelectedCharacter,
                                     bool drawSelectionAsComposition)
{
    Ref<Event> current = Event::get_current();
    const Color cursorColor = CursorColor();
    Internal_DrawWithTextSelectionArguments arguments = {};
    arguments.target = m_Ptr;
    arguments.position = position;
    arguments.firstPos = firstSelectedCharacter;
    arguments.lastPos = lastSelectedCharacter;
    arguments.cursorColor = cursorColor;
    arguments.selectionColor = GUI::get_skin()->get_settings()->get_selectionColor();
    arguments.isHover = Flag(position.Contains(current->get_mousePosition()));
    arguments.isActive = Flag(controlID == GUIUtility::get_hotControl());
    arguments.on = 0;
    arguments.hasKeyboardFocus = Flag(controlID == GUIUtility::get_keyboardControl() && GetStatics().drawKeyboardFocus);
    arguments.drawSelectionAsComposition = Flag(drawSelectionAsComposition);
    Internal_DrawWithTextSelection(content, arguments);
}

Ref<GUIStyle> GUIStyle::op_Implicit(Ref<TarnicString> styleName)
{
    Ref<GUISkin> current = GUISkin::GetStatics().current;
    if (!Object::op_Implicit(current)) {
        Debug::LogError(
            tarnic_string_new("There is no current GUISkin to find the style in: the error style is used."));
        return GUISkin::get_error();
    }
    return current->GetStyle(styleName);
}

// ---- GUIStyle: measuring -------------------------------------------------------------------

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex)
{
    typedef void (*Native)(void*, Rect*, GUIContent*, int32_t, Vector2*);
    Vector2 result = {};
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,"
                         "VorlaEngine.Rect&,VorlaEngine.GUIContent,System.Int32,VorlaEngine.Vector2&)")
    (m_Ptr, &position, content.Get(), cursorStringIndex, &result);
    return result;
}

int32_t GUIStyle::GetCursorStringIndex(Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition)
{
    typedef int32_t (*Native)(void*, Rect*, GUIContent*, Vector2*);
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,"
                                "VorlaEngine.Rect&,VorlaEngine.GUIContent,VorlaEngine.Vector2&)")(
        m_Ptr, &position, content.Get(), &cursorPixelPosition);
}

int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(Ref<TarnicString> text, float width)
{
    typedef int32_t (*Native)(void*, TarnicString*, float);
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,"
                                "System.String,System.Single)")(m_Ptr, text.Get(), width);
}

Vector2 GUIStyle::CalcSize(Ref<GUIContent> content)
{
    Vector2 result = {};
    Internal_CalcSize(m_Ptr, content, result);
    return result;
}

void GUIStyle::Internal_CalcSize(void* target, Ref<GUIContent> content, Vector2& result)
{
    typedef void (*Native)(void*, GUIContent*, Vector2*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Internal_CalcSize(System.IntPtr,VorlaEngine.GUIContent,VorlaEngine."
                         "Vector2&)")
    (target, content.Get(), &result);
}

Vector2 GUIStyle::CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints)
{
    typedef void (*Native)(void*, GUIContent*, Vector2*, Vector2*);
    Vector2 result = {};
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,"
                         "VorlaEngine.GUIContent,VorlaEngine.Vector2&,VorlaEngine.Vector2&)")
    (m_Ptr, content.Get(), &constraints, &result);
    return result;
}

float GUIStyle::CalcHeight(Ref<GUIContent> content, float width)
{
    return Internal_CalcHeight(m_Ptr, content, width);
}

float GUIStyle::Internal_CalcHeight(void* target, Ref<GUIContent> content, float width)
{
    typedef float (*Native)(void*, GUIContent*, float);
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,VorlaEngine.GUIContent,"
                                "System.Single)")(target, content.Get(), width);
}

void GUIStyle::CalcMinMaxWidth(Ref<GUIContent> content, float& minWidth, float& maxWidth)
{
    typedef void (*Native)(void*, GUIContent*, float*, float*);
    TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,VorlaEngine.GUIContent,"
                         "System.Single&,System.Single&)")
    (m_Ptr, content.Get(), &minWidth, &maxWidth);
}

float GUIStyle::Internal_GetLineHeight(void* target)
{
    typedef float (*Native)(void*);
    return TARNIC_ICALL(Native, "VorlaEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)")(target);
}

float GUIStyle::get_lineHeight()
{
    const float height = Internal_GetLineHeight(m_Ptr);
    // Halves go to the even neighbour, as the class library's rounding does.
    const float lower = std::floor(height);
    const float fraction = height - lower;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(lower, 2.0f) != 0.0f))
        return lower + 1.0f;
    return lower;
}

Vector2 GUIStyle::CalcScreenSize(Vector2 contentSize)
{
    const float fixedWidth = get_fixedWidth();
    const float fixedHeight = get_fixedHeight();
    Ref<RectOffset> padding = get_padding();
    const float width = fixedWidth != 0.0f ? fixedWidth
                                           : std::ceil(contentSize.x + static_cast<float>(padding->get_left()) +
                                                       static_cast<float>(padding->get_right()));
    const float height = fixedHeight != 0.0f ? fixedHeight
                                             : std::ceil(contentSize.y + static_cast<float>(padding->get_top()) +
                                                         static_cast<float>(padding->get_bottom()));
    return Vector2(width, height);
}

bool GUIStyle::get_heightDependsOnWidth()
{
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}

Ref<TarnicString> GUIStyle::ToString()
{
    TarnicObject* const values[1] = {get_name().Get()};
    return MathSupport::FormatObjects(IMGUITexts::kGUIStyleFormat, values, 1);
}

} // namespace VorlaEngine

using VorlaEngine::GUIStyle;
using VorlaEngine::GUIStyleState;
using VorlaEngine::Internal_DrawArguments;
using VorlaEngine::Internal_DrawWithTextSelectionArguments;

TARNIC_DEFINE_ENUM(VorlaEngine::ImagePosition, "VorlaEngine", "ImagePosition",
                   TARNIC_ENUM_VALUE(VorlaEngine::ImagePosition, ImageLeft),
                   TARNIC_ENUM_VALUE(VorlaEngine::ImagePosition, ImageAbove),
                   TARNIC_ENUM_VALUE(VorlaEngine::ImagePosition, ImageOnly),
                   TARNIC_ENUM_VALUE(VorlaEngine::ImagePosition, TextOnly))
TARNIC_DEFINE_ENUM(VorlaEngine::TextClipping, "VorlaEngine", "TextClipping",
                   TARNIC_ENUM_VALUE(VorlaEngine::TextClipping, Overflow),
                   TARNIC_ENUM_VALUE(VorlaEngine::TextClipping, Clip))
TARNIC_DEFINE_STRUCT(VorlaEngine::Internal_DrawArguments, "VorlaEngine", "Internal_DrawArguments",
                     [](TarnicClassBuilder& b) {
                         TARNIC_STRUCT_FIELD(b, Internal_DrawArguments, target);
                         TARNIC_STRUCT_FIELD(b, Internal_DrawArguments, position);
                         TARNIC_STRUCT_FIELD(b, Internal_DrawArguments, isHover);
                         TARNIC_STRUCT_FIELD(b, Internal_DrawArguments, isActive);
                         TARNIC_STRUCT_FIELD(b, Internal_DrawArguments, on);
                         TARNIC_STRUCT_FIELD(b, Internal_DrawArguments, hasKeyboardFocus);
                     })
TARNIC_DEFINE_STRUCT(VorlaEngine::Internal_DrawWithTextSelectionArguments, "VorlaEngine",
                     "Internal_DrawWithTextSelectionArguments", [](TarnicClassBuilder& b) {
                         typedef Internal_DrawWithTextSelectionArguments A;
                         TARNIC_STRUCT_FIELD(b, A, target);
                         TARNIC_STRUCT_FIELD(b, A, position);
                         TARNIC_STRUCT_FIELD(b, A, firstPos);
                         TARNIC_STRUCT_FIELD(b, A, lastPos);
                         TARNIC_STRUCT_FIELD(b, A, cursorColor);
                         TARNIC_STRUCT_FIELD(b, A, selectionColor);
                         TARNIC_STRUCT_FIELD(b, A, isHover);
                         TARNIC_STRUCT_FIELD(b, A, isActive);
                         TARNIC_STRUCT_FIELD(b, A, on);
                         TARNIC_STRUCT_FIELD(b, A, hasKeyboardFocus);
                         TARNIC_STRUCT_FIELD(b, A, drawSelectionAsComposition);
                     })
TARNIC_DEFINE_CLASS(VorlaEngine::GUIStyleState, "VorlaEngine", "GUIStyleState", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &GUIStyleState::m_Ptr, kTarnicFieldNotSerialized);
    b.Field("m_SourceStyle", &GUIStyleState::m_SourceStyle, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_Background", &GUIStyleState::m_Background, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Finalizer();
    TARNIC_METHOD(b, GUIStyleState, CreateViewingState);
    TARNIC_METHOD(b, GUIStyleState, CreateViewingStateFromDeserialization);
    TARNIC_METHOD(b, GUIStyleState, get_background);
    TARNIC_METHOD(b, GUIStyleState, set_textColor);
})
TARNIC_DEFINE_CLASS(VorlaEngine::GUIStyle, "VorlaEngine", "GUIStyle", [](TarnicClassBuilder& b) {
    const uint16_t kCache = kTarnicFieldPrivate | kTarnicFieldNotSerialized;
    b.Field("m_Ptr", &GUIStyle::m_Ptr, kTarnicFieldNotSerialized);
    b.Field("m_Normal", &GUIStyle::m_Normal, kCache);
    b.Field("m_Hover", &GUIStyle::m_Hover, kCache);
    b.Field("m_Active", &GUIStyle::m_Active, kCache);
    b.Field("m_Focused", &GUIStyle::m_Focused, kCache);
    b.Field("m_OnNormal", &GUIStyle::m_OnNormal, kCache);
    b.Field("m_OnHover", &GUIStyle::m_OnHover, kCache);
    b.Field("m_OnActive", &GUIStyle::m_OnActive, kCache);
    b.Field("m_OnFocused", &GUIStyle::m_OnFocused, kCache);
    b.Field("m_Border", &GUIStyle::m_Border, kCache);
    b.Field("m_Padding", &GUIStyle::m_Padding, kCache);
    b.Field("m_Margin", &GUIStyle::m_Margin, kCache);
    b.Field("m_Overflow", &GUIStyle::m_Overflow, kCache);
    b.Field("m_CachedFont", &GUIStyle::m_CachedFont, kCache);
    b.Statics<GUIStyle::Statics>();
    TARNIC_STATIC_FIELD(b, GUIStyle::Statics, drawKeyboardFocus);
    TARNIC_STATIC_FIELD(b, GUIStyle::Statics, s_NoneStyle, kTarnicFieldPrivate);
    b.StaticConstructor(&GUIStyle::StaticConstructor);
    b.Finalizer();
    TARNIC_METHOD(b, GUIStyle, InternalOnAfterDeserialize);
    TARNIC_METHOD(b, GUIStyle, get_normal);
    TARNIC_METHOD(b, GUIStyle, get_hover);
    TARNIC_METHOD(b, GUIStyle, get_active);
    TARNIC_METHOD(b, GUIStyle, get_focused);
    TARNIC_METHOD(b, GUIStyle, get_onNormal);
    TARNIC_METHOD(b, GUIStyle, get_onHover);
    TARNIC_METHOD(b, GUIStyle, get_onActive);
    TARNIC_METHOD(b, GUIStyle, get_onFocused);
    TARNIC_METHOD(b, GUIStyle, set_normal);
    TARNIC_METHOD(b, GUIStyle, set_hover);
    TARNIC_METHOD(b, GUIStyle, set_active);
    TARNIC_METHOD(b, GUIStyle, set_focused);
    TARNIC_METHOD(b, GUIStyle, set_onNormal);
    TARNIC_METHOD(b, GUIStyle, set_onHover);
    TARNIC_METHOD(b, GUIStyle, set_onActive);
    TARNIC_METHOD(b, GUIStyle, set_onFocused);
    TARNIC_METHOD(b, GUIStyle, get_border);
    TARNIC_METHOD(b, GUIStyle, get_margin);
    TARNIC_METHOD(b, GUIStyle, get_padding);
    TARNIC_METHOD(b, GUIStyle, get_overflow);
    TARNIC_METHOD(b, GUIStyle, set_border);
    TARNIC_METHOD(b, GUIStyle, set_margin);
    TARNIC_METHOD(b, GUIStyle, set_padding);
    TARNIC_METHOD(b, GUIStyle, set_overflow);
    TARNIC_METHOD(b, GUIStyle, get_font);
    TARNIC_METHOD(b, GUIStyle, set_font);
    TARNIC_METHOD(b, GUIStyle, SetDefaultFont);
    TARNIC_METHOD(b, GUIStyle, get_none);
    TARNIC_METHOD(b, GUIStyle, ClearNoneStyle);
    TARNIC_METHOD(b, GUIStyle, get_name);
    TARNIC_METHOD(b, GUIStyle, set_name);
    TARNIC_METHOD(b, GUIStyle, get_fixedWidth);
    TARNIC_METHOD(b, GUIStyle, set_fixedWidth);
    TARNIC_METHOD(b, GUIStyle, get_fixedHeight);
    TARNIC_METHOD(b, GUIStyle, set_fixedHeight);
    TARNIC_METHOD(b, GUIStyle, get_wordWrap);
    TARNIC_METHOD(b, GUIStyle, set_wordWrap);
    TARNIC_METHOD(b, GUIStyle, get_fontSize);
    TARNIC_METHOD(b, GUIStyle, set_fontSize);
    TARNIC_METHOD(b, GUIStyle, get_lineHeight);
    TARNIC_METHOD(b, GUIStyle, CalcSize);
    TARNIC_METHOD(b, GUIStyle, CalcHeight);
    TARNIC_METHOD(b, GUIStyle, CalcScreenSize);
    TARNIC_METHOD(b, GUIStyle, get_heightDependsOnWidth);
    TARNIC_VIRTUAL_METHOD(b, GUIStyle, ToString);
    TARNIC_METHOD(b, GUIStyle, DrawCursor);
    b.Method<static_cast<void (GUIStyle::*)(VorlaEngine::Rect, Ref<VorlaEngine::GUIContent>, int32_t, int32_t, int32_t,
                                            bool)>(&GUIStyle::DrawWithTextSelection)>("DrawWithTextSelection");
    b.Method<static_cast<void (GUIStyle::*)(VorlaEngine::Rect, Ref<VorlaEngine::GUIContent>, int32_t, int32_t,
                                            int32_t)>(&GUIStyle::DrawWithTextSelection)>("DrawWithTextSelection");
    TARNIC_METHOD(b, GUIStyle, op_Implicit);
})
