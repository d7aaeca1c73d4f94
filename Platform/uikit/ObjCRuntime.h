// A small object runtime in the shape of the phone's: named classes with a base, instance
// methods found by selector through the class chain, objects that know their class, and
// messages sent by selector. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct ObjCClass;

// The root of every object of this runtime.
struct NSObject
{
    virtual ~NSObject() = default;
    ObjCClass* isa = nullptr;
};

// Every method takes the receiver and one argument (null when it takes none) and returns
// a word (0 for methods without a result).
typedef intptr_t (*IMP)(NSObject* self, void* argument);
// Makes a zero-initialised instance of the class (the class's own C++ type).
typedef NSObject* (*ObjCAllocator)(ObjCClass* cls);

// Registers a class under its name; a null base name makes a root class. The allocator
// of a class without one is its base's. Registering a name again returns the class it has.
ObjCClass* ObjCRegisterClass(const char* name, const char* baseName, ObjCAllocator allocator = nullptr);
// Null when no class has the name.
ObjCClass* ObjCGetClass(const char* name);
const char* ObjCClassGetName(const ObjCClass* cls);
ObjCClass* ObjCClassGetSuperclass(const ObjCClass* cls);

// The implementation for the selector on the class or its nearest base (null when none).
IMP ObjCClassGetMethodImplementation(const ObjCClass* cls, const char* selector);
// The type encoding of that method (empty when none).
std::string ObjCClassGetMethodTypes(const ObjCClass* cls, const char* selector);
// True when the class itself (not a base) has the selector.
bool ObjCClassHasOwnMethod(const ObjCClass* cls, const char* selector);
// Adds the method to the class itself; false (nothing changed) when it already has one.
bool ObjCClassAddMethod(ObjCClass* cls, const char* selector, IMP implementation, const char* types);
// Replaces the class's own method (adds it when it has none); returns the previous own
// implementation or null.
IMP ObjCClassReplaceMethod(ObjCClass* cls, const char* selector, IMP implementation, const char* types);
// Whether instances of the class answer the selector.
bool ObjCClassRespondsToSelector(const ObjCClass* cls, const char* selector);

// A new instance through the class's allocator (null for a null class).
NSObject* ObjCCreateInstance(ObjCClass* cls);
bool ObjCRespondsToSelector(const NSObject* object, const char* selector);
// Sends the message; a receiver that does not answer raises the assertion failure
// "unrecognized selector <selector>". A null receiver answers 0.
intptr_t ObjCSend(NSObject* object, const char* selector, void* argument = nullptr);
// Sends the message to the implementation of the receiver's base class of `cls` (a
// method's call of its base's method).
intptr_t ObjCSendSuper(NSObject* object, const ObjCClass* cls, const char* selector, void* argument = nullptr);

// Class methods: found through the class chain as instance methods are, and called with
// the class that received the message.
typedef intptr_t (*ClassIMP)(ObjCClass* cls, void* argument);
bool ObjCClassRespondsToClassSelector(const ObjCClass* cls, const char* selector);
// The type encoding of the class method (empty when none).
std::string ObjCClassGetClassMethodTypes(const ObjCClass* cls, const char* selector);
// Replaces the class's own class method, keeping its type encoding; a class without one
// gets it added with `types`. Returns the previous own implementation or null.
ClassIMP ObjCClassReplaceClassMethod(ObjCClass* cls, const char* selector, ClassIMP implementation, const char* types);
// A class that does not answer raises "unrecognized selector <selector> sent to class <name>";
// a null class answers 0.
intptr_t ObjCSendClass(ObjCClass* cls, const char* selector, void* argument = nullptr);
