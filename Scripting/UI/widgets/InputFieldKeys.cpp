// The input field's editing: queued key events, clipboard copy, cut and paste, insertion and
// deletion, caret and selection moves, and pointer presses and drags that place the caret.
// Every index from outside (key events, composition, positions) is clamped into the text.
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/widgets/InputField.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"
#include "Scripting/VorlaEngine/application/WaitForSecondsRealtime.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/text/Font.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

using namespace VorlaEngine::EventSystems;

namespace {

constexpr char kSelectAllCommand[] = "SelectAll";

enum : int32_t
{
    kKeyDown = 4,
    kValidateCommand = 13,
    kExecuteCommand = 14,
};

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

bool IsSeparator(char16_t c)
{
    Ref<Array<char16_t>> separators = InputField::GetStatics().s_WordSeparators;
    for (int32_t i = 0; i < separators->GetLength(); ++i)
        if (separators[i] == c)
            return true;
    return false;
}

// text[0, a) + text[b, end), with 0 <= a <= b <= length.
Ref<System::String> Cut(const Ref<System::String>& text, int32_t a, int32_t b)
{
    return System::String::Concat(text->Substring(0, a), text->Substring(b));
}

} // namespace

int32_t InputField::CompositionLength()
{
    Ref<System::String> composition = Input::get_compositionString();
    return composition ? composition->get_Length() : 0;
}

int32_t InputField::ClampIndex(int32_t index)
{
    return Clamp(index, 0, m_Text ? m_Text->get_Length() : 0);
}

void InputField::set_selectionAnchorPosition(int32_t value)
{
    if (CompositionLength() == 0)
        SetCaret(value);
}

void InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() == 0)
        SetSelectionEnd(value);
}

void InputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

Ref<System::String> InputField::get_clipboard()
{
    return GUIUtility::get_systemCopyBuffer();
}

void InputField::set_clipboard(Ref<System::String> value)
{
    GUIUtility::set_systemCopyBuffer(value);
}

void InputField::HandleSelectedUpdate(Ref<SystemEventData> e)
{
    if (!m_Editing)
        return;
    bool consumed = false;
    while (Event::PopEvent(m_EventBuffer)) {
        const int32_t type = m_EventBuffer->get_rawType();
        if (type == kKeyDown) {
            consumed = true;
            if (HandleKey(m_EventBuffer) == KeyResult::EndEditing) {
                DeactivateInputField();
                UpdateLabel();
                break;
            }
        } else if (type == kValidateCommand || type == kExecuteCommand) {
            Statics& s = GetStatics();
            if (!s.s_Commands) {
                s.s_Commands = TarnicNew<System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>>();
                s.s_Commands->Add(tarnic_string_new(kSelectAllCommand), 0);
            }
            int32_t command = -1;
            Ref<System::String> name = m_EventBuffer->get_commandName();
            if (name && s.s_Commands->TryGetValue(name, command) && command == 0) {
                SelectAll();
                consumed = true;
            }
        }
    }
    if (consumed)
        UpdateLabel();
    if (e)
        e->Use();
}

