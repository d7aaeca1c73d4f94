// Input fields on a loaded level: the character rules through the text setter, key events
// from the GUI queue through the event system's selected update, the touch keyboard fed by
// the shell's scripted text through the player loop, and the label window and caret mesh.
// The label's font has glyphs 10 units wide and lines 20 high, drawn at one unit a font pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/input/tests/InputFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/graphics/VertexHelper.h"
#include "Scripting/UI/widgets/InputField.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/text/Font.h"
#include "Scripting/VorlaEngine/text/TextGenerator.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace InputFieldTests {

using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;
using namespace VorlaEngine::UI;

// The field's raycast target.
class Backdrop final : public Graphic
{
    TARNIC_CLASS_WITH_CTORS(Backdrop, Graphic)
    Backdrop() = default;
};

std::vector<std::string> gChanged;
std::vector<std::string> gEnded;

class TextRecorder final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(TextRecorder, System::Object)
    TextRecorder() = default;
    void Changed(Ref<System::String> text) { gChanged.push_back(tarnic_string_to_utf8(text.Get())); }
    void Ended(Ref<System::String> text) { gEnded.push_back(tarnic_string_to_utf8(text.Get())); }
};

} // namespace InputFieldTests

TARNIC_DEFINE_CLASS(InputFieldTests::Backdrop, "InputFieldTests", "Backdrop", [](TarnicClassBuilder&) {})
TARNIC_DEFINE_CLASS(InputFieldTests::TextRecorder, "InputFieldTests", "TextRecorder", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, InputFieldTests::TextRecorder, Changed);
    TARNIC_METHOD(b, InputFieldTests::TextRecorder, Ended);
})

