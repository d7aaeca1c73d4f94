// The input field's model: stored settings, content presets, character rules, the text
// setter, activation and deactivation, and the touch keyboard's synchronisation.
#include "Scripting/UI/widgets/InputField.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/text/Font.h"
#include "Scripting/VorlaEngine/text/TextGenerator.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace VorlaEngine::UI {

using namespace VorlaEngine::EventSystems;

namespace {

// Removed from the text of a one-line field.
const char16_t kLineBreaks[] = {u'\n', u'\r'};
constexpr char16_t kDecimalPoint = u'.';
constexpr char16_t kApostrophe = u'\'';
// The characters an e-mail address may hold besides letters, digits, '@' and '.'.
constexpr char16_t kEmailSpecials[] = u"!#$%&'*+-/=?^_`{|}~";

// Letters of the Latin, Greek and Cyrillic blocks with their case pairs: enough for names.
bool IsLetter(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return true;
    if (c >= 0x00C0 && c <= 0x024F)
        return c != 0x00D7 && c != 0x00F7;
    if (c >= 0x0386 && c <= 0x03CE)
        return c != 0x0387 && c != 0x038B && c != 0x038D && c != 0x03A2;
    return c >= 0x0400 && c <= 0x04FF && !(c >= 0x0482 && c <= 0x0489);
}

bool IsUpper(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return true;
    if (c >= 0x00C0 && c <= 0x00DE)
        return c != 0x00D7;
    if (c >= 0x0100 && c <= 0x017F)
        return c != 0x0138 && ((c <= 0x0137 || c >= 0x0179) ? (c % 2) == 0 : (c % 2) == 1);
    if (c >= 0x0391 && c <= 0x03AB)
        return c != 0x03A2;
    return (c >= 0x0400 && c <= 0x042F) ||
           (c >= 0x0460 && c <= 0x04FF && (c % 2) == 0 && !(c >= 0x0482 && c <= 0x0489));
}

bool IsLower(char16_t c)
{
    return IsLetter(c) && !IsUpper(c) && c != 0x00DF && c != 0x0138;
}

char16_t ToUpper(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7)
        return static_cast<char16_t>(c - 32);
    if (c >= 0x0100 && c <= 0x017F && IsLower(c))
        return static_cast<char16_t>(c - 1);
    if (c >= 0x03B1 && c <= 0x03CB && c != 0x03C2)
        return static_cast<char16_t>(c - 32);
    if (c >= 0x0430 && c <= 0x044F)
        return static_cast<char16_t>(c - 32);
    if (c >= 0x0450 && c <= 0x045F)
        return static_cast<char16_t>(c - 80);
    if (c >= 0x0460 && c <= 0x04FF && IsLower(c))
        return static_cast<char16_t>(c - 1);
    return c;
}

char16_t ToLower(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x0100 && c <= 0x017F && IsUpper(c))
        return static_cast<char16_t>(c + 1);
    if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x0400 && c <= 0x040F)
        return static_cast<char16_t>(c + 80);
    if (c >= 0x0410 && c <= 0x042F)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x0460 && c <= 0x04FF && IsUpper(c))
        return static_cast<char16_t>(c + 1);
    return c;
}

bool Contains(const Ref<System::String>& text, char16_t c)
{
    return text && text->IndexOf(c) >= 0;
}

char16_t CharAt(const Ref<System::String>& text, int32_t index)
{
    const int32_t length = text->get_Length();
    if (index < 0)
        index = 0;
    if (index > length - 1)
        index = length - 1;
    return text->get_Chars(index);
}

Ref<System::String> Empty()
{
    return System::String::get_Empty();
}

} // namespace