InputField::KeyResult InputField::HandleKey(Ref<Event> e)
{
    const int32_t m = e->get_modifiers();
    const int32_t platform = PlatformCode();
    const int32_t commandMask = (platform == 0 || platform == 1) ? 8 : 2;
    const bool shift = (m & 1) != 0;
    const bool ctrl = (m & commandMask) != 0;
    const bool ctrlOnly = ctrl && (m & 5) == 0;
    switch (e->get_keyCode()) {
    case 8:
        Backspace();
        return KeyResult::KeepEditing;
    case 13:
    case 271:
        if (m_LineMode != LineMode::ManyLinesEnterBreaks)
            return KeyResult::EndEditing;
        break;
    case 27:
        m_WasCanceled = true;
        return KeyResult::EndEditing;
    case 97:
        if (ctrlOnly) {
            SelectAll();
            return KeyResult::KeepEditing;
        }
        break;
    case 99:
        if (ctrlOnly) {
            set_clipboard(m_InputType == InputKind::Masked ? System::String::get_Empty() : SelectedText());
            return KeyResult::KeepEditing;
        }
        break;
    case 118:
        if (ctrlOnly) {
            AppendString(get_clipboard());
            return KeyResult::KeepEditing;
        }
        break;
    case 120:
        if (ctrlOnly) {
            set_clipboard(m_InputType == InputKind::Masked ? System::String::get_Empty() : SelectedText());
            DeleteSelection();
            SendTextChangedAndUpdateLabel();
            return KeyResult::KeepEditing;
        }
        break;
    case 127:
        DeleteForward();
        return KeyResult::KeepEditing;
    case 273:
        MoveUp(shift, true);
        return KeyResult::KeepEditing;
    case 274:
        MoveDown(shift, true);
        return KeyResult::KeepEditing;
    case 275:
        MoveRight(shift, ctrl);
        return KeyResult::KeepEditing;
    case 276:
        MoveLeft(shift, ctrl);
        return KeyResult::KeepEditing;
    case 278:
        MoveTextStart(shift);
        return KeyResult::KeepEditing;
    case 279:
        MoveTextEnd(shift);
        return KeyResult::KeepEditing;
    default:
        break;
    }
    char16_t c = e->get_character();
    if (m_LineMode == LineMode::OneLine) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            return KeyResult::KeepEditing;
        if (c == 3)
            c = u'\n';
    } else if (c == u'\r' || c == 3) {
        c = u'\n';
    }
    if (IsDisplayable(c))
        AppendChar(c);
    if (c == 0 && CompositionLength() > 0)
        UpdateLabel();
    return KeyResult::KeepEditing;
}

bool InputField::IsDisplayable(char16_t c)
{
    if (c == u'\t' || c == u'\n')
        return true;
    // Other control characters never enter the text, whatever the font holds.
    if (c == 127 || c < u' ')
        return false;
    if (!IsLiveObject(m_TextLabel))
        return false;
    Ref<Font> font = m_TextLabel->get_font();
    return IsLiveObject(font) && font->HasCharacter(c);
}

void InputField::AppendString(Ref<System::String> input)
{
    if (m_ReadOnly || OnMobilePlatform() || !input)
        return;
    for (int32_t i = 0; i < input->get_Length(); ++i) {
        const char16_t c = input->get_Chars(i);
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            AppendChar(c);
    }
}

void InputField::AppendChar(char16_t input)
{
    if (m_ReadOnly || OnMobilePlatform())
        return;
    if (m_OnValidateInput)
        input = m_OnValidateInput->Invoke(m_Text, CaretWithComposition(), input);
    else if (m_Validation != Validation::AnyCharacter)
        input = ValidateCharacter(m_Text, CaretWithComposition(), input);
    if (input != 0)
        InsertCharacter(input);
}

void InputField::InsertCharacter(char16_t c)
{
    if (m_ReadOnly)
        return;
    DeleteSelection();
    if (m_CharacterLimit > 0 && m_Text->get_Length() >= m_CharacterLimit)
        return;
    const int32_t at = ClampIndex(m_CaretIndex);
    Ref<System::String> added(tarnic_string_new_utf16(&c, 1));
    m_Text = System::String::Concat(m_Text->Substring(0, at), added, m_Text->Substring(at));
    const int32_t next = CaretWithComposition() + 1;
    SetCaret(next);
    SetSelectionEnd(next);
    SendTextChanged();
}

// Both ends are clamped: while a composition string exists they run past the bare text.
void InputField::DeleteSelection()
{
    if (m_ReadOnly || !get_hasSelection())
        return;
    const int32_t length = m_Text->get_Length();
    const int32_t a = Clamp(CaretWithComposition(), 0, length);
    const int32_t b = Clamp(SelectionEndWithComposition(), 0, length);
    if (a < b) {
        m_Text = Cut(m_Text, a, b);
        SetSelectionEnd(a);
    } else {
        m_Text = Cut(m_Text, b, a);
        SetCaret(b);
    }
}

