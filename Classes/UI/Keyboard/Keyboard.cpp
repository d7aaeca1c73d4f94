#include "Classes/UI/Keyboard/Keyboard.h"

#include "Classes/ShellFlags.h"
#include "Classes/TouchInput.h"
#include "Classes/UI/VorlaView.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Runtime/foundation/platform/DeviceQueries.h"

namespace {

struct CodePointRange
{
    uint16_t first, last;
};
const CodePointRange kEmojiBMP[] = {
    {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
    {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23E9, 0x23F3},
    {0x23F8, 0x23FA}, {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604},
    {0x260E, 0x260E}, {0x2611, 0x2611}, {0x2614, 0x2615}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620},
    {0x2622, 0x2623}, {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2648, 0x2653},
    {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B}, {0x267F, 0x267F},
    {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26AA, 0x26AB},
    {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1},
    {0x26D3, 0x26D4}, {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702},
    {0x2705, 0x2705}, {0x2708, 0x270D}, {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716},
    {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728}, {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2763, 0x2764}, {0x2795, 0x2797},
    {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299}};

KeyboardDelegate* s_Instance = nullptr;
bool s_HideInput = false;
bool s_HideInputChanged = false;
bool s_DeferredShow = false;

KeyboardDelegate* Self(NSObject* object)
{
    return static_cast<KeyboardDelegate*>(object);
}

NSObject* AllocateKeyboard(ObjCClass*)
{
    return new KeyboardDelegate();
}

CGSize MainViewBounds()
{
    const VorlaView* view = ShellGetVorlaView();
    return view != nullptr && view->view ? view->view->GetBounds() : UIScreen::Main().bounds;
}

UIToolbar* CreateToolbarWithView(KeyboardDelegate& self, UIKitView* view)
{
    UIToolbar* toolbar = UIToolbarCreate(CGRectMake(0, 160, 320, 40));
    SetViewTouchMode(toolbar, 0);
    toolbar->hidden = false;
    if (view != nullptr) {
        toolbar->items.push_back(UIBarButtonItemCreate(-1, view, nullptr, nullptr));
        UIKitViewAddSubview(toolbar, view);
    }
    toolbar->items.push_back(UIBarButtonItemCreate(0, nullptr, &self, "textInputDone:"));
    toolbar->items.push_back(UIBarButtonItemCreate(1, nullptr, &self, "textInputCancel:"));
    return toolbar;
}

void SetTraits(UITextInputTraits& traits, const KeyboardShowParam& param, int capitalization)
{
    traits.keyboardType = param.keyboardType;
    traits.autocorrectionType = param.autocorrectionType;
    traits.secureTextEntry = param.secure;
    traits.keyboardAppearance = param.appearance;
    traits.autocapitalizationType = capitalization;
}

void ShouldHideInput(KeyboardDelegate& self, bool hide)
{
    const int type = self.keyboardType;
    self._inputHidden = hide && (type == 0 || type == 1 || type == 2 || type == 3 || type == 7);
}

void UpdateInputHidden(KeyboardDelegate& self)
{
    if (s_HideInputChanged) {
        ShouldHideInput(self, s_HideInput);
        s_HideInputChanged = false;
    }
    self.textField->traits.returnKeyType = self._inputHidden ? 9 : 0;
    if (self.editView != nullptr)
        self.editView->hidden = self._inputHidden;
    if (self.inputView != nullptr)
        self.inputView->hidden = self._inputHidden;
}

void PositionInput(KeyboardDelegate& self, const CGRect& keyboard, double x, double y)
{
    if (self._multiline) {
        const double height = GetDeviceDPI() > 300.0f ? 75.0 : 100.0;
        self.textView->frame = CGRectMake(0, y - height, keyboard.size.width, height);
    } else {
        self.fieldToolbar->frame = CGRectMake(0, y - 40, keyboard.size.width, 40);
        self.textField->frame.size.width = keyboard.size.width - 54 - 100;
    }
    self._area = CGRectMake(x, y, keyboard.size.width, keyboard.size.height);
    UpdateInputHidden(self);
}

void SystemHideKeyboard(KeyboardDelegate& self)
{
    if (self._rotating)
        return;
    if (self.editView != nullptr)
        self.editView->hidden = true;
    self._area = CGRect();
}

void HideUI(KeyboardDelegate& self)
{
    self._visibleState = 2;
    UIResignFirstResponder(self.inputView);
    if (self.editView != nullptr) {
        UIKitViewRemoveFromSuperview(self.editView);
        self.editView->hidden = true;
    }
}

void Hide(KeyboardDelegate& self)
{
    HideUI(self);
    self._done = true;
}

bool Active(const KeyboardDelegate& self)
{
    return self._visibleState == 0 || self._visibleState == 1 || UIIsFirstResponder(self.editView);
}

bool KeyboardInfoFrame(void* userInfo, CGRect& frame)
{
    if (userInfo == nullptr)
        return false;
    // The main view lies at the window's origin: window points are its points.
    frame = static_cast<const UIKeyboardInfo*>(userInfo)->frameEnd;
    return true;
}

// ---- methods ------------------------------------------------------------------------

intptr_t Init(NSObject* object, void*)
{
    if (s_Instance != nullptr)
        NSAssertionFailure("You can have only one instance of KeyboardDelegate");
    KeyboardDelegate& self = *Self(object);
    s_Instance = &self;
    self.textView = UITextViewCreate(CGRectMake(0, 480, 480, 30));
    self.textView->fontSize = 18;
    self.textView->hidden = true;
    self.textView->delegate = &self;
    self.textField = UITextFieldCreate(CGRectMake(0, 0, 120, 30));
    self.textField->borderStyle = 3;
    self.textField->fontSize = 20;
    self.textField->clearButtonMode = 1;
    self.textField->delegate = &self;
    self.viewToolbar = CreateToolbarWithView(self, nullptr);
    self.fieldToolbar = CreateToolbarWithView(self, self.textField);
    NSNotificationCenter& center = NSNotificationCenter::Default();
    const auto observe = [&](const char* name, const char* selector) {
        center.AddObserver(&self, name, [object, selector](void*) {
            ObjCSend(object, selector, NSNotificationCenter::Default().GetUserInfo());
        });
    };
    observe(kUIKeyboardDidShowNotification, "keyboardDidShow:");
    observe(kUIKeyboardWillHideNotification, "keyboardWillHide:");
    observe(kUIKeyboardDidHideNotification, "keyboardDidHide:");
    observe(kUIKeyboardDidChangeFrameNotification, "keyboardDidChangeFrame:");
    center.AddObserver(&self, kUITextFieldTextDidEndEditingNotification,
                       [object](void* field) { ObjCSend(object, "textInputDone:", field); });
    return reinterpret_cast<intptr_t>(object);
}

intptr_t SetKeyboardParams(NSObject* object, void* argument)
{
    KeyboardDelegate& self = *Self(object);
    const KeyboardShowParam& param = *static_cast<const KeyboardShowParam*>(argument);
    if (Active(self))
        Hide(self);
    self.initialText = param.text != nullptr ? param.text : "";
    self.keyboardType = param.keyboardType;
    self._multiline = param.multiline;
    const int capitalization = param.keyboardType == 3 || param.keyboardType == 7 ? 0 : 2;
    if (param.multiline) {
        self.textView->text = self.initialText;
        SetTraits(self.textView->traits, param, capitalization);
        self.inputView = self.textView;
        self.editView = self.textView;
    } else {
        self.textField->text = self.initialText;
        SetTraits(self.textField->traits, param, capitalization);
        self.textField->placeholder = param.placeholder != nullptr ? param.placeholder : "";
        self.inputView = self.textField;
        self.editView = self.fieldToolbar;
    }
    ShouldHideInput(self, s_HideInput);
    self._done = self._canceled = false;
    return 0;
}

intptr_t Show(NSObject* object, void*)
{
    KeyboardDelegate& self = *Self(object);
    if (self.editView == nullptr)
        return 0;
    self.editView->hidden = true;
    UIMainViewAddSubview(self.editView);
    UIBecomeFirstResponder(self.inputView);
    return 0;
}

intptr_t HideMethod(NSObject* object, void*)
{
    Hide(*Self(object));
    return 0;
}

intptr_t TextInputDone(NSObject* object, void*)
{
    Hide(*Self(object));
    return 0;
}

intptr_t TextInputCancel(NSObject* object, void*)
{
    KeyboardDelegate& self = *Self(object);
    self._canceled = true;
    Hide(self);
    return 0;
}

intptr_t Yes(NSObject*, void*)
{
    return 1;
}

intptr_t TextFieldShouldReturn(NSObject* object, void*)
{
    Hide(*Self(object));
    return 1;
}

intptr_t TextViewShouldBeginEditing(NSObject* object, void*)
{
    KeyboardDelegate& self = *Self(object);
    self.textView->inputAccessoryView = self.viewToolbar;
    return 1;
}

intptr_t ShouldChange(NSObject*, void* argument)
{
    return ContainsEmoji(static_cast<const UITextChangeCall*>(argument)->replacement) ? 0 : 1;
}

intptr_t KeyboardDidShow(NSObject* object, void* argument)
{
    KeyboardDelegate& self = *Self(object);
    CGRect frame;
    if (!KeyboardInfoFrame(argument, frame) || self.inputView == nullptr)
        return 0;
    PositionInput(self, frame, frame.origin.x, frame.origin.y);
    self._visibleState = 1;
    return 0;
}

intptr_t KeyboardDidChangeFrame(NSObject* object, void* argument)
{
    KeyboardDelegate& self = *Self(object);
    CGRect frame;
    if (!KeyboardInfoFrame(argument, frame))
        return 0;
    if (frame.origin.y >= MainViewBounds().height)
        SystemHideKeyboard(self);
    else
        PositionInput(self, frame, frame.origin.x, frame.origin.y);
    return 0;
}

intptr_t KeyboardWillHide(NSObject* object, void*)
{
    SystemHideKeyboard(*Self(object));
    return 0;
}

intptr_t KeyboardDidHide(NSObject* object, void*)
{
    KeyboardDelegate& self = *Self(object);
    if (self._visibleState != 0)
        self._visibleState = 3;
    return 0;
}

intptr_t ClassInstance(ObjCClass* cls, void*)
{
    if (s_Instance == nullptr)
        ObjCSend(ObjCCreateInstance(cls), "init");
    return reinterpret_cast<intptr_t>(s_Instance);
}

intptr_t ClassInitialize(ObjCClass* cls, void*)
{
    if (s_Instance != nullptr)
        NSAssertionFailure("[KeyboardDelegate Initialize] called after creating keyboard");
    return ClassInstance(cls, nullptr);
}

intptr_t StartReorientation(ObjCClass*, void*)
{
    if (s_Instance != nullptr && Active(*s_Instance))
        s_Instance->_rotating = true;
    return 0;
}

intptr_t FinishReorientation(ObjCClass*, void*)
{
    if (s_Instance != nullptr)
        s_Instance->_rotating = false;
    return 0;
}

uint32_t DecodeUtf8(const std::string& text, size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    for (; extra > 0 && i < text.size(); --extra)
        code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return code;
}

// Marks that compose with the character before them.
bool IsCombining(uint16_t unit)
{
    return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x1AB0 && unit <= 0x1AFF) ||
           (unit >= 0x1DC0 && unit <= 0x1DFF) || (unit >= 0x20D0 && unit <= 0x20FF) ||
           (unit >= 0xFE00 && unit <= 0xFE0F) || (unit >= 0xFE20 && unit <= 0xFE2F);
}

