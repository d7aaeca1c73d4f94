// The on-screen keyboard: one KeyboardDelegate for the process owns a single-line text
// field (in a toolbar with Done and Cancel, above the keyboard) and a multi-line text
// view, shows the one a script asks for at the next repaint, keeps its text, tracks
// whether it is up, done or cancelled, refuses emoji and places the input above the
// keyboard. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/uikit/UITextInput.h"

struct KeyboardDelegate : NSObject
{
    UITextView* textView = nullptr;
    UIToolbar* viewToolbar = nullptr;
    UITextField* textField = nullptr;
    UIToolbar* fieldToolbar = nullptr;
    UIKitView* inputView = nullptr;
    UIKitView* editView = nullptr;
    CGRect _area;
    std::string initialText;
    int keyboardType = 0;
    bool _multiline = false;
    bool _inputHidden = false;
    bool _done = false;
    bool _canceled = false;
    bool _rotating = false;
    // 0 show requested, 1 visible, 2 hidden by done or cancel, 3 hidden by the system.
    int _visibleState = 0;
};

// The argument of setKeyboardParams: (null texts allowed).
struct KeyboardShowParam
{
    const char* text = nullptr;
    const char* placeholder = nullptr;
    int keyboardType = 0;
    int autocorrectionType = 0;
    int appearance = 0;
    bool multiline = false;
    bool secure = false;
};

// Registers the class "KeyboardDelegate" with its class methods Instance, Initialize,
// StartReorientation and FinishReorientation; once.
void RegisterKeyboardDelegate();
// [KeyboardDelegate StartReorientation] and FinishReorientation, around interface rotations.
void KeyboardStartReorientation();
void KeyboardFinishReorientation();
// The instance, or null before one was made.
KeyboardDelegate* KeyboardDelegateIfCreated();
KeyboardDelegate* KeyboardDelegateInstance();
// Destroys the instance and its views (tests).
void KeyboardDelegateDestroy();

// The native keyboard a managed TouchScreenKeyboard owns.
struct NativeTouchScreenKeyboard
{
    int32_t keyboardType;
    std::string placeholder;
    bool autocorrection, multiline, secure, alert;
};
// Fills the native keyboard, sets the parameters and asks for the show at the next repaint.
void ShellKeyboardCreate(NativeTouchScreenKeyboard* keyboard, const char* text, int keyboardType, bool autocorrection,
                         bool multiline, bool secure, bool alert, const char* placeholder);
void ShellKeyboardDestroy(NativeTouchScreenKeyboard* keyboard);

void ShellKeyboardSetParams(int keyboardType, int autocorrection, bool multiline, bool secure, bool alert,
                            const char* text, const char* placeholder);
void ShellKeyboardResetVisibleState();
void ShellKeyboardShow();
void ShellKeyboardHide();
void ShellKeyboardSetText(const char* text);
std::string ShellKeyboardGetText();
bool ShellKeyboardIsActive();
bool ShellKeyboardIsDone();
bool ShellKeyboardWasCanceled();
void ShellKeyboardSetInputHidden(bool hidden);
CGRect ShellKeyboardGetArea();
// The show a script asked for, at the repaint (the deferred-show flag).
void ShellRepaintHook();
bool ShellKeyboardShowPending();

// The desktop's keys while the keyboard is up: typed text, Return (done), Escape (cancel)
// and Backspace.
enum ShellKeyboardKey
{
    kShellKeyboardReturn,
    kShellKeyboardEscape,
    kShellKeyboardBackspace,
};
void ShellKeyboardTypeText(const char* utf8);
void ShellKeyboardPressKey(ShellKeyboardKey key);

// Whether the replacement holds an emoji (UTF-8), walked by composed character sequences.
bool ContainsEmoji(const std::string& utf8);
// The BMP code points counted as emoji, in order (tests).
int EmojiBMPCodePointCount();
bool IsEmojiBMPCodePoint(uint32_t codePoint);
