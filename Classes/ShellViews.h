// Where the shell's overlays go: the delegate's root view and the size of a parent view
// (a kit view, or the shell's main view). Main thread only.
#pragma once

#include "Platform/uikit/UIKit.h"

struct NSObject;

// Zero for anything but a kit view or the main view.
CGSize ShellViewBoundsSize(const NSObject* view);
// The delegate's root view (null without a delegate or before the view exists).
NSObject* ShellRootView();
// Its bounds; the main screen's bounds without a root view.
CGSize ShellRootViewBoundsSize();
// The delegate's topmost presented controller (null without a delegate).
NSObject* ShellTopMostController();
