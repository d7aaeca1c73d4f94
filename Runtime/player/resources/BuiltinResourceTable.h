// The engine's built-in resources by (class id, name), and the lookup scripts make through
// Resources.GetBuiltinResource.
#pragma once

#include <cstdint>

#include "Runtime/scripting/managed/ManagedRuntime.h"

class Object;

class BuiltinResourceTable
{
public:
    void RegisterResource(int32_t classID, const char* name, int32_t instanceID);
    void UnregisterAll();
    // The object, or null (with "The resource <name> could not be loaded from the resource
    // file!" when the name is unknown or names an object of another class).
    Object* GetResource(int32_t classID, const char* name) const;
    // Null silently.
    Object* FindResource(int32_t classID, const char* name) const;
};

BuiltinResourceTable& GetBuiltinResourceTable();

// The wrapper of the built-in resource of the type's class and name, when its class
// derives from the type's; else null. An empty name throws System.ArgumentException
// "Invalid path".
ScriptingObjectPtr GetResourceForScript(BuiltinResourceTable& table, ScriptingObjectPtr systemType, const char* name);
