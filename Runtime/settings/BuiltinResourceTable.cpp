#include "Runtime/settings/BuiltinResourceTable.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/PersistentManager.h"

const char kBuiltinResourcesPath[] = "library/vorla default resources";

namespace {

const BuiltinResourceEntry kBuiltinResources[] = {
    {48, "Internal-ErrorShader.shader", 1},
    {48, "Internal-Clear.shader", 2},
    {43, "Cube.fbx", 10},
    {43, "icosahedron.fbx", 11},
    {43, "icosphere.fbx", 12},
    {43, "pyramid.fbx", 13},
    {28, "VorlaSplash-cube.png", 20},
    {28, "VorlaWaterMark-dev.png", 21},
    {28, "Soft.psd", 22},
    {128, "Arial.ttf", 30},
    {114, "DefaultSkin/DefaultSkin.guiskin", 70},
    {28, "DefaultSkin/button.png", 71},
    // The script the skin names; loaded before the skin, whose fields are read by its class.
    {115, "DefaultSkin/GUISkin.script", 72},
};

struct RegisteredEntry
{
    int32_t classID;
    std::string name;
    int32_t instanceID;
};

// Registered at start-up, read by scripts: one lock.
struct RegisteredEntries
{
    std::mutex mutex;
    std::vector<RegisteredEntry> entries;
};

RegisteredEntries& Registered()
{
    static RegisteredEntries* entries = new RegisteredEntries();
    return *entries;
}

int32_t FindRegisteredID(int32_t classID, const char* name)
{
    RegisteredEntries& table = Registered();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const RegisteredEntry& entry : table.entries)
        if (entry.classID == classID && entry.name == name)
            return entry.instanceID;
    return 0;
}

} // namespace

const BuiltinResourceEntry* BuiltinResourceTable::Find(int32_t classID, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const BuiltinResourceEntry& entry : kBuiltinResources) {
        if (entry.classID == classID && std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

void BuiltinResourceTable::RegisterResource(int32_t classID, const char* name, int32_t instanceID)
{
    RegisteredEntries& table = Registered();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.entries.push_back(RegisteredEntry{classID, name != nullptr ? name : "", instanceID});
}

void BuiltinResourceTable::UnregisterAll()
{
    RegisteredEntries& table = Registered();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.entries.clear();
}

Object* BuiltinResourceTable::FindResource(int32_t classID, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (const int32_t registered = FindRegisteredID(classID, name); registered != 0)
        return PPtrToObject(registered);
    Object* object = nullptr;
    const BuiltinResourceEntry* entry = Find(classID, name);
    if (PersistentManager* persistent = GetPersistentManagerPtr(); entry != nullptr && persistent != nullptr) {
        const int32_t instanceID = persistent->PathAndLocalIDToInstanceID(kBuiltinResourcesPath, entry->localID);
        object = PPtrToObject(instanceID);
        if (object != nullptr && !IsDerivedFrom(object, classID))
            object = nullptr;
    }
    return object;
}

Object* BuiltinResourceTable::GetResource(int32_t classID, const char* name) const
{
    Object* object = FindResource(classID, name);
    if (object == nullptr)
        ErrorFormat("The resource %s could not be loaded from the resource file!", name != nullptr ? name : "");
    return object;
}

BuiltinResourceTable& GetBuiltinResourceTable()
{
    static BuiltinResourceTable table;
    return table;
}
