// The AVKit player view controller, a stand-in found at run time: the class
// "AVPlayerViewController" (base "UIViewController") exists only while the framework is
// present, which tests may switch off. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Platform/avfoundation/AVFoundation.h"
#include "Platform/uikit/UIKitViews.h"
#include "Platform/uikit/UIViewController.h"

extern const char* const AVLayerVideoGravityResizeAspect;
extern const char* const AVLayerVideoGravityResizeAspectFill;

struct AVPlayerViewController : UIViewController
{
    AVPlayerViewController();
    std::shared_ptr<AVPlayer> player;
    bool showsPlaybackControls = true;
    std::string videoGravity = AVLayerVideoGravityResizeAspect;
    UIKitView controllerView;
    NSObject* transitioningDelegate = nullptr;
    // The controller that presented it (null while not shown).
    UIViewController* presentingViewController = nullptr;
    bool isBeingPresented = false;
    bool isBeingDismissed = false;
};

// "/System/Library/Frameworks/AVKit.framework" as a bundle: the player view controller
// class, or null when the framework is absent.
ObjCClass* AVKitPlayerViewControllerClass();
void AVKitSetFrameworkPresent(bool present);

// presentViewController:animated:completion: and dismissViewControllerAnimated:.
void UIViewControllerPresent(UIViewController* presenter, AVPlayerViewController* controller);
void UIViewControllerDismiss(AVPlayerViewController* controller);