InputField::InputField()
    : m_ContentKind(ContentKind::Plain), m_InputType(InputKind::Normal), m_AsteriskChar(u'*'), m_KeyboardType(0),
      m_LineMode(LineMode::OneLine), m_HideMobileInput(false), m_Validation(Validation::AnyCharacter),
      m_CharacterLimit(0), m_OnEditEnded(TarnicNew<EditEndedEvent>()), m_OnValueChanged(TarnicNew<TextChangedEvent>()),
      m_CaretColor(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f), m_UseCustomCaretColor(false),
      m_SelectionColor(168.0f / 255.0f, 206.0f / 255.0f, 255.0f / 255.0f, 192.0f / 255.0f), m_Text(Empty()),
      m_CaretBlinkRate(0.85f), m_CaretWidth(1), m_ReadOnly(false), m_CaretIndex(0), m_SelectionEndIndex(0),
      m_LabelUpdateGuard(false), m_Editing(false), m_ActivateNextFrame(false), m_DragActive(false),
      m_DragOutside(false), m_CaretShown(false), m_BlinkStartTime(0.0f), m_VisibleStart(0), m_VisibleEnd(0),
      m_TextBeforeEdit(Empty()), m_WasCanceled(false), m_FocusTransitionDone(false), m_EventBuffer(TarnicNew<Event>())
{
}

InputField::Statics& InputField::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void InputField::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    const char16_t separators[] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};
    s.s_WordSeparators = Array<char16_t>::New(6);
    for (int32_t i = 0; i < 6; ++i)
        s.s_WordSeparators[i] = separators[i];
    s.s_PlatformOverride = -1;
}

int32_t InputField::PlatformCode()
{
    const int32_t forced = GetStatics().s_PlatformOverride;
    return forced >= 0 ? forced : Application::get_platform();
}

bool InputField::OnMobilePlatform()
{
    const int32_t code = PlatformCode();
    return code == 8 || code == 11 || code == 21 || code == 31;
}

bool InputField::get_hidesKeyboardInputLine()
{
    const int32_t code = PlatformCode();
    return (code == 8 || code == 11 || code == 23 || code == 31) ? m_HideMobileInput : true;
}

void InputField::set_textLabel(Ref<Text> value)
{
    SetPropertyUtility::SetClass(m_TextLabel, value);
}

void InputField::set_placeholderGraphic(Ref<Graphic> value)
{
    SetPropertyUtility::SetClass(m_PlaceholderGraphic, value);
}

void InputField::set_onEditEnded(Ref<EditEndedEvent> value)
{
    SetPropertyUtility::SetClass(m_OnEditEnded, value);
}

void InputField::set_onValueChanged(Ref<TextChangedEvent> value)
{
    SetPropertyUtility::SetClass(m_OnValueChanged, value);
}

void InputField::set_onValidateInput(Ref<CharacterFilter> value)
{
    SetPropertyUtility::SetClass(m_OnValidateInput, value);
}

void InputField::set_contentKind(ContentKind value)
{
    if (SetPropertyUtility::SetStruct(m_ContentKind, value))
        ApplyContentKind();
}

void InputField::set_lineMode(LineMode value)
{
    if (!SetPropertyUtility::SetStruct(m_LineMode, value))
        return;
    if (m_ContentKind != ContentKind::Plain && m_ContentKind != ContentKind::PlainAutocorrect &&
        m_ContentKind != ContentKind::Custom)
        set_contentKind(ContentKind::Custom);
}

void InputField::set_inputType(InputKind value)
{
    if (SetPropertyUtility::SetStruct(m_InputType, value) && m_ContentKind != ContentKind::Custom)
        set_contentKind(ContentKind::Custom);
}

void InputField::set_keyboardType(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_KeyboardType, value) && m_ContentKind != ContentKind::Custom)
        set_contentKind(ContentKind::Custom);
}

void InputField::set_validation(Validation value)
{
    if (SetPropertyUtility::SetStruct(m_Validation, value) && m_ContentKind != ContentKind::Custom)
        set_contentKind(ContentKind::Custom);
}

void InputField::set_characterLimit(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterLimit, value < 0 ? 0 : value))
        UpdateLabel();
}

void InputField::set_asteriskChar(char16_t value)
{
    if (SetPropertyUtility::SetStruct(m_AsteriskChar, value))
        UpdateLabel();
}

