// Plain views of the phone's interface kit for the overlays the shell adds (ads, movies,
// the web view, buttons): a frame, a hidden flag, a background colour and a place in a
// parent, which is another kit view, any other object standing for a view (the shell's
// main view) or a window. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "Platform/uikit/ObjCRuntime.h"
#include "Platform/uikit/UIKit.h"

struct UIColor
{
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    static UIColor clearColor() { return UIColor(); }
    static UIColor whiteColor() { return UIColor{1.0, 1.0, 1.0, 1.0}; }
    static UIColor blackColor() { return UIColor{0.0, 0.0, 0.0, 1.0}; }
    bool operator==(const UIColor& other) const { return r == other.r && g == other.g && b == other.b && a == other.a; }
};

struct UIKitView : NSObject
{
    ~UIKitView() override;
    CGRect frame;
    // The bounds' origin stays 0; its size is the frame's unless set apart.
    CGSize boundsSize() const { return frame.size; }
    bool hidden = false;
    UIColor backgroundColor;
    double contentScaleFactor = 1.0;
    unsigned autoresizingMask = 0;
    // The parent (null when none): a view, or the window it lies in.
    NSObject* superview = nullptr;
    UIWindow* window = nullptr;
    int layoutCount = 0;

    void setCenter(double x, double y)
    {
        frame.origin.x = x - frame.size.width * 0.5;
        frame.origin.y = y - frame.size.height * 0.5;
    }
    double centerX() const { return frame.origin.x + frame.size.width * 0.5; }
    double centerY() const { return frame.origin.y + frame.size.height * 0.5; }
    // Leaves the parent; nothing when it has none.
    void removeFromSuperview();
};

// Adds the view on top of the parent's views (leaving its previous parent).
void UIViewAddSubview(NSObject* parent, UIKitView* view);
void UIWindowAddSubview(UIWindow* window, UIKitView* view);
// The views of a parent, front last (empty when none).
std::vector<UIKitView*> UIViewSubviews(const NSObject* parent);

// A button: a title for the normal state and a target run on touch-up inside (event 64).
struct UIButton : UIKitView
{
    // buttonWithType: 1 is the rounded rectangle.
    int buttonType = 0;
    std::string normalTitle;
    NSObject* target = nullptr;
    const char* action = nullptr;
    unsigned controlEvents = 0;
    // Sends the action to the target with the button as argument when events hold 64.
    void sendTouchUpInside();
};
