// The launch splash: while the engine starts, a copy of the application's launch image
// covers the window (from the bundle's asset catalogue, else a launch image file chosen by
// device, size, scale and orientation), with an optional activity indicator spinning over
// it. Its controller is the window's root view controller until the game UI shows.
// Main thread only.
#pragma once

#include "Classes/UI/OrientationSupport.h"
#include "Platform/uikit/UIImage.h"
#include "Platform/uikit/UIViewController.h"

struct SplashScreen : UIKitView
{
    ~SplashScreen() override;
    UIImageView* m_ImageView = nullptr;
    // No launch nibs on this platform: stays null.
    UIKitView* m_XibView = nullptr;
    CGAffineTransform transform;
    bool autoresizesSubviews = false;
    int autoresizingMask = 0;
};

struct ActivityIndicator : UIActivityIndicatorView
{
    NSObject* _parent = nullptr;
};

// Registers "SplashScreen", "SplashScreenController" and "ActivityIndicator", and installs
// the PNG decoder of UIImage; once.
void RegisterSplashScreenClasses();
void ShowSplashScreen(UIWindow* window);
void HideSplashScreen();
// The shared splash and its controller (null when not shown).
SplashScreen* GetSplashScreen();
UIViewController* GetSplashScreenController();
// Shows the splash's image for the orientation (updateOrientation:), and reports the
// splash's size to the shell.
void SplashUpdateOrientation(int orientation);
// Applies the transform that shows the view in orientation o, with bounds to match.
void OrientView(UIViewController* controller, SplashScreen* view, int orientation);

void ShowActivityIndicator(NSObject* parent, int style);
void HideActivityIndicator();
ActivityIndicator* GetActivityIndicator();