void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (get_hasSelection()) {
        DeleteSelection();
    } else {
        const int32_t caret = Clamp(CaretWithComposition(), 0, m_Text->get_Length());
        if (caret <= 0)
            return;
        m_Text = Cut(m_Text, caret - 1, caret);
        SetCaret(caret - 1);
        SetSelectionEnd(caret - 1);
    }
    SendTextChangedAndUpdateLabel();
}

void InputField::DeleteForward()
{
    if (m_ReadOnly)
        return;
    if (get_hasSelection()) {
        DeleteSelection();
    } else {
        const int32_t caret = CaretWithComposition();
        if (caret < 0 || caret >= m_Text->get_Length())
            return;
        m_Text = Cut(m_Text, caret, caret + 1);
    }
    SendTextChangedAndUpdateLabel();
}

Ref<System::String> InputField::SelectedText()
{
    if (!get_hasSelection())
        return System::String::get_Empty();
    const int32_t length = m_Text->get_Length();
    const int32_t a = Clamp(CaretWithComposition(), 0, length);
    const int32_t b = Clamp(SelectionEndWithComposition(), 0, length);
    return a < b ? m_Text->Substring(a, b - a) : m_Text->Substring(b, a - b);
}

void InputField::SelectAll()
{
    SetCaret(m_Text->get_Length());
    SetSelectionEnd(0);
}

int32_t InputField::PreviousWordStart()
{
    const int32_t from = SelectionEndWithComposition() - 2;
    if (from < 0)
        return 0;
    for (int32_t i = Clamp(from, 0, m_Text->get_Length() - 1); i >= 0; --i)
        if (IsSeparator(m_Text->get_Chars(i)))
            return i + 1;
    return 0;
}

int32_t InputField::NextWordStart()
{
    const int32_t length = m_Text->get_Length();
    const int32_t from = SelectionEndWithComposition() + 1;
    if (from >= length)
        return length;
    for (int32_t i = Clamp(from, 0, length); i < length; ++i)
        if (IsSeparator(m_Text->get_Chars(i)))
            return i + 1;
    return length;
}

void InputField::MoveLeft(bool shift, bool byWord)
{
    if (get_hasSelection() && !shift) {
        const int32_t low = std::min(CaretWithComposition(), SelectionEndWithComposition());
        SetCaret(low);
        SetSelectionEnd(low);
        return;
    }
    const int32_t target = byWord ? PreviousWordStart() : SelectionEndWithComposition() - 1;
    if (!shift)
        SetCaret(target);
    SetSelectionEnd(target);
}

void InputField::MoveRight(bool shift, bool byWord)
{
    if (get_hasSelection() && !shift) {
        const int32_t high = std::max(CaretWithComposition(), SelectionEndWithComposition());
        SetCaret(high);
        SetSelectionEnd(high);
        return;
    }
    const int32_t target = byWord ? NextWordStart() : SelectionEndWithComposition() + 1;
    if (!shift)
        SetCaret(target);
    SetSelectionEnd(target);
}

void InputField::MoveUp(bool shift, bool toFirst)
{
    if (get_hasSelection() && !shift) {
        const int32_t low = std::min(CaretWithComposition(), SelectionEndWithComposition());
        SetCaret(low);
        SetSelectionEnd(low);
    }
    const int32_t target = get_isMultiLine() ? IndexOneLineUp(SelectionEndWithComposition(), toFirst) : 0;
    if (!shift)
        SetCaret(target);
    SetSelectionEnd(target);
}

