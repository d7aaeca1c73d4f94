#include "Platform/uikit/UIViewController.h"

namespace {
int s_RotationAttempts = 0;
int s_TransactionDepth = 0;
int s_TransactionCommits = 0;
bool s_AnimationsEnabled = true;

NSObject* AllocateViewController(ObjCClass*)
{
    return new UIViewController();
}

intptr_t Nothing(NSObject*, void*)
{
    return 0;
}

intptr_t Self(NSObject* self, void*)
{
    return reinterpret_cast<intptr_t>(self);
}

intptr_t Yes(NSObject*, void*)
{
    return 1;
}

intptr_t AllButUpsideDown(NSObject*, void*)
{
    // Portrait and both landscapes (bits 1, 3 and 4).
    return 26;
}

intptr_t InterfaceOrientation(NSObject* self, void*)
{
    return static_cast<UIViewController*>(self)->interfaceOrientation;
}

intptr_t AttemptRotation(ObjCClass*, void*)
{
    ++s_RotationAttempts;
    return 0;
}
} // namespace

void RegisterUIViewController()
{
    if (ObjCGetClass("UIViewController") != nullptr)
        return;
    ObjCRegisterClass("NSObject", nullptr);
    ObjCClass* cls = ObjCRegisterClass("UIViewController", "NSObject", &AllocateViewController);
    const struct
    {
        const char* selector;
        IMP implementation;
        const char* types;
    } methods[] = {
        {"init", &Self, "@16@0:8"},
        {"viewDidLayoutSubviews", &Nothing, "v16@0:8"},
        {"viewWillAppear:", &Nothing, "v20@0:8B16"},
        {"viewDidAppear:", &Nothing, "v20@0:8B16"},
        {"viewWillDisappear:", &Nothing, "v20@0:8B16"},
        {"viewDidDisappear:", &Nothing, "v20@0:8B16"},
        {"willRotateToInterfaceOrientation:duration:", &Nothing, "v32@0:8q16d24"},
        {"didRotateFromInterfaceOrientation:", &Nothing, "v24@0:8q16"},
        {"viewWillTransitionToSize:withTransitionCoordinator:", &Nothing, "v40@0:8{CGSize=dd}16@32"},
        {"shouldAutorotate", &Yes, "B16@0:8"},
        {"supportedInterfaceOrientations", &AllButUpsideDown, "Q16@0:8"},
        {"prefersStatusBarHidden", &Nothing, "B16@0:8"},
        {"preferredStatusBarStyle", &Nothing, "q16@0:8"},
        {"interfaceOrientation", &InterfaceOrientation, "q16@0:8"},
    };
    for (const auto& method : methods)
        ObjCClassAddMethod(cls, method.selector, method.implementation, method.types);
    ObjCClassReplaceClassMethod(cls, "attemptRotationToDeviceOrientation", &AttemptRotation, "v16@0:8");
}

int UIViewControllerRotationAttempts()
{
    return s_RotationAttempts;
}

void CATransaction::Begin()
{
    ++s_TransactionDepth;
}

void CATransaction::Commit()
{
    if (s_TransactionDepth > 0)
        --s_TransactionDepth;
    ++s_TransactionCommits;
}

int CATransaction::Depth()
{
    return s_TransactionDepth;
}

int CATransaction::Commits()
{
    return s_TransactionCommits;
}

void UIViewSetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool UIViewAreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}
