// The orientation arithmetic of the shell: the rotation that shows content in each
// interface orientation (1 portrait, 2 upside down, 3 landscape right, 4 landscape left)
// and the orientation a rotation leads to.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/uikit/ObjCRuntime.h"

struct CGAffineTransform
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;
};

// t1 followed by t2.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2);
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t);
CGAffineTransform CGAffineTransformMakeRotation(double radians);

// Rotation by pi for 2, pi/2 for 3, -pi/2 for 4; identity otherwise.
CGAffineTransform TransformForOrientation(int orientation);
// The inverse of from's rotation followed by to's.
CGAffineTransform TransformBetweenOrientations(int fromOrientation, int toOrientation);
// The orientation reached from `orientation` by the transform's rotation (0, +-90 or
// +-180 degrees). Outside 1-4 it prints "rotation unhandled: <degrees>" and returns the
// orientation; another angle is an assertion failure.
int OrientationAfterTransform(int orientation, const CGAffineTransform& transform);
// Installs a controller class's rotation handlers by replacing its methods at run time: on
// iOS 8.0 and later with a will-transition handler, that one as
// viewWillTransitionToSize:withTransitionCoordinator:; otherwise the other two as
// willRotateToInterfaceOrientation:duration: and didRotateFromInterfaceOrientation:.
void InstallRotationHandlers(ObjCClass* cls, IMP willRotate, IMP didRotate, IMP willTransition);
// attemptRotationToDeviceOrientation of UIViewController.
void AttemptRotationToDeviceOrientation();

// The orientation when 0-4, else 1.
int ClampOrientation(int orientation);
// An interface orientation 1-4 (anything else counts as 1).
int ConvertToInterfaceOrientation(int orientation);

// The launch image file the splash loads from the bundle (without ".png") when the asset
// catalogue has none: idiom 0 phone, 1 pad, else another device.
struct LaunchImageQuery
{
    int idiom = 0;
    // The main screen's bounds in points and scale.
    double width = 0.0;
    double height = 0.0;
    double scale = 1.0;
    bool ios7OrNewer = true;
    // The orientation the splash shows and the flags of UISupportedInterfaceOrientations.
    int orientation = 1;
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
};
// Large screens: a pad, or a phone whose bounds are 736 points high or wide.
bool IsLargeScreen(const LaunchImageQuery& query);
const char* LaunchImageCatalogueName(const LaunchImageQuery& query);
std::string LaunchImageFileName(const LaunchImageQuery& query);