void InputField::MoveDown(bool shift, bool toLast)
{
    if (get_hasSelection() && !shift) {
        const int32_t high = std::max(CaretWithComposition(), SelectionEndWithComposition());
        SetCaret(high);
        SetSelectionEnd(high);
    }
    const int32_t target =
        get_isMultiLine() ? IndexOneLineDown(SelectionEndWithComposition(), toLast) : m_Text->get_Length();
    if (!shift)
        SetCaret(target);
    SetSelectionEnd(target);
}

void InputField::MoveTextStart(bool shift)
{
    if (shift) {
        SetSelectionEnd(0);
    } else {
        SetCaret(0);
        SetSelectionEnd(CaretWithComposition());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t length = m_Text->get_Length();
    if (shift) {
        SetSelectionEnd(length);
    } else {
        SetCaret(length);
        SetSelectionEnd(CaretWithComposition());
    }
    UpdateLabel();
}

bool InputField::CanDrag(Ref<PointerEventData> e)
{
    return IsActive() && AcceptsInteraction() && e && e->get_button() == PointerButton::Left &&
           IsLiveObject(m_TextLabel) && !m_Keyboard;
}

int32_t InputField::IndexUnderPointer(Ref<PointerEventData> e)
{
    Vector2 local(0, 0);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextLabel->get_rectTransform(), e->get_position(),
                                                             e->get_pressEventCamera(), local);
    return m_VisibleStart + CharacterIndexAtLocalPoint(local);
}

void InputField::HandlePointerDown(Ref<PointerEventData> e)
{
    if (!CanDrag(e))
        return;
    Ref<EventSystem> system = EventSystem::get_current();
    if (IsLiveObject(system))
        system->SetSelectedGameObject(get_gameObject(), e);
    const bool wasEditing = m_Editing;
    Selectable::HandlePointerDown(e);
    if (OnMobilePlatform() && (!m_Keyboard || !m_Keyboard->get_active())) {
        HandleSelect(e);
        return;
    }
    if (wasEditing) {
        const int32_t index = IndexUnderPointer(e);
        SetCaret(index);
        SetSelectionEnd(index);
    }
    UpdateLabel();
    e->Use();
}

void InputField::HandleDragBegin(Ref<PointerEventData> e)
{
    if (CanDrag(e))
        m_DragActive = true;
}

void InputField::HandleDragEnd(Ref<PointerEventData> e)
{
    if (CanDrag(e))
        m_DragActive = false;
}

void InputField::HandleDrag(Ref<PointerEventData> e)
{
    if (!CanDrag(e))
        return;
    SetSelectionEnd(IndexUnderPointer(e));
    MarkGeometryDirty();
    m_DragOutside = !RectTransformUtility::RectangleContainsScreenPoint(m_TextLabel->get_rectTransform(),
                                                                        e->get_position(), e->get_pressEventCamera());
    // Started only within a drag: the routine ends at once otherwise, before its handle is kept.
    if (m_DragOutside && m_DragActive && !m_DragRoutine)
        m_DragRoutine = StartCoroutine(ScrollWhileOutside(e));
    e->Use();
}

TarnicCoroutine InputField::ScrollWhileOutside(Ref<PointerEventData> e)
{
    while (m_DragActive && m_DragOutside && IsLiveObject(m_TextLabel)) {
        Ref<RectTransform> rect = m_TextLabel->get_rectTransform();
        Vector2 local(0, 0);
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, e->get_position(), e->get_pressEventCamera(),
                                                                 local);
        const Rect r = rect->get_rect();
        if (get_isMultiLine()) {
            if (local.y > r.get_yMax())
                MoveUp(true, true);
            else if (local.y < r.get_yMin())
                MoveDown(true, true);
        } else {
            if (local.x < r.get_xMin())
                MoveLeft(true, false);
            else if (local.x > r.get_xMax())
                MoveRight(true, false);
        }
        UpdateLabel();
        co_yield TarnicNew<WaitForSecondsRealtime>(get_isMultiLine() ? 0.1f : 0.05f);
    }
    m_DragRoutine = nullptr;
}

} // namespace VorlaEngine::UI