bool IsHighSurrogate(uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
} // namespace

void RegisterKeyboardDelegate()
{
    if (ObjCGetClass("KeyboardDelegate") != nullptr)
        return;
    RegisterUITextInputClasses();
    ObjCClass* cls = ObjCRegisterClass("KeyboardDelegate", "NSObject", &AllocateKeyboard);
    const struct
    {
        const char* selector;
        IMP implementation;
        const char* types;
    } methods[] = {
        {"init", &Init, "@16@0:8"},
        {"setKeyboardParams:", &SetKeyboardParams, "v80@0:8{KeyboardShowParam=**qqqBB}16"},
        {"show", &Show, "v16@0:8"},
        {"hide", &HideMethod, "v16@0:8"},
        {"textInputDone:", &TextInputDone, "v24@0:8@16"},
        {"textInputCancel:", &TextInputCancel, "v24@0:8@16"},
        {"textFieldShouldReturn:", &TextFieldShouldReturn, "B24@0:8@16"},
        {"textViewShouldBeginEditing:", &TextViewShouldBeginEditing, "B24@0:8@16"},
        {"textField:shouldChangeCharactersInRange:replacementString:", &ShouldChange, "B48@0:8@16{_NSRange=QQ}24@40"},
        {"textView:shouldChangeTextInRange:replacementText:", &ShouldChange, "B48@0:8@16{_NSRange=QQ}24@40"},
        {"keyboardDidShow:", &KeyboardDidShow, "v24@0:8@16"},
        {"keyboardDidChangeFrame:", &KeyboardDidChangeFrame, "v24@0:8@16"},
        {"keyboardWillHide:", &KeyboardWillHide, "v24@0:8@16"},
        {"keyboardDidHide:", &KeyboardDidHide, "v24@0:8@16"},
        {"isFirstResponderSupported", &Yes, "B16@0:8"},
    };
    for (const auto& method : methods)
        ObjCClassAddMethod(cls, method.selector, method.implementation, method.types);
    ObjCClassReplaceClassMethod(cls, "Instance", &ClassInstance, "@16@0:8");
    ObjCClassReplaceClassMethod(cls, "Initialize", &ClassInitialize, "v16@0:8");
    ObjCClassReplaceClassMethod(cls, "StartReorientation", &StartReorientation, "v16@0:8");
    ObjCClassReplaceClassMethod(cls, "FinishReorientation", &FinishReorientation, "v16@0:8");
}

