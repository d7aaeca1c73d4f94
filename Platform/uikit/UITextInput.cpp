#include "Platform/uikit/UITextInput.h"

#include "Platform/uikit/NotificationCenter.h"

const char* const kUIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kUIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kUIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const kUIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const kUITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

namespace {
UIKitView* s_FirstResponder = nullptr;
bool s_KeyboardVisible = false;

template <typename T> T* Make(const char* className, CGRect frame)
{
    RegisterUITextInputClasses();
    T* view = new T();
    view->isa = ObjCGetClass(className);
    view->frame = frame;
    return view;
}

bool IsA(const NSObject* object, const char* className)
{
    for (const ObjCClass* cls = object != nullptr ? object->isa : nullptr; cls != nullptr;
         cls = ObjCClassGetSuperclass(cls)) {
        if (std::string(ObjCClassGetName(cls)) == className)
            return true;
    }
    return false;
}

UIKeyboardInfo KeyboardInfo()
{
    const CGSize screen = UIScreen::Main().bounds;
    return UIKeyboardInfo{CGRectMake(0.0, screen.height - kUIKeyboardHeight, screen.width, kUIKeyboardHeight)};
}

// Asks the delegate of the first responder whether the replacement may go in; the text
// changes when it may.
void Replace(size_t location, size_t length, const std::string& replacement, bool deleteLast)
{
    UIKitView* input = s_FirstResponder;
    std::string* text = nullptr;
    NSObject* delegate = nullptr;
    const char* question = nullptr;
    if (IsA(input, "UITextField")) {
        text = &static_cast<UITextField*>(input)->text;
        delegate = static_cast<UITextField*>(input)->delegate;
        question = "textField:shouldChangeCharactersInRange:replacementString:";
    } else if (IsA(input, "UITextView")) {
        text = &static_cast<UITextView*>(input)->text;
        delegate = static_cast<UITextView*>(input)->delegate;
        question = "textView:shouldChangeTextInRange:replacementText:";
    }
    if (text == nullptr)
        return;
    UITextChangeCall call{input, location, length, replacement};
    if (ObjCRespondsToSelector(delegate, question) && ObjCSend(delegate, question, &call) == 0)
        return;
    if (deleteLast) {
        // The last UTF-8 character: its continuation bytes, then its lead byte.
        while (!text->empty() && (static_cast<unsigned char>(text->back()) & 0xC0) == 0x80)
            text->pop_back();
        if (!text->empty())
            text->pop_back();
        return;
    }
    text->append(replacement);
}

size_t Utf16Length(const std::string& text)
{
    size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

const std::string& TextOf(UIKitView* input)
{
    static const std::string empty;
    if (IsA(input, "UITextField"))
        return static_cast<UITextField*>(input)->text;
    if (IsA(input, "UITextView"))
        return static_cast<UITextView*>(input)->text;
    return empty;
}
} // namespace

UIToolbar::~UIToolbar()
{
    for (UIBarButtonItem* item : items)
        delete item;
}

void RegisterUITextInputClasses()
{
    if (ObjCGetClass("UIBarButtonItem") != nullptr)
        return;
    ObjCRegisterClass("NSObject", nullptr);
    ObjCRegisterClass("UIView", "NSObject");
    ObjCRegisterClass("UITextField", "UIView");
    ObjCRegisterClass("UITextView", "UIView");
    ObjCRegisterClass("UIToolbar", "UIView");
    ObjCRegisterClass("UIBarButtonItem", "NSObject");
}

UITextField* UITextFieldCreate(CGRect frame)
{
    return Make<UITextField>("UITextField", frame);
}

UITextView* UITextViewCreate(CGRect frame)
{
    return Make<UITextView>("UITextView", frame);
}

UIToolbar* UIToolbarCreate(CGRect frame)
{
    return Make<UIToolbar>("UIToolbar", frame);
}

UIBarButtonItem* UIBarButtonItemCreate(int systemItem, UIKitView* customView, NSObject* target, const char* action)
{
    RegisterUITextInputClasses();
    UIBarButtonItem* item = new UIBarButtonItem();
    item->isa = ObjCGetClass("UIBarButtonItem");
    item->systemItem = systemItem;
    item->customView = customView;
    item->target = target;
    item->action = action;
    return item;
}

UIKitView* UIFirstResponder()
{
    return s_FirstResponder;
}

bool UIBecomeFirstResponder(UIKitView* input)
{
    if (input == nullptr)
        return false;
    if (input == s_FirstResponder)
        return true;
    if (IsA(input, "UITextView")) {
        NSObject* delegate = static_cast<UITextView*>(input)->delegate;
        if (ObjCRespondsToSelector(delegate, "textViewShouldBeginEditing:") &&
            ObjCSend(delegate, "textViewShouldBeginEditing:", input) == 0)
            return false;
    }
    if (s_FirstResponder != nullptr)
        UIResignFirstResponder(s_FirstResponder);
    s_FirstResponder = input;
    s_KeyboardVisible = true;
    UIKeyboardInfo info = KeyboardInfo();
    NSNotificationCenter::Default().Post(kUIKeyboardDidShowNotification, nullptr, &info);
    return true;
}

void UIResignFirstResponder(UIKitView* input)
{
    if (input == nullptr || input != s_FirstResponder)
        return;
    s_FirstResponder = nullptr;
    UIKeyboardInfo info = KeyboardInfo();
    if (s_KeyboardVisible) {
        NSNotificationCenter::Default().Post(kUIKeyboardWillHideNotification, nullptr, &info);
        s_KeyboardVisible = false;
        NSNotificationCenter::Default().Post(kUIKeyboardDidHideNotification, nullptr, &info);
    }
    if (IsA(input, "UITextField"))
        NSNotificationCenter::Default().Post(kUITextFieldTextDidEndEditingNotification, input);
}

bool UIIsFirstResponder(const UIKitView* view)
{
    return view != nullptr && view == s_FirstResponder;
}

bool UIKeyboardIsVisible()
{
    return s_KeyboardVisible;
}

CGRect UIKeyboardFrame()
{
    return KeyboardInfo().frameEnd;
}

void UIKeyboardTypeText(const std::string& utf8)
{
    if (s_FirstResponder != nullptr && !utf8.empty())
        Replace(Utf16Length(TextOf(s_FirstResponder)), 0, utf8, false);
}

void UIKeyboardPressReturn()
{
    UIKitView* input = s_FirstResponder;
    if (IsA(input, "UITextField")) {
        NSObject* delegate = static_cast<UITextField*>(input)->delegate;
        if (ObjCRespondsToSelector(delegate, "textFieldShouldReturn:"))
            ObjCSend(delegate, "textFieldShouldReturn:", input);
    } else if (IsA(input, "UITextView")) {
        UIKeyboardTypeText("\n");
    }
}

void UIKeyboardPressBackspace()
{
    if (s_FirstResponder == nullptr || TextOf(s_FirstResponder).empty())
        return;
    const std::string& text = TextOf(s_FirstResponder);
    size_t last = text.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80)
        --last;
    const size_t units = static_cast<unsigned char>(text[last]) >= 0xF0 ? 2 : 1;
    Replace(Utf16Length(text) - units, units, std::string(), true);
}

void UIBarButtonItemPress(UIBarButtonItem* item)
{
    if (item != nullptr && item->target != nullptr && item->action != nullptr)
        ObjCSend(item->target, item->action, item);
}

void UIResetTextInput()
{
    s_FirstResponder = nullptr;
    s_KeyboardVisible = false;
}
