// The engine's built-in resources: objects of the "vorla default resources" file found by
// class id and resource name. The fixed table gives each name its local id in that file (the
// data builder writes the file from the same table); resources registered at run time are
// looked up first.
#pragma once

#include <cstdint>

class Object;

// The path alias of the built-in resources file.
extern const char kBuiltinResourcesPath[];

struct BuiltinResourceEntry
{
    int32_t classID;
    const char* name;
    int64_t localID;
};

class BuiltinResourceTable
{
public:
    // The fixed entry of (class id, name), or null.
    const BuiltinResourceEntry* Find(int32_t classID, const char* name) const;
    // An object of the running engine served under (class id, name) before the file's.
    void RegisterResource(int32_t classID, const char* name, int32_t instanceID);
    void UnregisterAll();
    // The resource, or null with the error "The resource <name> could not be loaded from the
    // resource file!" when neither the registered ones nor the file have it, or the file
    // holds another class under it.
    Object* GetResource(int32_t classID, const char* name) const;
    // As GetResource, null silently.
    Object* FindResource(int32_t classID, const char* name) const;
};

BuiltinResourceTable& GetBuiltinResourceTable();
