// View controllers of the phone's interface kit, the part the shell's controllers build
// on: the class "UIViewController" with its view, the controller it presents, its interface
// orientation and the base implementations of the appearance, layout and rotation methods
// (each does nothing). Also CATransaction's begin and commit. Main thread only.
#pragma once

#include "Platform/uikit/ObjCRuntime.h"

struct UIViewController : NSObject
{
    NSObject* view = nullptr;
    NSObject* presentedViewController = nullptr;
    // 1-4; the orientation the controller shows.
    int interfaceOrientation = 1;
    bool wantsFullScreenLayout = false;
};

// Registers "UIViewController" (base "NSObject"); once. Its allocator makes a
// UIViewController, which subclasses inherit.
void RegisterUIViewController();
// How often the class method attemptRotationToDeviceOrientation was sent (tests).
int UIViewControllerRotationAttempts();

class CATransaction
{
public:
    static void Begin();
    static void Commit();
    // Begun and not yet committed.
    static int Depth();
    static int Commits();
};

// setAnimationsEnabled: of UIView.
void UIViewSetAnimationsEnabled(bool enabled);
bool UIViewAreAnimationsEnabled();
