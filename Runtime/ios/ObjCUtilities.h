// Small helpers over the platform's object runtime.
#pragma once

#include <string>

#include "Platform/uikit/ObjCRuntime.h"
#include "Platform/uikit/PropertyList.h"

// The class or a base must have an instance method for the selector, else the assertion
// failure "m". The implementation goes to the class itself with the existing method's
// type encoding, replacing the class's own one when it has one.
void ObjCSetKnownInstanceMethod(ObjCClass* cls, const char* selector, IMP implementation);

// String conversions between the kit's string objects and the engine's byte strings.
// A null object gives the empty byte string.
std::string NSStringToStdString(const NSString* string);
// A null pointer or bytes that are not valid UTF-8 give the empty string object.
NSString CStringToNSString(const char* text);
NSString StdStringToNSString(const std::string& text);
