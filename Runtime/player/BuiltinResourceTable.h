// The engine's built-in resources: objects of the "vorla default resources" file found by
// class id and resource name. The table gives each name its local id in that file; the data
// builder writes the file from the same table.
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
    // The entry of (class id, name), or null.
    const BuiltinResourceEntry* Find(int32_t classID, const char* name) const;
    // The resource loaded from the file, or null with the error "The resource <name> could
    // not be loaded from the resource file!" when the table or the file lacks it or holds
    // another class under it.
    Object* GetResource(int32_t classID, const char* name) const;
};

BuiltinResourceTable& GetBuiltinResourceTable();