void KeyboardStartReorientation()
{
    RegisterKeyboardDelegate();
    ObjCSendClass(ObjCGetClass("KeyboardDelegate"), "StartReorientation");
}

void KeyboardFinishReorientation()
{
    RegisterKeyboardDelegate();
    ObjCSendClass(ObjCGetClass("KeyboardDelegate"), "FinishReorientation");
}

KeyboardDelegate* KeyboardDelegateIfCreated()
{
    return s_Instance;
}

KeyboardDelegate* KeyboardDelegateInstance()
{
    RegisterKeyboardDelegate();
    return reinterpret_cast<KeyboardDelegate*>(ObjCSendClass(ObjCGetClass("KeyboardDelegate"), "Instance"));
}

void KeyboardDelegateDestroy()
{
    KeyboardDelegate* self = s_Instance;
    if (self == nullptr)
        return;
    NSNotificationCenter::Default().RemoveObserver(self);
    UIResignFirstResponder(self->inputView);
    for (UIToolbar* toolbar : {self->viewToolbar, self->fieldToolbar})
        ClearViewTouchMode(toolbar);
    delete self->textField;
    delete self->textView;
    delete self->viewToolbar;
    delete self->fieldToolbar;
    delete self;
    s_Instance = nullptr;
    s_HideInput = s_HideInputChanged = s_DeferredShow = false;
}

