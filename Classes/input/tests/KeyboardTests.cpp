// The on-screen keyboard as a script drives it: created, shown at the next repaint, typed
// into, finished or cancelled.
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/input/tests/InputFixture.h"
#include "Platform/uikit/NotificationCenter.h"

namespace {

class OnScreenKeyboard : public ShellInputTest
{
protected:
    void TearDown() override
    {
        KeyboardDelegateDestroy();
        UIResetTextInput();
        ShellInputTest::TearDown();
    }
    KeyboardDelegate& Open(const char* text, int type = 0, bool multiline = false, const char* placeholder = "")
    {
        ShellKeyboardCreate(&m_Native, text, type, true, multiline, false, false, placeholder);
        ShellRepaintHook();
        return *KeyboardDelegateIfCreated();
    }
    NativeTouchScreenKeyboard m_Native{};
};

TEST_F(OnScreenKeyboard, ItShowsAtTheRepaintAfterItsCreation)
{
    ShellKeyboardCreate(&m_Native, "abc", 0, true, false, false, false, "");
    KeyboardDelegate& keyboard = *KeyboardDelegateIfCreated();
    EXPECT_TRUE(ShellKeyboardShowPending());
    EXPECT_EQ(UIFirstResponder(), nullptr);
    EXPECT_TRUE(ShellKeyboardIsActive()); // a show is asked for
    ShellRepaintHook();
    EXPECT_EQ(UIFirstResponder(), keyboard.textField);
    EXPECT_EQ(keyboard._visibleState, 1);
    EXPECT_FALSE(keyboard.fieldToolbar->hidden);
    // Above the keyboard's 216 points at the bottom of the 667-point view.
    EXPECT_EQ(keyboard.fieldToolbar->frame.origin.y, 667.0 - 216.0 - 40.0);
    EXPECT_EQ(keyboard.textField->frame.size.width, 375.0 - 54.0 - 100.0);
    const CGRect area = ShellKeyboardGetArea();
    EXPECT_EQ(area.origin.y, 667.0 - 216.0 - 40.0);
    EXPECT_EQ(area.size.height, 216.0 + 40.0);
}

TEST_F(OnScreenKeyboard, ReturnFinishesAndCancelGivesBackTheOpeningText)
{
    Open("hello");
    ShellKeyboardTypeText(" world");
    ShellKeyboardPressKey(kShellKeyboardBackspace);
    EXPECT_EQ(ShellKeyboardGetText(), "hello worl");
    ShellKeyboardPressKey(kShellKeyboardReturn);
    EXPECT_TRUE(ShellKeyboardIsDone());
    EXPECT_FALSE(ShellKeyboardWasCanceled());
    EXPECT_FALSE(ShellKeyboardIsActive());
    EXPECT_EQ(ShellKeyboardGetText(), "hello worl");

    Open("hello");
    ShellKeyboardTypeText("!!");
    ShellKeyboardPressKey(kShellKeyboardEscape);
    EXPECT_TRUE(ShellKeyboardWasCanceled());
    EXPECT_TRUE(ShellKeyboardIsDone());
    EXPECT_EQ(ShellKeyboardGetText(), "hello");
}

TEST_F(OnScreenKeyboard, ANullTextShowsAnEmptyFieldAndThePlaceholder)
{
    KeyboardDelegate& keyboard = Open(nullptr, 0, false, "Your name");
    EXPECT_EQ(keyboard.textField->text, "");
    EXPECT_EQ(keyboard.textField->placeholder, "Your name");
    EXPECT_EQ(ShellKeyboardGetText(), "");
    EXPECT_FALSE(keyboard.textField->hidden);
}

TEST_F(OnScreenKeyboard, EmojiChangeNothing)
{
    EXPECT_EQ(EmojiBMPCodePointCount(), 163);
    Open("a");
    ShellKeyboardTypeText("\xF0\x9F\x98\x80"); // U+1F600
    ShellKeyboardTypeText("1\xE2\x83\xA3");    // "1" + U+20E3
    ShellKeyboardTypeText("\xE2\x9D\xA4");     // U+2764
    EXPECT_EQ(ShellKeyboardGetText(), "a");
    ShellKeyboardTypeText("\xC3\xA9\xE2\x82\xAC"); // U+00E9 U+20AC
    EXPECT_EQ(ShellKeyboardGetText(), "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_FALSE(ContainsEmoji("\xF0\x90\x80\x80")); // U+10000, outside the emoji planes' range
    EXPECT_TRUE(ContainsEmoji("x\xC2\xA9"));         // U+00A9 after another character
}

TEST_F(OnScreenKeyboard, HiddenInputDependsOnTheKeyboardType)
{
    ShellKeyboardSetInputHidden(true);
    KeyboardDelegate& pad = Open("1", 4);
    EXPECT_FALSE(pad.fieldToolbar->hidden);
    EXPECT_EQ(pad.textField->traits.returnKeyType, 0);
    KeyboardDelegate& plain = Open("x", 0);
    EXPECT_TRUE(plain.fieldToolbar->hidden);
    EXPECT_TRUE(plain.textField->hidden);
    EXPECT_EQ(plain.textField->traits.returnKeyType, 9);
    ShellKeyboardSetInputHidden(false);
    EXPECT_FALSE(plain.fieldToolbar->hidden);
}

TEST_F(OnScreenKeyboard, AFrameAtTheBottomHidesTheInputUnlessRotating)
{
    KeyboardDelegate& keyboard = Open("x");
    UIKeyboardInfo info{CGRectMake(0, 667, 375, 216)};
    NSNotificationCenter::Default().Post(kUIKeyboardDidChangeFrameNotification, nullptr, &info);
    EXPECT_TRUE(keyboard.fieldToolbar->hidden);
    info.frameEnd = CGRectMake(0, 300, 375, 216);
    NSNotificationCenter::Default().Post(kUIKeyboardDidChangeFrameNotification, nullptr, &info);
    EXPECT_FALSE(keyboard.fieldToolbar->hidden);
    EXPECT_EQ(keyboard.fieldToolbar->frame.origin.y, 260.0);
    KeyboardStartReorientation();
    NSNotificationCenter::Default().Post(kUIKeyboardWillHideNotification, nullptr, &info);
    EXPECT_FALSE(keyboard.fieldToolbar->hidden);
    KeyboardFinishReorientation();
    EXPECT_FALSE(keyboard._rotating);
}

TEST_F(OnScreenKeyboard, AMultiLineInputSitsAboveTheKeyboardAndItsToolbarTakesNoTouches)
{
    KeyboardDelegate& keyboard = Open("line", 0, true);
    EXPECT_EQ(UIFirstResponder(), keyboard.textView);
    EXPECT_EQ(keyboard.textView->inputAccessoryView, keyboard.viewToolbar);
    // 75 points on a screen above 300 dpi (the phone's 326).
    EXPECT_EQ(keyboard.textView->frame.size.height, 75.0);
    EXPECT_EQ(keyboard.textView->frame.origin.y, 667.0 - 216.0 - 75.0);
    ShellKeyboardSetText("other");
    EXPECT_EQ(ShellKeyboardGetText(), "other");
    // The field toolbar was told to keep its touches from the engine.
    Open("x");
    ShellInputTouch(1, 0, 10, 667.0 - 216.0 - 20.0);
    Frame();
    EXPECT_EQ(GetTouchCount(), 0u);
    EXPECT_THROW(ObjCSendClass(ObjCGetClass("KeyboardDelegate"), "Initialize"), NSAssertionException);
}
} // namespace
