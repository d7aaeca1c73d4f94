// The main view: the one full-screen view the engine draws into. It follows its size,
// scale and content orientation, reports its pixel size to the screen manager and rebuilds
// the main display's drawing surface when its size, a rotation or the settings that shape
// the surface (requested resolution, anti-aliasing, colour space, depth buffer) changed.
// Classes "UIView", "VorlaRenderingView" (its class method layerClass is chosen by
// InitializeForAPI:) and "VorlaView". Main thread only.
#pragma once

#include <memory>

#include "Platform/uikit/ObjCRuntime.h"
#include "Platform/uikit/UIView.h"

struct VorlaView : NSObject
{
    // The kit's view whose layer is the main display's drawable.
    std::unique_ptr<UIView> view;
    // The size in points last reported.
    CGSize _surfaceSize;
    // The content orientation 1-4 (0 not yet known).
    int _curOrientation = 0;
    // The size changed: the drawing surface must be rebuilt.
    bool _recreateView = false;
    // setMultipleTouchEnabled: (off: only the first finger down is delivered). The shell
    // turns it on for its main view.
    bool multipleTouchEnabled = true;
};

// The arguments of initWithFrame:scaleFactor: and willRotateToOrientation:fromOrientation:.
struct VorlaViewFrame
{
    CGSize size;
    double scale = 1.0;
};
struct VorlaViewRotation
{
    int to = 0;
    int from = 0;
};

// Registers the view classes and their methods; once.
void RegisterVorlaViewClasses();
// A new VorlaView made with initFromMainScreen.
VorlaView* CreateVorlaViewFromMainScreen();

// The delegate's main view (null before it exists) and its content orientation.
VorlaView* ShellGetVorlaView();
NSObject* ShellGetRootViewController();
int GetContentOrientation();
// Posts the named notification with the root view controller as object.
void ShellPostViewControllerNotification(const char* name);
