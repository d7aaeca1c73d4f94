#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>

#include "Classes/ShellFlags.h"
#include "Platform/uikit/ObjCRuntime.h"

#include "Platform/uikit/Foundation.h"
#include "Runtime/foundation/log/ConsoleOutput.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    CGAffineTransform r;
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    const double det = t.a * t.d - t.b * t.c;
    if (det == 0.0)
        return t;
    CGAffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    r.tx = -(t.tx * r.a + t.ty * r.c);
    r.ty = -(t.tx * r.b + t.ty * r.d);
    return r;
}

CGAffineTransform CGAffineTransformMakeRotation(double radians)
{
    CGAffineTransform r;
    r.a = std::cos(radians);
    r.b = std::sin(radians);
    r.c = -r.b;
    r.d = r.a;
    return r;
}

CGAffineTransform TransformForOrientation(int orientation)
{
    switch (orientation) {
    case 2:
        return CGAffineTransformMakeRotation(kPi);
    case 3:
        return CGAffineTransformMakeRotation(kPi / 2.0);
    case 4:
        return CGAffineTransformMakeRotation(-kPi / 2.0);
    default:
        return CGAffineTransform();
    }
}

CGAffineTransform TransformBetweenOrientations(int fromOrientation, int toOrientation)
{
    return CGAffineTransformConcat(CGAffineTransformInvert(TransformForOrientation(fromOrientation)),
                                   TransformForOrientation(toOrientation));
}

int OrientationAfterTransform(int orientation, const CGAffineTransform& transform)
{
    const float degrees = static_cast<float>(std::atan2(transform.b, transform.a) * 180.0 / kPi);
    const int rotDeg = static_cast<int>(std::lround(degrees));
    if (rotDeg != 0 && rotDeg != 90 && rotDeg != -90 && rotDeg != 180 && rotDeg != -180)
        NSAssertionFailure("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    if (rotDeg == 0)
        return orientation;
    if (orientation < 1 || orientation > 4) {
        PrintfConsole("rotation unhandled: %d\n", rotDeg);
        return orientation;
    }
    static const int kPlus90[] = {3, 4, 2, 1};
    static const int kMinus90[] = {4, 3, 1, 2};
    static const int kHalfTurn[] = {2, 1, 4, 3};
    const int* table = rotDeg == 90 ? kPlus90 : rotDeg == -90 ? kMinus90 : kHalfTurn;
    return table[orientation - 1];
}

int ClampOrientation(int orientation)
{
    return orientation >= 0 && orientation <= 4 ? orientation : 1;
}

int ConvertToInterfaceOrientation(int orientation)
{
    return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

bool IsLargeScreen(const LaunchImageQuery& q)
{
    return q.idiom != 0 || q.height == 736.0 || q.width == 736.0;
}

const char* LaunchImageCatalogueName(const LaunchImageQuery& q)
{
    if (q.idiom == 0) {
        for (double size : {568.0, 667.0, 736.0}) {
            if (q.height == size || q.width == size)
                return size == 568.0 ? "LaunchImage~568h" : size == 667.0 ? "LaunchImage~667h" : "LaunchImage~736h";
        }
    }
    return q.idiom == 1 ? "LaunchImage~iPad" : "LaunchImage";
}

std::string LaunchImageFileName(const LaunchImageQuery& q)
{
    const bool anyPortrait = q.portrait || q.portraitUpsideDown;
    const bool anyLandscape = q.landscapeRight || q.landscapeLeft;
    const char* orientationName = "";
    if (IsLargeScreen(q)) {
        if ((q.orientation == 1 || q.orientation == 2) && anyPortrait)
            orientationName = "-Portrait";
        else if ((q.orientation == 3 || q.orientation == 4) && anyLandscape)
            orientationName = "-Landscape";
        else
            orientationName = anyPortrait ? "-Portrait" : "-Landscape";
    }
    const char* osSuffix = q.ios7OrNewer ? "-700" : "";
    char name[128];
    if (q.idiom == 1) {
        const double scale = q.scale > 2.0 ? 2.0 : q.scale;
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad", osSuffix, orientationName,
                      scale > 1.0 ? "@2x" : "");
        return name;
    }
    const double scale = q.scale > 3.0 ? 3.0 : q.scale;
    const char* scaleSuffix = scale <= 1.0 ? "" : scale <= 2.0 ? "@2x" : "@3x";
    const char* sizeSuffix = "";
    if (q.height == 568.0 || q.width == 568.0) {
        sizeSuffix = "-568h";
    } else if (q.height == 667.0 || q.width == 667.0) {
        sizeSuffix = "-667h";
        osSuffix = "-800";
        if (q.scale > 2.0)
            scaleSuffix = "@2x";
    } else if (q.height == 736.0 || q.width == 736.0) {
        sizeSuffix = "-736h";
        osSuffix = "-800";
    }
    std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", osSuffix, orientationName, sizeSuffix, scaleSuffix);
    return name;
}

void InstallRotationHandlers(ObjCClass* cls, IMP willRotate, IMP didRotate, IMP willTransition)
{
    if (gIOS80OrNewer && willTransition != nullptr) {
        ObjCClassReplaceMethod(cls, "viewWillTransitionToSize:withTransitionCoordinator:", willTransition,
                               "v40@0:8{CGSize=dd}16@32");
        return;
    }
    if (willRotate != nullptr)
        ObjCClassReplaceMethod(cls, "willRotateToInterfaceOrientation:duration:", willRotate, "v32@0:8q16d24");
    if (didRotate != nullptr)
        ObjCClassReplaceMethod(cls, "didRotateFromInterfaceOrientation:", didRotate, "v24@0:8q16");
}

void AttemptRotationToDeviceOrientation()
{
    ObjCSendClass(ObjCGetClass("UIViewController"), "attemptRotationToDeviceOrientation");
}
