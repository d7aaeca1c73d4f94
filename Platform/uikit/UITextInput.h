// Text input of the phone's interface kit: text fields, text views, toolbars with their
// bar items, the first responder and the system keyboard. A text input that becomes first
// responder brings the keyboard up, which takes the screen's bottom 216 points and posts
// "UIKeyboardDidShowNotification"; resigning posts "UIKeyboardWillHideNotification" and
// "UIKeyboardDidHideNotification" (and a text field's "UITextFieldTextDidEndEditingNotification"
// with the field as object). The keyboard notifications carry a UIKeyboardInfo as user info.
// Typed text goes to the first responder through its delegate's should-change question.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "Platform/uikit/UITouch.h"

extern const char* const kUIKeyboardDidShowNotification;
extern const char* const kUIKeyboardWillHideNotification;
extern const char* const kUIKeyboardDidHideNotification;
extern const char* const kUIKeyboardDidChangeFrameNotification;
extern const char* const kUITextFieldTextDidEndEditingNotification;

// The keyboard's height in points.
constexpr double kUIKeyboardHeight = 216.0;

// UIKeyboardFrameEndUserInfoKey: the keyboard's frame in window points.
struct UIKeyboardInfo
{
    CGRect frameEnd;
};

// The traits of a text input (UITextInputTraits), UIKit's values.
struct UITextInputTraits
{
    int keyboardType = 0;
    int autocorrectionType = 0;
    bool secureTextEntry = false;
    int keyboardAppearance = 0;
    int autocapitalizationType = 0;
    // 0 default, 9 done.
    int returnKeyType = 0;
};

struct UITextField : UIKitView
{
    std::string text;
    std::string placeholder;
    int borderStyle = 0;
    int clearButtonMode = 0;
    double fontSize = 17.0;
    UITextInputTraits traits;
    // Answers textFieldShouldReturn: and textField:shouldChangeCharactersInRange:replacementString:.
    NSObject* delegate = nullptr;
};

struct UITextView : UIKitView
{
    std::string text;
    double fontSize = 17.0;
    UITextInputTraits traits;
    UIKitView* inputAccessoryView = nullptr;
    // Answers textViewShouldBeginEditing: and textView:shouldChangeTextInRange:replacementText:.
    NSObject* delegate = nullptr;
};

struct UIBarButtonItem : NSObject
{
    // A custom-view item shows the view; a system item (0 Done, 1 Cancel) has no view.
    UIKitView* customView = nullptr;
    int systemItem = -1;
    NSObject* target = nullptr;
    const char* action = nullptr;
};

struct UIToolbar : UIKitView
{
    ~UIToolbar() override;
    // Owned.
    std::vector<UIBarButtonItem*> items;
};

// The argument of the delegates' should-change questions: the input, the range of UTF-16
// units replaced and the replacement (UTF-8).
struct UITextChangeCall
{
    UIKitView* input = nullptr;
    size_t location = 0;
    size_t length = 0;
    std::string replacement;
};

// Registers the classes "UIView", "UITextField", "UITextView", "UIToolbar" and
// "UIBarButtonItem"; once. The control objects are created with these classes.
void RegisterUITextInputClasses();
UITextField* UITextFieldCreate(CGRect frame);
UITextView* UITextViewCreate(CGRect frame);
UIToolbar* UIToolbarCreate(CGRect frame);
UIBarButtonItem* UIBarButtonItemCreate(int systemItem, UIKitView* customView, NSObject* target, const char* action);

// The first responder (null: none).
UIKitView* UIFirstResponder();
// A text view asks its delegate's textViewShouldBeginEditing: first; false when refused.
bool UIBecomeFirstResponder(UIKitView* input);
// Nothing when the input is not the first responder.
void UIResignFirstResponder(UIKitView* input);
bool UIIsFirstResponder(const UIKitView* view);
// Whether the system keyboard is up, and its frame in window points.
bool UIKeyboardIsVisible();
CGRect UIKeyboardFrame();

// The system keyboard's keys, sent to the first responder (nothing without one): typed
// text (asked of the delegate), the return key (a text field asks textFieldShouldReturn:,
// a text view types a line break) and backspace (the last character).
void UIKeyboardTypeText(const std::string& utf8);
void UIKeyboardPressReturn();
void UIKeyboardPressBackspace();
// Presses a bar item: its action sent to its target with the item.
void UIBarButtonItemPress(UIBarButtonItem* item);
// Forgets the first responder and hides the keyboard without notifications (tests).
void UIResetTextInput();
