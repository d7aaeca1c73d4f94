// Touches of the phone's interface kit: one UITouch per finger for the finger's life, the
// UIEvent whose allTouches are the fingers down, and the views that take part in touch
// delivery and text input (a frame, hidden, a superview, first responder). All views are
// laid over the window's origin, so a location reads the same in each of them. Touch
// objects are shared by the event source and their holders: counted references. Main
// thread only.
#pragma once

#include <string>
#include <vector>

#include "Platform/uikit/ObjCRuntime.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UIKitViews.h"

enum UITouchPhase
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

enum UITouchType
{
    UITouchTypeDirect = 0,
    UITouchTypeIndirect = 1,
    UITouchTypeStylus = 2,
};

struct UITouch : NSObject
{
    // With one reference, held by the caller.
    static UITouch* Create();
    void Retain() { ++m_References; }
    // Deletes the touch with its last reference.
    void Release();

    // The view the touch began in (null: none).
    NSObject* view = nullptr;
    CGPoint location;
    CGPoint previousLocation;
    int phase = UITouchPhaseBegan;
    int type = UITouchTypeDirect;
    int tapCount = 1;
    // Seconds on the run loop's clock.
    double timestamp = 0.0;
    double force = 0.0;
    double maximumPossibleForce = 0.0;
    double majorRadius = 20.0;
    double majorRadiusTolerance = 5.0;

    CGPoint locationInView(const NSObject*) const { return location; }
    CGPoint previousLocationInView(const NSObject*) const { return previousLocation; }

private:
    UITouch() = default;
    int m_References = 1;
};

struct UIEvent
{
    // The fingers down, in the order they touched.
    std::vector<UITouch*> allTouches;
};

// The argument of touchesBegan:withEvent: and its three companions.
struct UITouchesCall
{
    std::vector<UITouch*> touches;
    const UIEvent* event = nullptr;
};

// The handler selector of a phase: touchesBegan:withEvent:, touchesMoved:withEvent:,
// touchesEnded:withEvent: and touchesCancelled:withEvent: (a stationary finger reported
// alone goes with the moved ones).
const char* UITouchHandlerSelector(int phase);

// Controls (toolbars, text inputs, the launch images) are kit views (UIKitViews.h); these
// place them in a view or in the main view, which the engine's view stands for (it is no
// kit view).
void UIKitViewAddSubview(UIKitView* parent, UIKitView* child);
void UIKitViewRemoveFromSuperview(UIKitView* view);

// The views added to the main view, front last (the keyboard's input views).
std::vector<UIKitView*> UIMainViewSubviews();
void UIMainViewAddSubview(UIKitView* view);
// The frontmost visible control over the point (window points), else null.
UIKitView* UIMainViewHitTest(CGPoint point);
