// The view controllers that host the main view: "VorlaViewControllerBase", the
// auto-rotating "VorlaDefaultViewController" and one controller per fixed orientation.
// They report rotations to the application delegate and post the shell's view-controller
// notifications with the root view controller as object. Main thread only.
#pragma once

#include "Classes/UI/OrientationSupport.h"

#include "Platform/uikit/UIViewController.h"

extern const char* const kVorlaViewDidLayoutSubviews;
extern const char* const kVorlaViewDidDisappear;
extern const char* const kVorlaViewWillDisappear;
extern const char* const kVorlaViewDidAppear;
extern const char* const kVorlaViewWillAppear;
extern const char* const kVorlaInterfaceWillChangeOrientation;
extern const char* const kVorlaInterfaceDidChangeOrientation;

// The argument of viewWillTransitionToSize:withTransitionCoordinator: here: the size and
// the coordinator's target transform (rotation part a, b, c, d).
struct VorlaTransitionCall
{
    double width = 0.0;
    double height = 0.0;
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0;

    // The coordinator's target transform.
    CGAffineTransform TargetTransform() const
    {
        CGAffineTransform target;
        target.a = a;
        target.b = b;
        target.c = c;
        target.d = d;
        return target;
    }
};

// Registers the controller classes; once.
void RegisterVorlaViewControllers();
// The class name of the controller for a fixed orientation 1-4 (null otherwise).
const char* VorlaViewControllerClassForOrientation(int orientation);
// Forgets the cached Info.plist answers (tests, another bundle).
void ResetViewControllerInfoCache();