void InputField::set_caretBlinkRate(float value)
{
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_Editing)
        StartCaretBlink();
}

void InputField::set_caretWidth(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_CaretWidth, value))
        MarkGeometryDirty();
}

Color InputField::get_caretColor()
{
    if (m_UseCustomCaretColor || !m_TextLabel)
        return m_CaretColor;
    return m_TextLabel->get_color();
}

void InputField::set_caretColor(Color value)
{
    if (SetPropertyUtility::SetColor(m_CaretColor, value))
        MarkGeometryDirty();
}

void InputField::set_useCustomCaretColor(bool value)
{
    if (SetPropertyUtility::SetStruct(m_UseCustomCaretColor, value))
        MarkGeometryDirty();
}

void InputField::set_selectionColor(Color value)
{
    if (SetPropertyUtility::SetColor(m_SelectionColor, value))
        MarkGeometryDirty();
}

void InputField::ApplyContentKind()
{
    struct Preset
    {
        bool oneLine;
        InputKind input;
        int32_t keyboard;
        Validation validation;
    };
    static const Preset kPresets[] = {
        {false, InputKind::Normal, 0, Validation::AnyCharacter},
        {false, InputKind::Autocorrect, 0, Validation::AnyCharacter},
        {true, InputKind::Normal, 4, Validation::WholeNumber},
        {true, InputKind::Normal, 2, Validation::FractionalNumber},
        {true, InputKind::Normal, 1, Validation::LettersAndDigits},
        {true, InputKind::Normal, 0, Validation::PersonName},
        {true, InputKind::Normal, 7, Validation::Email},
        {true, InputKind::Masked, 0, Validation::AnyCharacter},
        {true, InputKind::Masked, 4, Validation::WholeNumber},
    };
    const int32_t kind = static_cast<int32_t>(m_ContentKind);
    if (kind < 0 || kind >= static_cast<int32_t>(sizeof(kPresets) / sizeof(kPresets[0])))
        return;
    const Preset& p = kPresets[kind];
    if (p.oneLine)
        m_LineMode = LineMode::OneLine;
    m_InputType = p.input;
    m_KeyboardType = p.keyboard;
    m_Validation = p.validation;
}

char16_t InputField::ValidateCharacter(Ref<System::String> text, int32_t index, char16_t ch)
{
    if (m_Validation == Validation::AnyCharacter || !get_enabled())
        return ch;
    if (!text)
        text = Empty();
    const int32_t length = text->get_Length();
    switch (m_Validation) {
    case Validation::WholeNumber:
    case Validation::FractionalNumber: {
        if (index == 0 && length > 0 && text->get_Chars(0) == u'-')
            return 0;
        if (ch >= u'0' && ch <= u'9')
            return ch;
        if (ch == u'-')
            return (index == 0 || CaretWithComposition() == 0 || SelectionEndWithComposition() == 0) ? ch : 0;
        if (ch == kDecimalPoint && m_Validation == Validation::FractionalNumber && !Contains(text, kDecimalPoint))
            return ch;
        return 0;
    }
    case Validation::LettersAndDigits:
        return ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9')) ? ch : 0;
    case Validation::PersonName: {
        const char16_t before = length > 0 ? CharAt(text, index) : u' ';
        const char16_t after = length > 0 ? CharAt(text, index + 1) : u'\n';
        if (IsLetter(ch)) {
            if (before == u' ' && IsLower(ch))
                return ToUpper(ch);
            if (IsUpper(ch) && before != u' ' && before != kApostrophe)
                return ToLower(ch);
            return ch;
        }
        if (ch == u' ')
            return (before == u' ' || before == kApostrophe || after == u' ' || after == kApostrophe) ? 0 : ch;
        if (ch == kApostrophe)
            return (before == u' ' || before == kApostrophe || after == kApostrophe || Contains(text, kApostrophe))
                       ? 0
                       : ch;
        return 0;
    }
    case Validation::Email: {
        if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
            return ch;
        if (ch == u'@' && !Contains(text, u'@'))
            return ch;
        for (const char16_t* s = kEmailSpecials; *s != 0; ++s)
            if (*s == ch)
                return ch;
        if (ch == u'.') {
            if (length == 0)
                return ch;
            return (CharAt(text, index) != u'.' && CharAt(text, index + 1) != u'.') ? ch : 0;
        }
        return 0;
    }
    default:
        return 0;
    }
}