namespace InputFieldTests {
namespace {

std::string Utf8(Ref<System::String> s)
{
    return s ? tarnic_string_to_utf8(s.Get()) : std::string("<null>");
}

Ref<System::String> Str(const char* utf8)
{
    return tarnic_string_new(utf8);
}

char16_t DropVowels(Ref<System::String>, int32_t, char16_t c)
{
    return (c == u'a' || c == u'e') ? 0 : c;
}

char16_t Shout(Ref<System::String>, int32_t, char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Platform codes the field is run as: 8 this device (touch keyboard), 2 a desktop (in place).
constexpr int32_t kDevice = 8;
constexpr int32_t kDesktop = 2;

struct KeyPress
{
    int keyCode;
    char16_t character;
    int modifiers;
};
constexpr int kShift = 1;
constexpr int kControl = 2;
constexpr int kCommand = 8;
constexpr KeyPress kBackspace{8, 0, 0};
constexpr KeyPress kReturn{13, u'\n', 0};
constexpr KeyPress kEscape{27, 0, 0};
constexpr KeyPress kLeft{276, 0, 0};
constexpr KeyPress kShiftLeft{276, 0, kShift};
constexpr KeyPress kHome{278, 0, 0};
constexpr KeyPress kEnd{279, 0, 0};
KeyPress Typed(char16_t c)
{
    return {c >= u'a' && c <= u'z' ? c : 0, c, 0};
}

// The field is 120 x 30 at the canvas centre; its label (the given size) sits at its centre.
class Fields : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        ReleaseScreenManager();
        m_Shell.Start();
        LoadLevel({}, true);
        gChanged.clear();
        gEnded.clear();
        AddScript<GraphicRaycaster>(CanvasObject());
        ::GameObject* events = MakeRect("Events");
        AddScript<EventSystem>(events);
        AddScript<StandaloneInputModule>(events);
        m_Recorder = TarnicNew<TextRecorder>();
        auto* font = static_cast<TextRenderingPrivate::Font*>(
            CreateObjectByClassID(TextRenderingPrivate::Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        font->Reset();
        font->SetFontSize(14);
        TestFonts::AddRoundGlyphs(*font, 10.0f, 10.0f, 10.0f);
        font->SetLineMetrics(10.0f, 0.0f, 20.0f);
        m_FontID = font->GetInstanceID();
        m_Font = TarnicCast<Font>(static_cast<TarnicObject*>(GetManagedWrapper(font)));
        InputField::GetStatics().s_PlatformOverride = -1;
    }
    void TearDown() override
    {
        InputField::GetStatics().s_PlatformOverride = -1;
        m_Recorder = nullptr;
        m_Font = nullptr;
        KeyboardDelegateDestroy();
        m_Shell.Stop([this] { Step(); });
        UIFixture::TearDown();
        if (::Object* font = ::Object::IDToPointer(m_FontID))
            DestroySingleObject(font);
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    Ref<InputField> MakeField(InputField::ContentKind kind = InputField::ContentKind::Plain,
                              Vector2 labelSize = Vector2(100, 20))
    {
        ::GameObject* object = MakeRect("Field", CanvasObject());
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        Rect(object)->set_sizeDelta(Vector2(120, 30));
        AddScript<Backdrop>(object);
        ::GameObject* labelObject = MakeRect("Label", object);
        AddComponent(*labelObject, ::UI::CanvasRenderer::kClassID);
        Rect(labelObject)->set_sizeDelta(labelSize);
        Ref<Text> label = AddScript<Text>(labelObject);
        label->set_font(m_Font);
        label->set_fontSize(14);
        Ref<InputField> field = AddScript<InputField>(object);
        field->set_textLabel(label);
        field->set_contentKind(kind);
        // Enabled again with its label, so that it follows the label's changes.
        field->set_enabled(false);
        field->set_enabled(true);
        field->get_onValueChanged()->AddListener(
            TarnicNewDelegate<InputField::TextChangedEvent::Action, &TextRecorder::Changed>(m_Recorder));
        field->get_onEditEnded()->AddListener(
            TarnicNewDelegate<InputField::EditEndedEvent::Action, &TextRecorder::Ended>(m_Recorder));
        return field;
    }
    void Step()
    {
        ++m_Frame;
        ShellDeliverScriptedInput(m_Frame);
        ShellUpdateTouches();
        Frame(1.0 / 60.0);
        ShellRepaintHook();
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    // Selects the field through the event system; editing begins in the next frame.
    void BeginEditing(const Ref<InputField>& field)
    {
        EventSystem::get_current()->SetSelectedGameObject(field->get_gameObject());
        Steps(2);
        ASSERT_TRUE(field->get_isEditing());
        gChanged.clear();
    }
    static void Queue(const KeyPress& key)
    {
        InputEvent event;
        event.type = 4;
        event.keyCode = static_cast<uint16_t>(key.keyCode);
        event.character = key.character;
        event.modifiers = key.modifiers;
        GetGUIEventManager().QueueEvent(event);
    }
    // Keys queued for one frame, taken by the selected field in the event system's update.
    void Press(std::initializer_list<KeyPress> keys)
    {
        for (const KeyPress& key : keys)
            Queue(key);
        Step();
    }
    void TypeKeys(const char* ascii)
    {
        for (const char* c = ascii; *c != 0; ++c)
            Queue(Typed(static_cast<char16_t>(*c)));
        Step();
    }
    // One key as an engine event record (the queue's own copy) handed to the field, the
    // record freed after.
    static void HandleKey(const Ref<InputField>& field, const KeyPress& key)
    {
        GetGUIEventManager().Clear();
        Queue(key);
        Ref<Event> e = TarnicNew<Event>();
        EXPECT_TRUE(Event::PopEvent(e));
        field->HandleKey(e);
        e->Cleanup();
    }
    std::string LabelText(const Ref<InputField>& field) { return Utf8(field->get_textLabel()->get_text()); }

    ShellInputHarness m_Shell;
    long m_Frame = 0;
    Ref<TextRecorder> m_Recorder;
    Ref<Font> m_Font;
    int32_t m_FontID = 0;
};

TEST_F(Fields, TheTextSetterPassesEveryCharacterThroughTheContentRule)
{
    typedef InputField::ContentKind K;
    const struct
    {
        K kind;
        int limit;
        const char* value;
        const char* stored;
    } cases[] = {
        {K::WholeNumber, 0, "12a3", "123"},
        {K::WholeNumber, 0, "-4-5", "-45"},
        {K::Plain, 2, "abc", "ab"},
        {K::Plain, 0, "one\ntwo\r", "onetwo"},
        {K::FractionalNumber, 0, "1.2.3", "1.23"},
        {K::LettersAndDigits, 0, "a-b_9 Z", "ab9Z"},
        {K::PersonName, 0, "john smith", "John Smith"},
        {K::PersonName, 0, "jOHN  sMITH", "John Smith"},
        {K::PersonName, 0, "ann 'x", "Ann X"},
        {K::PersonName, 0, "d'arcy o'neil", "D'arcy Oneil"},
        {K::Email, 0, "a@b@c.d", "a@bc.d"},
        {K::Email, 0, "x..y", "x.y"},
        {K::Email, 0, "me+you@x.org", "me+you@x.org"},
        {K::Email, 0, "a b(c)", "abc"},
        {K::MaskedDigits, 3, "98765", "987"},
    };
    Ref<InputField> field = MakeField();
    for (const auto& c : cases) {
        field->set_contentKind(c.kind);
        field->set_characterLimit(c.limit);
        field->set_text(Str(""));
        gChanged.clear();
        field->set_text(Str(c.value));
        EXPECT_EQ(c.stored, Utf8(field->get_text())) << c.value;
        EXPECT_EQ(std::vector<std::string>{c.stored}, gChanged) << c.value;
        // The caret indices never pass the stored text.
        EXPECT_LE(field->m_CaretIndex, field->get_text()->get_Length());
        EXPECT_LE(field->m_SelectionEndIndex, field->get_text()->get_Length());
    }
    // The same text again raises nothing; null stores the empty text.
    gChanged.clear();
    field->set_text(field->get_text());
    EXPECT_TRUE(gChanged.empty());
    field->set_text(nullptr);
    EXPECT_EQ("", Utf8(field->get_text()));
}

TEST_F(Fields, CharacterRulesLookAtTheIndexAndTheSelection)
{
    typedef InputField::ContentKind K;
    const struct
    {
        K kind;
        const char* text;
        int caret;
        int index;
        char16_t ch;
        char16_t result;
    } cases[] = {
        {K::WholeNumber, "-5", 2, 0, u'7', 0},      // nothing goes before a minus
        {K::WholeNumber, "12", 2, 2, u'-', 0},      // a minus after digits ...
        {K::WholeNumber, "12", 0, 2, u'-', u'-'},   // ... unless the caret is at the start
        {K::WholeNumber, "", 0, 0, u'-', u'-'},     // a minus first
        {K::PersonName, "Ann ", 4, 4, u'\'', 0},    // no apostrophe right after a space
        {K::PersonName, "Ann ", 4, 4, u' ', 0},     // nor a second space
        {K::PersonName, "Ann", 3, 3, u'B', u'b'},   // upper case inside a word is lowered
        {K::PersonName, "O'", 2, 2, u'B', u'B'},    // ... but kept after an apostrophe
        {K::PersonName, "", 0, 0, u'x', u'X'},      // the first letter is raised
        {K::PersonName, "Ann", 3, 3, u'1', 0},      // digits never
        {K::Email, "a.", 2, 1, u'.', 0},            // no dot beside a dot
        {K::Email, "a@b", 3, 3, u'@', 0},           // one '@'
        {K::Email, "ab", 2, 1, u'~', u'~'},         // a special character
        {K::LettersAndDigits, "", 0, 0, 0x00E9, 0}, // letters of the basic alphabet only
    };
    Ref<InputField> field = MakeField();
    for (const auto& c : cases) {
        field->set_contentKind(c.kind);
        field->set_text(Str(c.text));
        field->set_caretPosition(c.caret);
        EXPECT_EQ(c.result, field->ValidateCharacter(Str(c.text), c.index, c.ch))
            << c.text << " at " << c.index << " char " << static_cast<int>(c.ch);
    }
    // A disabled field takes any character, through the setter too.
    field->set_contentKind(K::WholeNumber);
    field->set_enabled(false);
    field->set_text(Str("x1y"));
    EXPECT_EQ("x1y", Utf8(field->get_text()));
    // A user filter replaces the rule: the last delegate of a combined filter decides.
    field->set_enabled(true);
    field->set_onValidateInput(TarnicNewStaticDelegate<InputField::CharacterFilter, &DropVowels>());
    field->set_text(Str("a1b2e"));
    EXPECT_EQ("1b2", Utf8(field->get_text()));
    field->set_onValidateInput(TarnicCast<InputField::CharacterFilter>(
        System::Delegate::Combine(field->get_onValidateInput(),
                                  TarnicNewStaticDelegate<InputField::CharacterFilter, &Shout>())
            .Get()));
    field->set_contentKind(K::Plain);
    field->set_text(Str("ab"));
    EXPECT_EQ("AB", Utf8(field->get_text()));
}

TEST_F(Fields, PresetsFixTheSettingsAndAChangedSettingMakesTheFieldCustom)
{
    typedef InputField::ContentKind K;
    Ref<InputField> field = MakeField();
    field->set_lineMode(InputField::LineMode::ManyLinesEnterBreaks);
    EXPECT_EQ(K::Plain, field->get_contentKind()); // multi-line keeps a plain field plain
    field->set_contentKind(K::Email);
    EXPECT_EQ(InputField::LineMode::OneLine, field->get_lineMode());
    EXPECT_EQ(7, field->get_keyboardType());
    EXPECT_EQ(InputField::Validation::Email, field->get_validation());
    field->set_keyboardType(1);
    EXPECT_EQ(K::Custom, field->get_contentKind());
    EXPECT_EQ(InputField::Validation::Email, field->get_validation()); // Custom applies nothing
    field->set_contentKind(K::MaskedDigits);
    EXPECT_EQ(InputField::InputKind::Masked, field->get_inputType());
    EXPECT_EQ(InputField::Validation::WholeNumber, field->get_validation());
    field->set_lineMode(InputField::LineMode::ManyLinesEnterSubmits);
    EXPECT_EQ(K::Custom, field->get_contentKind());
    field->set_characterLimit(-3);
    EXPECT_EQ(0, field->get_characterLimit());
}

// Typed text reaches the field through the touch keyboard: a tap selects the field, editing
// begins the next frame, and the shell's scripted text and keys feed the keyboard.
TEST_F(Fields, TheTouchKeyboardFeedsTheFieldThroughThePlayerLoop)
{
    Ref<InputField> field = MakeField(InputField::ContentKind::PersonName);
    field->set_characterLimit(12);
    ShellLoadInputText("3 touch 1 began 187.5 333.5\n"
                       "4 touch 1 ended 187.5 333.5\n"
                       "8 text john smith\n"
                       "12 key return\n");
    Steps(7);
    ASSERT_TRUE(field->get_isEditing());
    Step();
    Step();
    EXPECT_EQ("John Smith", Utf8(field->get_text()));
    EXPECT_EQ("John Smith", ShellKeyboardGetText());
    Steps(4);
    EXPECT_FALSE(field->get_isEditing());
    EXPECT_EQ(std::vector<std::string>{"John Smith"}, gEnded);
    EXPECT_FALSE(field->get_wasCanceled());
}

TEST_F(Fields, TheTouchKeyboardCancelsSubmitsAndIgnoresAReadOnlyField)
{
    // A cancelled keyboard restores the text from before editing.
    Ref<InputField> field = MakeField();
    field->set_text(Str("old"));
    BeginEditing(field);
    ShellKeyboardTypeText(" new");
    Step();
    EXPECT_EQ("old new", Utf8(field->get_text()));
    ShellKeyboardPressKey(kShellKeyboardEscape);
    Steps(2);
    EXPECT_FALSE(field->get_isEditing());
    EXPECT_TRUE(field->get_wasCanceled());
    EXPECT_EQ("old", Utf8(field->get_text()));
    EXPECT_EQ(std::vector<std::string>{"old"}, gEnded);

    // A newline typed into a submitting field ends editing without entering it.
    gEnded.clear();
    field->set_lineMode(InputField::LineMode::ManyLinesEnterSubmits);
    field->set_text(Str(""));
    EventSystem::get_current()->SetSelectedGameObject(nullptr);
    BeginEditing(field);
    field->m_Keyboard->set_text(Str("ab\ncd"));
    Step();
    EXPECT_FALSE(field->get_isEditing());
    EXPECT_EQ("ab", Utf8(field->get_text()));
    EXPECT_EQ(std::vector<std::string>{"ab"}, gEnded);

    // Read-only: the keyboard gets the text back and nothing is raised.
    gEnded.clear();
    field->set_readOnly(true);
    EventSystem::get_current()->SetSelectedGameObject(nullptr);
    BeginEditing(field);
    ShellKeyboardTypeText("zz");
    Step();
    EXPECT_EQ("ab", Utf8(field->get_text()));
    EXPECT_EQ("ab", ShellKeyboardGetText());
    EXPECT_TRUE(gChanged.empty());
}

// Keys from the GUI queue, editing in place as a desktop does.
TEST_F(Fields, KeysEditMoveAndEndEditing)
{
    InputField::GetStatics().s_PlatformOverride = kDesktop;
    Ref<InputField> field = MakeField();
    field->set_text(Str("abc"));
    BeginEditing(field);
    // Editing in place begins with everything selected.
    EXPECT_EQ(3, field->get_selectionAnchorPosition());
    EXPECT_EQ(0, field->get_selectionFocusPosition());

    // Backspace at caret 0 changes nothing and raises nothing.
    field->set_caretPosition(0);
    Press({kBackspace});
    EXPECT_EQ("abc", Utf8(field->get_text()));
    EXPECT_TRUE(gChanged.empty());

    // Shift+Left from 3/3: caret 3, selection end 2.
    field->set_caretPosition(3);
    Press({kShiftLeft});
    EXPECT_EQ(3, field->get_selectionAnchorPosition());
    EXPECT_EQ(2, field->get_selectionFocusPosition());

    // At the limit a typed character is dropped; with a selection it replaces the selection.
    field->set_characterLimit(3);
    Press({kEnd});
    TypeKeys("d");
    EXPECT_EQ("abc", Utf8(field->get_text()));
    field->set_selectionAnchorPosition(1);
    field->set_selectionFocusPosition(2);
    TypeKeys("x");
    EXPECT_EQ("axc", Utf8(field->get_text()));
    EXPECT_EQ(2, field->get_caretPosition());

    // Left without shift collapses a middle selection to its smaller end and goes no further.
    field->set_characterLimit(0);
    field->set_text(Str("abcde"));
    field->set_selectionAnchorPosition(4);
    field->set_selectionFocusPosition(1);
    Press({kLeft});
    EXPECT_EQ(1, field->get_selectionAnchorPosition());
    EXPECT_EQ(1, field->get_selectionFocusPosition());

    // Return ends a one-line field.
    Press({kReturn});
    EXPECT_FALSE(field->get_isEditing());
    EXPECT_EQ(std::vector<std::string>{"abcde"}, gEnded);
}

TEST_F(Fields, ReturnBreaksALineAndEscapeRestoresTheText)
{
    InputField::GetStatics().s_PlatformOverride = kDesktop;
    Ref<InputField> field = MakeField();
    field->set_lineMode(InputField::LineMode::ManyLinesEnterBreaks);
    field->set_text(Str("ab"));
    BeginEditing(field);
    Press({kEnd, kReturn, Typed(u'c')});
    EXPECT_TRUE(field->get_isEditing());
    EXPECT_EQ("ab\nc", Utf8(field->get_text()));
    Press({kEscape, Typed(u'z')});
    EXPECT_FALSE(field->get_isEditing());
    EXPECT_TRUE(field->get_wasCanceled());
    EXPECT_EQ("ab", Utf8(field->get_text()));
    EXPECT_EQ(std::vector<std::string>{"ab"}, gEnded);
}

TEST_F(Fields, TheClipboardCopiesCutsAndPastesButNeverAMaskedText)
{
    InputField::GetStatics().s_PlatformOverride = kDesktop;
    Ref<InputField> field = MakeField();
    field->set_text(Str("secret"));
    BeginEditing(field);
    GUIUtility::set_systemCopyBuffer(Str("before"));
    Press({{99, u'c', kControl}});
    EXPECT_EQ("secret", Utf8(GUIUtility::get_systemCopyBuffer()));
    Press({{120, u'x', kControl}});
    EXPECT_EQ("", Utf8(field->get_text()));
    // Control characters of the clipboard are skipped.
    GUIUtility::set_systemCopyBuffer(Str("x\x01y\tz"));
    Press({{118, u'v', kControl}});
    EXPECT_EQ("xy\tz", Utf8(field->get_text()));

    field->set_inputType(InputField::InputKind::Masked);
    field->SelectAll();
    Press({{99, u'c', kControl}, {120, u'x', kControl}});
    EXPECT_EQ("", Utf8(GUIUtility::get_systemCopyBuffer()));
}

TEST_F(Fields, TheShortcutModifierFollowsThePlatform)
{
    const struct
    {
        int platform;
        int modifier;
    } cases[] = {{0, kCommand}, {1, kCommand}, {2, kControl}, {7, kControl}};
    Ref<InputField> field = MakeField();
    for (const auto& c : cases) {
        InputField::GetStatics().s_PlatformOverride = c.platform;
        const int other = c.modifier == kCommand ? kControl : kCommand;
        field->set_text(Str("abcd"));
        field->set_caretPosition(1);
        // The other modifier types the letter instead.
        HandleKey(field, {97, u'a', other});
        EXPECT_EQ("aabcd", Utf8(field->get_text())) << c.platform;
        HandleKey(field, {97, u'a', c.modifier});
        EXPECT_EQ(5, field->get_selectionAnchorPosition()) << c.platform;
        EXPECT_EQ(0, field->get_selectionFocusPosition()) << c.platform;
        // Shift with the shortcut is no shortcut.
        HandleKey(field, {97, u'a', c.modifier | kShift});
        EXPECT_EQ("a", Utf8(field->get_text())) << c.platform;
    }
}

// Deleting a selection while a composition string exists: the composition-shifted ends are
// clamped into the bare text.
TEST_F(Fields, DeletingASelectionDuringCompositionStaysInTheText)
{
    InputField::GetStatics().s_PlatformOverride = kDesktop;
    Ref<InputField> field = MakeField();
    field->set_text(Str("abcd"));
    field->SetCaret(1);
    field->SetSelectionEnd(4);
    m_Shell.m_Input->m_CompositionString = "xyz";
    // Shifted by three, the ends would be 4 and 7 of a four-unit text.
    field->DeleteSelection();
    EXPECT_EQ("abcd", Utf8(field->get_text()));
    EXPECT_LE(field->m_CaretIndex, 4);
    EXPECT_LE(field->m_SelectionEndIndex, 4);
    field->Backspace();
    EXPECT_EQ("abc", Utf8(field->get_text()));
    field->DeleteForward();
    EXPECT_EQ("abc", Utf8(field->get_text()));
    m_Shell.m_Input->m_CompositionString = "";
}

TEST_F(Fields, AWideTextKeepsTheCaretEndVisibleAndHomeShowsItsStart)
{
    InputField::GetStatics().s_PlatformOverride = kDesktop;
    // The label holds five glyphs.
    Ref<InputField> field = MakeField(InputField::ContentKind::Plain, Vector2(50, 20));
    BeginEditing(field);
    TypeKeys("abcdefgh");
    EXPECT_EQ("abcdefgh", Utf8(field->get_text()));
    EXPECT_EQ("defgh", LabelText(field));
    Press({kHome});
    EXPECT_EQ("abcde", LabelText(field));
    // Masked entry shows one mask character per character, the composition included.
    field->set_inputType(InputField::InputKind::Masked);
    field->set_text(Str("abc"));
    m_Shell.m_Input->m_CompositionString = "k";
    field->ForceLabelUpdate();
    EXPECT_EQ("****", LabelText(field));
    m_Shell.m_Input->m_CompositionString = "";
}

TEST_F(Fields, TheCaretShowsWithoutBlinkingAndIsDrawnOnlyWhenTheFieldHidesTheKeyboardLine)
{
    // On this device the keyboard shows its own input line: no caret object.
    Ref<InputField> field = MakeField();
    field->set_text(Str("ab"));
    BeginEditing(field);
    Steps(2);
    EXPECT_FALSE(Selectable::IsLiveObject(field->m_CaretRenderer));

    // Hiding it, the field draws its caret quad at the caret, a sibling placed before the label.
    EventSystem::get_current()->SetSelectedGameObject(nullptr);
    Step();
    field->set_hideMobileInput(true);
    field->set_caretBlinkRate(0.0f);
    BeginEditing(field);
    Steps(2);
    EXPECT_TRUE(field->m_CaretShown);
    EXPECT_FALSE(field->m_BlinkRoutine);
    ASSERT_TRUE(Selectable::IsLiveObject(field->m_CaretRenderer));
    Ref<VorlaEngine::GameObject> caret = field->m_CaretRenderer->get_gameObject();
    EXPECT_EQ("Field caret", Utf8(caret->get_name()));
    EXPECT_TRUE(Selectable::SameObject(caret->get_transform(), field->get_transform()->GetChild(0)));
    Ref<VertexHelper> helper = TarnicNew<VertexHelper>();
    field->FillCaretMesh(helper);
    ASSERT_EQ(4, helper->get_vertexCount());
    UIVertex corner;
    helper->ReadVertex(corner, 0);
    // The label (100 wide, text from its left edge) has the caret after two glyphs.
    EXPECT_NEAR(-50.0f + 20.0f, corner.position.x, 0.51f);
    helper->Dispose();
}

// A many-line label four glyphs wide: each line holds four letters and its line break.
TEST_F(Fields, ManyLineSelectionsAndClicksFollowTheLines)
{
    InputField::GetStatics().s_PlatformOverride = kDesktop;
    Ref<InputField> field = MakeField(InputField::ContentKind::Plain, Vector2(40, 60));
    field->set_lineMode(InputField::LineMode::ManyLinesEnterBreaks);
    field->set_text(Str("aaaa\nbbbb\ncccc"));
    BeginEditing(field);
    EXPECT_EQ("aaaa\nbbbb\ncccc", LabelText(field));
    Step();
    field->set_selectionAnchorPosition(1);
    field->set_selectionFocusPosition(13);
    Ref<VertexHelper> helper = TarnicNew<VertexHelper>();
    field->FillCaretMesh(helper);
    ASSERT_EQ(12, helper->get_vertexCount());
    std::vector<float> left, right;
    for (int i = 0; i < 3; ++i) {
        UIVertex a, b;
        helper->ReadVertex(a, 4 * i);
        helper->ReadVertex(b, 4 * i + 1);
        left.push_back(a.position.x);
        right.push_back(b.position.x);
    }
    helper->Dispose();
    // The middle rectangle spans its whole line; the others start or end inside theirs.
    EXPECT_NEAR(-20.0f, left[1], 0.51f);
    EXPECT_NEAR(20.0f, right[1], 0.51f);
    EXPECT_NEAR(-10.0f, left[0], 0.51f);
    EXPECT_NEAR(10.0f, right[2], 0.51f);

    // A point below the last line is the end of the visible characters; one in the first line
    // nearer a glyph's left edge is that glyph.
    EXPECT_EQ(14, field->CharacterIndexAtLocalPoint(Vector2(0.0f, -200.0f)));
    EXPECT_EQ(2, field->CharacterIndexAtLocalPoint(Vector2(1.0f, 25.0f)));
}

// A drag from the label's middle to beside its left edge, held there: the selection end moves
// one character left every 0.05 s (three frames of 1/60 s) until the finger lifts. The label
// shows five glyphs (25 points at the screen's centre, 175 to 200 across).
TEST_F(Fields, ADragHeldLeftOfTheLabelExtendsTheSelectionStepByStep)
{
    InputField::GetStatics().s_PlatformOverride = kDesktop;
    Ref<InputField> field = MakeField(InputField::ContentKind::Plain, Vector2(50, 20));
    field->set_text(Str("abcdefghij"));
    BeginEditing(field);
    Press({kEnd});
    EXPECT_EQ("fghij", LabelText(field));
    ShellInputTouch(1, 0, 187.5, 333.5);
    Step();
    // The press puts the caret on the glyph under the finger: the fourth shown.
    EXPECT_EQ(8, field->get_selectionAnchorPosition());
    ShellInputTouch(1, 1, 150.0, 333.5);
    Step();
    std::vector<int> ends{field->get_selectionFocusPosition()};
    for (int i = 0; i < 12; ++i) {
        Step();
        ends.push_back(field->get_selectionFocusPosition());
    }
    EXPECT_EQ(8, field->get_selectionAnchorPosition());
    for (size_t i = 1; i < ends.size(); ++i)
        EXPECT_LE(ends[i - 1] - ends[i], 1) << i;
    // Twelve frames are 0.2 s: four steps, give or take the frame the wait ends on.
    EXPECT_GE(ends.front() - ends.back(), 3);
    EXPECT_LE(ends.front() - ends.back(), 5);
    EXPECT_EQ(LabelText(field).substr(0, 1), std::string(1, static_cast<char>('a' + field->m_VisibleStart)));
    ShellInputTouch(1, 3, 150.0, 333.5);
    Step();
    const int lifted = field->get_selectionFocusPosition();
    Steps(6);
    EXPECT_EQ(lifted, field->get_selectionFocusPosition());
    EXPECT_FALSE(field->m_DragRoutine);
}

} // namespace
} // namespace InputFieldTests
