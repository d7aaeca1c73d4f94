// The clip class this program's tests produce: its name is defined with the clip tests.
#pragma once

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/objects/testing/StandInClass.h"

typedef StandIn<74, 130, AnimationClip> TestAnimationClip;
template <> const char* TestAnimationClip::s_Name;
