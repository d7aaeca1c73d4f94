// VorlaEngine.UI.InputField ("UI/Input Field"): a one- or many-line text entry. It owns the
// edited string, filters every entered character through a content rule or a user filter,
// limits the length, masks secret entry and shows the text through a label, cut to the
// window of characters that fits. On this device typed text comes from the touch keyboard,
// synchronised once a frame in LateUpdate; queued key events delete, move the caret and use
// the clipboard; pointer presses and drags place the caret and extend the selection. The
// field draws its caret or selection in a caret object of its own beside the label.
// The text is never logged. Main thread only.
#pragma once

#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/UI/core/IRebuildableElement.h"
#include "Scripting/UI/widgets/Selectable.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"
#include "Scripting/VorlaEngine/text/UIVertex.h"

namespace VorlaEngine {
class CanvasRenderer;
class Coroutine;
class Event;
class Mesh;
class TextGenerator;
class TouchScreenKeyboard;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Text;
class VertexHelper;

class InputField : public Selectable,
                   public virtual EventSystems::ISelectedUpdateTarget,
                   public virtual EventSystems::IDragBeginTarget,
                   public virtual EventSystems::IDragTarget,
                   public virtual EventSystems::IDragEndTarget,
                   public virtual EventSystems::IPointerClickTarget,
                   public virtual EventSystems::ISubmitTarget,
                   public virtual IRebuildableElement
{
    TARNIC_CLASS_WITH_CTORS(InputField, Selectable)
    InputField();

    enum class ContentKind : int32_t
    {
        Plain = 0,
        PlainAutocorrect = 1,
        WholeNumber = 2,
        FractionalNumber = 3,
        LettersAndDigits = 4,
        PersonName = 5,
        Email = 6,
        Masked = 7,
        MaskedDigits = 8,
        Custom = 9,
    };
    enum class InputKind : int32_t
    {
        Normal = 0,
        Autocorrect = 1,
        Masked = 2,
    };
    enum class LineMode : int32_t
    {
        OneLine = 0,
        ManyLinesEnterSubmits = 1,
        ManyLinesEnterBreaks = 2,
    };
    enum class Validation : int32_t
    {
        AnyCharacter = 0,
        WholeNumber = 1,
        FractionalNumber = 2,
        LettersAndDigits = 3,
        PersonName = 4,
        Email = 5,
    };
    enum class KeyResult : int32_t
    {
        KeepEditing = 0,
        EndEditing = 1,
    };
    // (text, insertion index, added character) -> the character to insert, 0 to refuse.
    class CharacterFilter final : public System::DelegateOf<char16_t(Ref<System::String>, int32_t, char16_t)>
    {
        TARNIC_DELEGATE(CharacterFilter, char16_t(Ref<System::String>, int32_t, char16_t))
    };
    class EditEndedEvent final : public EngineEventOf<Ref<System::String>>
    {
        TARNIC_CLASS(EditEndedEvent, EngineEventOf<Ref<System::String>>)
    };
    class TextChangedEvent final : public EngineEventOf<Ref<System::String>>
    {
        TARNIC_CLASS(TextChangedEvent, EngineEventOf<Ref<System::String>>)
    };

    struct Statics
    {
        Ref<Array<char16_t>> s_WordSeparators;
        Ref<System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>> s_Commands;
        // The platform code the field acts for; -1 (the default) asks the application. Tools
        // and tests set it to run the field as another platform would.
        int32_t s_PlatformOverride;
    };
    static Statics& GetStatics();
    static void StaticConstructor();
    static int32_t PlatformCode();
    static bool OnMobilePlatform();

    // Model, presets and character rules (InputField.cpp).
    Ref<Text> get_textLabel() { return m_TextLabel; }
    void set_textLabel(Ref<Text> value);
    Ref<Graphic> get_placeholderGraphic() { return m_PlaceholderGraphic; }
    void set_placeholderGraphic(Ref<Graphic> value);
    ContentKind get_contentKind() const { return m_ContentKind; }
    void set_contentKind(ContentKind value);
    InputKind get_inputType() const { return m_InputType; }
    void set_inputType(InputKind value);
    char16_t get_asteriskChar() const { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    int32_t get_keyboardType() const { return m_KeyboardType; }
    void set_keyboardType(int32_t value);
    LineMode get_lineMode() const { return m_LineMode; }
    void set_lineMode(LineMode value);
    bool get_hideMobileInput() const { return m_HideMobileInput; }
    void set_hideMobileInput(bool value) { m_HideMobileInput = value; }
    Validation get_validation() const { return m_Validation; }
    void set_validation(Validation value);
    int32_t get_characterLimit() const { return m_CharacterLimit; }
    void set_characterLimit(int32_t value);
    Ref<EditEndedEvent> get_onEditEnded() { return m_OnEditEnded; }
    void set_onEditEnded(Ref<EditEndedEvent> value);
    Ref<TextChangedEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(Ref<TextChangedEvent> value);
    Ref<TextChangedEvent> get_onValueChange() { return get_onValueChanged(); }
    void set_onValueChange(Ref<TextChangedEvent> value) { set_onValueChanged(value); }
    Ref<CharacterFilter> get_onValidateInput() { return m_OnValidateInput; }
    void set_onValidateInput(Ref<CharacterFilter> value);
    Color get_caretColor();
    void set_caretColor(Color value);
    bool get_useCustomCaretColor() const { return m_UseCustomCaretColor; }
    void set_useCustomCaretColor(bool value);
    Color get_selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(Color value);
    Ref<System::String> get_text() { return m_Text; }
    void set_text(Ref<System::String> value);
    float get_caretBlinkRate() const { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    int32_t get_caretWidth() const { return m_CaretWidth; }
    void set_caretWidth(int32_t value);
    bool get_readOnly() const { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    bool get_isEditing() const { return m_Editing; }
    bool get_wasCanceled() const { return m_WasCanceled; }
    bool get_isMultiLine() const { return m_LineMode != LineMode::OneLine; }
    bool get_hidesKeyboardInputLine();
    bool get_activatesOnSelect() { return PlatformCode() != 31; }
    bool get_editsInPlace() { return !OnMobilePlatform(); }

    void ApplyContentKind();
    // The rule's character, 0 to refuse; a disabled field takes every character.
    char16_t ValidateCharacter(Ref<System::String> text, int32_t index, char16_t ch);
    void ActivateInputField();
    void DeactivateInputField();
    void BeginEditing();
    void ForceLabelUpdate() { UpdateLabel(); }
    void SendTextChanged();
    void SendEditEnded();
    void SendTextChangedAndUpdateLabel();
    void LateUpdate();
    // The keyboard's text rebuilt through the rules; false when a submitting newline ended
    // editing.
    bool TakeKeyboardText(Ref<System::String> keyboardText);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void ApplyVisualState(VisualState state, bool instant) override;
    void HandlePointerClick(Ref<EventSystems::PointerEventData> e) override;
    void HandleSelect(Ref<EventSystems::SystemEventData> e) override;
    void HandleDeselect(Ref<EventSystems::SystemEventData> e) override;
    void HandleSubmit(Ref<EventSystems::SystemEventData> e) override;

    // Keys, clipboard and selection (InputFieldKeys.cpp).
    int32_t CompositionLength();
    int32_t CaretWithComposition() { return m_CaretIndex + CompositionLength(); }
    int32_t SelectionEndWithComposition() { return m_SelectionEndIndex + CompositionLength(); }
    bool get_hasSelection() { return CaretWithComposition() != SelectionEndWithComposition(); }
    int32_t ClampIndex(int32_t index);
    void SetCaret(int32_t value) { m_CaretIndex = ClampIndex(value); }
    void SetSelectionEnd(int32_t value) { m_SelectionEndIndex = ClampIndex(value); }
    int32_t get_selectionAnchorPosition() { return CaretWithComposition(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() { return SelectionEndWithComposition(); }
    void set_selectionFocusPosition(int32_t value);
    int32_t get_caretPosition() { return SelectionEndWithComposition(); }
    void set_caretPosition(int32_t value);
    static Ref<System::String> get_clipboard();
    static void set_clipboard(Ref<System::String> value);

    void HandleSelectedUpdate(Ref<EventSystems::SystemEventData> e) override;
    KeyResult HandleKey(Ref<Event> e);
    KeyResult ProcessEvent(Ref<Event> e) { return HandleKey(e); }
    virtual void AppendString(Ref<System::String> input);
    virtual void AppendChar(char16_t input);
    void InsertCharacter(char16_t c);
    void DeleteSelection();
    void Backspace();
    void DeleteForward();
    Ref<System::String> SelectedText();
    bool IsDisplayable(char16_t c);
    void SelectAll();
    void MoveLeft(bool shift, bool byWord);
    void MoveRight(bool shift, bool byWord);
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveUp(bool shift, bool toFirst);
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MoveDown(bool shift, bool toLast);
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    int32_t PreviousWordStart();
    int32_t NextWordStart();
    bool CanDrag(Ref<EventSystems::PointerEventData> e);
    // The character index under a pointer's position, counted from the visible start.
    int32_t IndexUnderPointer(Ref<EventSystems::PointerEventData> e);
    void HandlePointerDown(Ref<EventSystems::PointerEventData> e) override;
    void HandleDragBegin(Ref<EventSystems::PointerEventData> e) override;
    void HandleDrag(Ref<EventSystems::PointerEventData> e) override;
    void HandleDragEnd(Ref<EventSystems::PointerEventData> e) override;
    TarnicCoroutine ScrollWhileOutside(Ref<EventSystems::PointerEventData> e);

    // Label, visible window and caret (InputFieldLabel.cpp).
    void UpdateLabel();
    void MarkGeometryDirty();
    void FitVisibleRange(int32_t pos);
    Ref<TextGenerator> get_inputTextGenerator();
    static int32_t LineOf(Ref<TextGenerator> generator, int32_t index);
    static int32_t LineStart(Ref<TextGenerator> generator, int32_t line);
    static int32_t LineEnd(Ref<TextGenerator> generator, int32_t line);
    int32_t IndexOneLineUp(int32_t index, bool toFirst);
    int32_t IndexOneLineDown(int32_t index, bool toLast);
    int32_t LineAtLocalY(Vector2 point);
    int32_t CharacterIndexAtLocalPoint(Vector2 point);
    bool IsSelectionVisible();
    void ShowCaret();
    void StartCaretBlink();
    TarnicCoroutine BlinkCaret();
    void UpdateCaretGeometry();
    void AlignCaretRect();
    void FillCaretMesh(Ref<VertexHelper> helper);
    void AddCaretQuad(Ref<VertexHelper> helper, Vector2 offset);
    void AddSelectionQuads(Ref<VertexHelper> helper, Vector2 offset);
    Vector2 ScreenToLocal(Vector2 screen);
    void OnLabelVerticesDirty() { UpdateLabel(); }

    void Rebuild(RebuildPhase phase) override;
    void LayoutRebuildComplete() override {}
    void GraphicRebuildComplete() override {}
    Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIComponent::IsDestroyed(); }

    // Stored fields.
    Ref<Text> m_TextLabel;
    Ref<Graphic> m_PlaceholderGraphic;
    ContentKind m_ContentKind;
    InputKind m_InputType;
    char16_t m_AsteriskChar;
    int32_t m_KeyboardType;
    LineMode m_LineMode;
    bool m_HideMobileInput;
    Validation m_Validation;
    int32_t m_CharacterLimit;
    Ref<EditEndedEvent> m_OnEditEnded;
    Ref<TextChangedEvent> m_OnValueChanged;
    Ref<CharacterFilter> m_OnValidateInput;
    Color m_CaretColor;
    bool m_UseCustomCaretColor;
    Color m_SelectionColor;
    Ref<System::String> m_Text;
    float m_CaretBlinkRate;
    int32_t m_CaretWidth;
    bool m_ReadOnly;
    // Run-time state.
    Ref<TouchScreenKeyboard> m_Keyboard;
    int32_t m_CaretIndex;
    int32_t m_SelectionEndIndex;
    Ref<RectTransform> m_CaretRect;
    Ref<Array<UIVertex>> m_CaretQuad;
    Ref<TextGenerator> m_InputTextGenerator;
    Ref<CanvasRenderer> m_CaretRenderer;
    bool m_LabelUpdateGuard;
    Ref<Mesh> m_CaretMesh;
    bool m_Editing;
    bool m_ActivateNextFrame;
    bool m_DragActive;
    bool m_DragOutside;
    bool m_CaretShown;
    Ref<Coroutine> m_BlinkRoutine;
    float m_BlinkStartTime;
    int32_t m_VisibleStart;
    int32_t m_VisibleEnd;
    Ref<Coroutine> m_DragRoutine;
    Ref<System::String> m_TextBeforeEdit;
    bool m_WasCanceled;
    bool m_FocusTransitionDone;
    Ref<Event> m_EventBuffer;
    // The two label callbacks, kept so that disabling removes the very delegates it added.
    Ref<EventActionOf<>> m_GeometryCallback;
    Ref<EventActionOf<>> m_LabelCallback;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::InputField::ContentKind)
TARNIC_ENUM(VorlaEngine::UI::InputField::InputKind)
TARNIC_ENUM(VorlaEngine::UI::InputField::LineMode)
TARNIC_ENUM(VorlaEngine::UI::InputField::Validation)
TARNIC_ENUM(VorlaEngine::UI::InputField::KeyResult)
