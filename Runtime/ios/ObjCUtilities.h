// Small helpers over the platform's object runtime.
#pragma once

#include "Platform/uikit/ObjCRuntime.h"

// The class or a base must have an instance method for the selector, else the assertion
// failure "m". The implementation goes to the class itself with the existing method's
// type encoding, replacing the class's own one when it has one.
void ObjCSetKnownInstanceMethod(ObjCClass* cls, const char* selector, IMP implementation);