void ShellKeyboardCreate(NativeTouchScreenKeyboard* keyboard, const char* text, int keyboardType, bool autocorrection,
                         bool multiline, bool secure, bool alert, const char* placeholder)
{
    if (keyboard != nullptr) {
        keyboard->keyboardType = keyboardType;
        keyboard->placeholder = placeholder != nullptr ? placeholder : "";
        keyboard->autocorrection = autocorrection;
        keyboard->multiline = multiline;
        keyboard->secure = secure;
        keyboard->alert = alert;
    }
    ShellKeyboardSetParams(keyboardType, autocorrection ? 1 : 0, multiline, secure, alert, text, placeholder);
    ShellKeyboardResetVisibleState();
    s_DeferredShow = true;
}

void ShellKeyboardDestroy(NativeTouchScreenKeyboard*) {}

void ShellKeyboardSetParams(int keyboardType, int autocorrection, bool multiline, bool secure, bool alert,
                            const char* text, const char* placeholder)
{
    KeyboardShowParam param;
    param.text = text;
    param.placeholder = placeholder;
    // The script's types 0-7 are UIKit's numbers; others fall back to the default keyboard.
    param.keyboardType = keyboardType >= 0 && keyboardType <= 7 ? keyboardType : 0;
    param.autocorrectionType = autocorrection == 0 ? 1 : 0;
    param.appearance = alert ? 1 : 0;
    param.multiline = multiline;
    param.secure = secure;
    ObjCSend(KeyboardDelegateInstance(), "setKeyboardParams:", &param);
}