void InputField::set_text(Ref<System::String> value)
{
    if (System::String::Equals(m_Text, value))
        return;
    if (!value)
        value = Empty();
    // One pass keeps every unit except the removed line breaks of a one-line field.
    if (m_LineMode == LineMode::OneLine &&
        (value->IndexOf(kLineBreaks[0]) >= 0 || value->IndexOf(kLineBreaks[1]) >= 0)) {
        const int32_t length = value->get_Length();
        Ref<System::String> kept = tarnic_string_new_size(length);
        int32_t n = 0;
        for (int32_t i = 0; i < length; ++i) {
            const char16_t c = value->get_Chars(i);
            if (c != kLineBreaks[0] && c != kLineBreaks[1])
                kept->GetMutableChars()[n++] = c;
        }
        value = kept->Substring(0, n);
    }
    if (m_OnValidateInput || m_Validation != Validation::AnyCharacter) {
        m_Text = Empty();
        const int32_t length = value->get_Length();
        m_CaretIndex = m_SelectionEndIndex = length;
        const int32_t n = m_CharacterLimit > 0 && m_CharacterLimit < length ? m_CharacterLimit : length;
        for (int32_t i = 0; i < n; ++i) {
            const char16_t c = m_OnValidateInput
                                   ? m_OnValidateInput->Invoke(m_Text, m_Text->get_Length(), value->get_Chars(i))
                                   : ValidateCharacter(m_Text, m_Text->get_Length(), value->get_Chars(i));
            if (c != 0)
                m_Text = System::String::Concat(m_Text, Ref<System::String>(tarnic_string_new_utf16(&c, 1)));
        }
    } else {
        m_Text = m_CharacterLimit > 0 && value->get_Length() > m_CharacterLimit ? value->Substring(0, m_CharacterLimit)
                                                                                : value;
    }
    if (m_Keyboard)
        m_Keyboard->set_text(m_Text);
    const int32_t length = m_Text->get_Length();
    if (m_CaretIndex > length)
        m_CaretIndex = m_SelectionEndIndex = length;
    else if (m_SelectionEndIndex > length)
        m_SelectionEndIndex = length;
    SendTextChanged();
    UpdateLabel();
}

void InputField::SendTextChanged()
{
    if (m_OnValueChanged)
        m_OnValueChanged->Invoke(m_Text);
}

void InputField::SendEditEnded()
{
    if (m_OnEditEnded)
        m_OnEditEnded->Invoke(m_Text);
}

void InputField::SendTextChangedAndUpdateLabel()
{
    SendTextChanged();
    UpdateLabel();
}

void InputField::ActivateInputField()
{
    if (!IsLiveObject(m_TextLabel) || !IsLiveObject(m_TextLabel->get_font()) || !IsActive() || !AcceptsInteraction())
        return;
    if (m_Editing && m_Keyboard && !m_Keyboard->get_active()) {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    m_ActivateNextFrame = true;
}

void InputField::BeginEditing()
{
    Ref<EventSystem> system = EventSystem::get_current();
    if (!IsLiveObject(system))
        return;
    if (!SameObject(system->get_currentSelectedGameObject(), get_gameObject()))
        system->SetSelectedGameObject(get_gameObject());
    if (OnMobilePlatform()) {
        if (Input::get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_hidesKeyboardInputLine());
        const bool masked = m_InputType == InputKind::Masked;
        m_Keyboard =
            TouchScreenKeyboard::Open(m_Text, static_cast<TouchScreenKeyboardType>(m_KeyboardType),
                                      !masked && m_InputType == InputKind::Autocorrect, get_isMultiLine(), masked);
        MoveTextEnd(false);
    } else {
        Input::set_imeCompositionMode(IMECompositionMode::On);
        SelectAll();
    }
    m_Editing = true;
    m_TextBeforeEdit = m_Text;
    m_WasCanceled = false;
    ShowCaret();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    if (!m_Editing)
        return;
    m_FocusTransitionDone = false;
    m_Editing = false;
    if (IsLiveObject(m_PlaceholderGraphic))
        m_PlaceholderGraphic->set_enabled(System::String::IsNullOrEmpty(m_Text));
    if (IsLiveObject(m_TextLabel) && AcceptsInteraction()) {
        if (m_WasCanceled)
            set_text(m_TextBeforeEdit);
        // The dropped keyboard's native record goes now rather than with a collection.
        if (m_Keyboard) {
            m_Keyboard->set_active(false);
            m_Keyboard->Destroy();
            m_Keyboard = nullptr;
        }
        m_CaretIndex = m_SelectionEndIndex = 0;
        SendEditEnded();
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    MarkGeometryDirty();
}

bool InputField::TakeKeyboardText(Ref<System::String> keyboardText)
{
    m_Text = Empty();
    const int32_t length = keyboardText ? keyboardText->get_Length() : 0;
    for (int32_t i = 0; i < length; ++i) {
        char16_t c = keyboardText->get_Chars(i);
        if (c == u'\r' || c == 3)
            c = u'\n';
        // Other control characters from outside never enter the text.
        if (c < u' ' && c != u'\t' && c != u'\n')
            continue;
        if (c == u'\n' && m_LineMode == LineMode::ManyLinesEnterSubmits) {
            m_Keyboard->set_text(m_Text);
            HandleDeselect(nullptr);
            return false;
        }
        if (m_OnValidateInput)
            c = m_OnValidateInput->Invoke(m_Text, m_Text->get_Length(), c);
        else if (m_Validation != Validation::AnyCharacter)
            c = ValidateCharacter(m_Text, m_Text->get_Length(), c);
        if (c != 0)
            m_Text = System::String::Concat(m_Text, Ref<System::String>(tarnic_string_new_utf16(&c, 1)));
    }
    if (m_CharacterLimit > 0 && m_Text->get_Length() > m_CharacterLimit)
        m_Text = m_Text->Substring(0, m_CharacterLimit);
    m_CaretIndex = m_SelectionEndIndex = m_Text->get_Length();
    if (!System::String::Equals(m_Text, keyboardText))
        m_Keyboard->set_text(m_Text);
    SendTextChangedAndUpdateLabel();
    return true;
}

void InputField::LateUpdate()
{
    if (m_ActivateNextFrame) {
        if (!m_Editing) {
            BeginEditing();
            m_ActivateNextFrame = false;
            return;
        }
        m_ActivateNextFrame = false;
    }
    if (!OnMobilePlatform() || !m_Editing)
        return;
    AlignCaretRect();
    if (!m_Keyboard || !m_Keyboard->get_active()) {
        if (m_Keyboard) {
            if (!m_ReadOnly)
                set_text(m_Keyboard->get_text());
            if (m_Keyboard->get_wasCanceled())
                m_WasCanceled = true;
        }
        HandleDeselect(nullptr);
        return;
    }
    Ref<System::String> keyboardText = m_Keyboard->get_text();
    if (!System::String::Equals(m_Text, keyboardText)) {
        if (m_ReadOnly) {
            m_Keyboard->set_text(m_Text);
        } else if (!TakeKeyboardText(keyboardText)) {
            return;
        }
    }
    if (m_Keyboard && m_Keyboard->get_done()) {
        if (m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        HandleDeselect(nullptr);
    }
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    if (!m_Text)
        m_Text = Empty();
    m_VisibleStart = 0;
    m_VisibleEnd = m_Text->get_Length();
    if (IsLiveObject(m_CaretRenderer))
        m_CaretRenderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), Texture2D::get_whiteTexture());
    if (IsLiveObject(m_TextLabel)) {
        if (!m_GeometryCallback)
            m_GeometryCallback = TarnicNewDelegate<EventActionOf<>, &InputField::MarkGeometryDirty>(this);
        if (!m_LabelCallback)
            m_LabelCallback = TarnicNewDelegate<EventActionOf<>, &InputField::OnLabelVerticesDirty>(this);
        m_TextLabel->RegisterDirtyVerticesCallback(m_GeometryCallback);
        m_TextLabel->RegisterDirtyVerticesCallback(m_LabelCallback);
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    m_BlinkRoutine = nullptr;
    DeactivateInputField();
    if (IsLiveObject(m_TextLabel)) {
        if (m_GeometryCallback)
            m_TextLabel->UnregisterDirtyVerticesCallback(m_GeometryCallback);
        if (m_LabelCallback)
            m_TextLabel->UnregisterDirtyVerticesCallback(m_LabelCallback);
    }
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (IsLiveObject(m_CaretRenderer))
        m_CaretRenderer->Clear();
    if (IsLiveObject(m_CaretMesh))
        Object::DestroyImmediate(m_CaretMesh);
    m_CaretMesh = nullptr;
    Selectable::OnDisable();
}

void InputField::OnDestroy()
{
    if (m_InputTextGenerator)
        m_InputTextGenerator->Dispose();
    m_InputTextGenerator = nullptr;
    // The event buffer's engine record too (nothing drains events into it after this).
    if (m_EventBuffer)
        m_EventBuffer->Cleanup();
    Selectable::OnDestroy();
}

void InputField::ApplyVisualState(VisualState state, bool instant)
{
    if (m_FocusTransitionDone)
        state = VisualState::Highlighted;
    else if (state == VisualState::Pressed)
        m_FocusTransitionDone = true;
    Selectable::ApplyVisualState(state, instant);
}

void InputField::HandlePointerClick(Ref<PointerEventData> e)
{
    if (e->get_button() == PointerButton::Left)
        ActivateInputField();
}

void InputField::HandleSelect(Ref<SystemEventData> e)
{
    Selectable::HandleSelect(e);
    if (get_activatesOnSelect())
        ActivateInputField();
}

void InputField::HandleDeselect(Ref<SystemEventData> e)
{
    DeactivateInputField();
    Selectable::HandleDeselect(e);
}

void InputField::HandleSubmit(Ref<SystemEventData>)
{
    if (IsActive() && AcceptsInteraction() && !m_Editing)
        m_ActivateNextFrame = true;
}

} // namespace VorlaEngine::UI

using namespace VorlaEngine::UI;

namespace {
#define VORLA_INPUT_FORMER(b, field, former)                                                                           \
    (b).FieldAttribute(                                                                                                \
        field, &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, []() -> TarnicObject* {        \
            return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(tarnic_string_new(former));    \
        })
constexpr uint16_t kRunTime = kTarnicFieldPrivate | kTarnicFieldNotSerialized;
} // namespace

TARNIC_DEFINE_ENUM(InputField::ContentKind, "VorlaEngine.UI", "InputField/ContentKind",
                   TARNIC_ENUM_VALUE(InputField::ContentKind, Plain),
                   TARNIC_ENUM_VALUE(InputField::ContentKind, PlainAutocorrect),
                   TARNIC_ENUM_VALUE(InputField::ContentKind, WholeNumber),
                   TARNIC_ENUM_VALUE(InputField::ContentKind, FractionalNumber),
                   TARNIC_ENUM_VALUE(InputField::ContentKind, LettersAndDigits),
                   TARNIC_ENUM_VALUE(InputField::ContentKind, PersonName),
                   TARNIC_ENUM_VALUE(InputField::ContentKind, Email),
                   TARNIC_ENUM_VALUE(InputField::ContentKind, Masked),
                   TARNIC_ENUM_VALUE(InputField::ContentKind, MaskedDigits),
                   TARNIC_ENUM_VALUE(InputField::ContentKind, Custom))
TARNIC_DEFINE_ENUM(InputField::InputKind, "VorlaEngine.UI", "InputField/InputKind",
                   TARNIC_ENUM_VALUE(InputField::InputKind, Normal),
                   TARNIC_ENUM_VALUE(InputField::InputKind, Autocorrect),
                   TARNIC_ENUM_VALUE(InputField::InputKind, Masked))
TARNIC_DEFINE_ENUM(InputField::LineMode, "VorlaEngine.UI", "InputField/LineMode",
                   TARNIC_ENUM_VALUE(InputField::LineMode, OneLine),
                   TARNIC_ENUM_VALUE(InputField::LineMode, ManyLinesEnterSubmits),
                   TARNIC_ENUM_VALUE(InputField::LineMode, ManyLinesEnterBreaks))
TARNIC_DEFINE_ENUM(InputField::Validation, "VorlaEngine.UI", "InputField/Validation",
                   TARNIC_ENUM_VALUE(InputField::Validation, AnyCharacter),
                   TARNIC_ENUM_VALUE(InputField::Validation, WholeNumber),
                   TARNIC_ENUM_VALUE(InputField::Validation, FractionalNumber),
                   TARNIC_ENUM_VALUE(InputField::Validation, LettersAndDigits),
                   TARNIC_ENUM_VALUE(InputField::Validation, PersonName),
                   TARNIC_ENUM_VALUE(InputField::Validation, Email))
TARNIC_DEFINE_ENUM(InputField::KeyResult, "VorlaEngine.UI", "InputField/KeyResult",
                   TARNIC_ENUM_VALUE(InputField::KeyResult, KeepEditing),
                   TARNIC_ENUM_VALUE(InputField::KeyResult, EndEditing))
TARNIC_DEFINE_CLASS(InputField::CharacterFilter, "VorlaEngine.UI", "InputField/CharacterFilter",
                    [](TarnicClassBuilder& b) { TarnicDelegateMembers<InputField::CharacterFilter>(b); })
TARNIC_DEFINE_CLASS(InputField::EditEndedEvent, "VorlaEngine.UI", "EditEndedEvent", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    b.DeclaringClass(&InputField::StaticClass);
})
TARNIC_DEFINE_CLASS(InputField::TextChangedEvent, "VorlaEngine.UI", "TextChangedEvent", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    b.DeclaringClass(&InputField::StaticClass);
})
TARNIC_DEFINE_CLASS(InputField, "VorlaEngine.UI", "InputField", [](TarnicClassBuilder& b) {
    typedef InputField F;
    b.Field("textLabel", &F::m_TextLabel);
    VORLA_INPUT_FORMER(b, "textLabel", "text");
    b.Field("placeholderGraphic", &F::m_PlaceholderGraphic);
    b.Field("contentKind", &F::m_ContentKind);
    b.Field("inputType", &F::m_InputType);
    b.Field("asteriskChar", &F::m_AsteriskChar);
    b.Field("keyboardType", &F::m_KeyboardType);
    b.Field("lineMode", &F::m_LineMode);
    b.Field("hideMobileInput", &F::m_HideMobileInput);
    b.Field("validation", &F::m_Validation);
    b.Field("characterLimit", &F::m_CharacterLimit);
    b.Field("onEditEnded", &F::m_OnEditEnded);
    VORLA_INPUT_FORMER(b, "onEditEnded", "m_EndEdit");
    VORLA_INPUT_FORMER(b, "onEditEnded", "m_OnSubmit");
    VORLA_INPUT_FORMER(b, "onEditEnded", "onSubmit");
    b.Field("onValueChanged", &F::m_OnValueChanged);
    VORLA_INPUT_FORMER(b, "onValueChanged", "onValueChange");
    VORLA_INPUT_FORMER(b, "onValueChanged", "m_OnValueChange");
    b.Field("onValidateInput", &F::m_OnValidateInput);
    b.Field("caretColor", &F::m_CaretColor);
    b.Field("useCustomCaretColor", &F::m_UseCustomCaretColor);
    b.Field("selectionColor", &F::m_SelectionColor);
    b.Field("text", &F::m_Text);
    VORLA_INPUT_FORMER(b, "text", "mValue");
    b.Field("caretBlinkRate", &F::m_CaretBlinkRate);
    b.Field("caretWidth", &F::m_CaretWidth);
    b.Field("readOnly", &F::m_ReadOnly);
    b.Field("touchKeyboard", &F::m_Keyboard, kRunTime);
    b.Field("caretIndex", &F::m_CaretIndex, kRunTime);
    b.Field("selectionEndIndex", &F::m_SelectionEndIndex, kRunTime);
    b.Field("caretRect", &F::m_CaretRect, kRunTime);
    b.Field("caretQuad", &F::m_CaretQuad, kRunTime);
    b.Field("inputTextGenerator", &F::m_InputTextGenerator, kRunTime);
    b.Field("caretRenderer", &F::m_CaretRenderer, kRunTime);
    b.Field("labelUpdateGuard", &F::m_LabelUpdateGuard, kRunTime);
    b.Field("caretMesh", &F::m_CaretMesh, kRunTime);
    b.Field("editing", &F::m_Editing, kRunTime);
    b.Field("activateNextFrame", &F::m_ActivateNextFrame, kRunTime);
    b.Field("dragActive", &F::m_DragActive, kRunTime);
    b.Field("dragOutside", &F::m_DragOutside, kRunTime);
    b.Field("caretShown", &F::m_CaretShown, kRunTime);
    b.Field("blinkRoutine", &F::m_BlinkRoutine, kRunTime);
    b.Field("blinkStartTime", &F::m_BlinkStartTime, kRunTime);
    b.Field("visibleStart", &F::m_VisibleStart, kRunTime);
    b.Field("visibleEnd", &F::m_VisibleEnd, kRunTime);
    b.Field("dragRoutine", &F::m_DragRoutine, kRunTime);
    b.Field("textBeforeEdit", &F::m_TextBeforeEdit, kRunTime);
    b.Field("wasCanceled", &F::m_WasCanceled, kRunTime);
    b.Field("focusTransitionDone", &F::m_FocusTransitionDone, kRunTime);
    b.Field("eventBuffer", &F::m_EventBuffer, kRunTime);
    b.Field("geometryCallback", &F::m_GeometryCallback, kRunTime);
    b.Field("labelCallback", &F::m_LabelCallback, kRunTime);
    b.Statics<InputField::Statics>();
    TARNIC_STATIC_FIELD(b, InputField::Statics, s_WordSeparators, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, InputField::Statics, s_Commands, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, InputField::Statics, s_PlatformOverride);
    b.StaticConstructor(&InputField::StaticConstructor);
    TARNIC_METHOD(b, InputField, LateUpdate);
    TARNIC_VIRTUAL_METHOD(b, InputField, AppendString);
    TARNIC_VIRTUAL_METHOD(b, InputField, AppendChar);
    TARNIC_IMPLEMENTS(b, InputField, VorlaEngine::EventSystems::ISelectedUpdateTarget);
    TARNIC_IMPLEMENTS(b, InputField, VorlaEngine::EventSystems::IDragBeginTarget);
    TARNIC_IMPLEMENTS(b, InputField, VorlaEngine::EventSystems::IDragTarget);
    TARNIC_IMPLEMENTS(b, InputField, VorlaEngine::EventSystems::IDragEndTarget);
    TARNIC_IMPLEMENTS(b, InputField, VorlaEngine::EventSystems::IPointerClickTarget);
    TARNIC_IMPLEMENTS(b, InputField, VorlaEngine::EventSystems::ISubmitTarget);
    TARNIC_IMPLEMENTS(b, InputField, VorlaEngine::UI::IRebuildableElement);
})