void ShellKeyboardResetVisibleState()
{
    KeyboardDelegateInstance()->_visibleState = 0;
}

void ShellKeyboardShow()
{
    if (s_Instance != nullptr)
        ObjCSend(s_Instance, "show");
}

void ShellKeyboardHide()
{
    if (s_Instance != nullptr)
        ObjCSend(s_Instance, "hide");
}

void ShellKeyboardSetText(const char* text)
{
    KeyboardDelegate& self = *KeyboardDelegateInstance();
    const std::string value = text != nullptr ? text : "";
    if (self._multiline)
        self.textView->text = value;
    else
        self.textField->text = value;
}

std::string ShellKeyboardGetText()
{
    const KeyboardDelegate& self = *KeyboardDelegateInstance();
    if (self._canceled)
        return self.initialText;
    return self._multiline ? self.textView->text : self.textField->text;
}

bool ShellKeyboardIsActive()
{
    return s_Instance != nullptr && Active(*s_Instance);
}

bool ShellKeyboardIsDone()
{
    return s_Instance != nullptr && s_Instance->_done;
}

bool ShellKeyboardWasCanceled()
{
    return s_Instance != nullptr && s_Instance->_canceled;
}

void ShellKeyboardSetInputHidden(bool hidden)
{
    s_HideInput = hidden;
    s_HideInputChanged = true;
    if (s_Instance != nullptr && Active(*s_Instance))
        UpdateInputHidden(*s_Instance);
}

CGRect ShellKeyboardGetArea()
{
    const KeyboardDelegate* self = s_Instance;
    if (self == nullptr)
        return CGRect();
    if (self->editView == nullptr || self->editView->hidden)
        return self->_area;
    return CGRectUnion(self->_area, self->editView->frame);
}

void ShellRepaintHook()
{
    if (!s_DeferredShow)
        return;
    s_DeferredShow = false;
    ShellKeyboardShow();
}

bool ShellKeyboardShowPending()
{
    return s_DeferredShow;
}

void ShellKeyboardTypeText(const char* utf8)
{
    if (utf8 != nullptr && s_Instance != nullptr && UIIsFirstResponder(s_Instance->inputView))
        UIKeyboardTypeText(utf8);
}

void ShellKeyboardPressKey(ShellKeyboardKey key)
{
    KeyboardDelegate* self = s_Instance;
    if (self == nullptr || !UIIsFirstResponder(self->inputView))
        return;
    switch (key) {
    case kShellKeyboardReturn:
        // A text field's return key; a text view has no return of its own here: Done.
        if (self->_multiline)
            ObjCSend(self, "textInputDone:", nullptr);
        else
            UIKeyboardPressReturn();
        break;
    case kShellKeyboardEscape:
        ObjCSend(self, "textInputCancel:", nullptr);
        break;
    case kShellKeyboardBackspace:
        UIKeyboardPressBackspace();
        break;
    }
}

bool IsEmojiBMPCodePoint(uint32_t codePoint)
{
    for (const CodePointRange& range : kEmojiBMP) {
        if (codePoint >= range.first && codePoint <= range.last)
            return true;
    }
    return false;
}

int EmojiBMPCodePointCount()
{
    int count = 0;
    for (const CodePointRange& range : kEmojiBMP)
        count += range.last - range.first + 1;
    return count;
}

bool ContainsEmoji(const std::string& utf8)
{
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t code = DecodeUtf8(utf8, i);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    for (size_t start = 0; start < units.size();) {
        size_t end = start + 1;
        if (IsHighSurrogate(units[start]) && end < units.size() && units[end] >= 0xDC00 && units[end] <= 0xDFFF)
            ++end;
        while (end < units.size() && IsCombining(units[end]))
            ++end;
        const uint16_t first = units[start];
        const size_t length = end - start;
        if (IsHighSurrogate(first)) {
            if (length >= 2) {
                const uint32_t code = 0x10000 + ((first - 0xD800u) << 10) + (units[start + 1] - 0xDC00u);
                if (code >= 0x1D000 && code <= 0x1F9FF)
                    return true;
            }
        } else if ((length >= 2 && units[start + 1] == 0x20E3) || IsEmojiBMPCodePoint(first)) {
            return true;
        }
        start = end;
    }
    return false;
}
