#include "Runtime/player/resources/BuiltinResourceTable.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/ManagedWrappers.h"

namespace {

struct BuiltinEntry
{
    int32_t classID;
    std::string name;
    int32_t instanceID;
};

// Registered at start-up, read by scripts: one lock.
struct BuiltinEntries
{
    std::mutex mutex;
    std::vector<BuiltinEntry> entries;
};

BuiltinEntries& Entries()
{
    static BuiltinEntries* entries = new BuiltinEntries();
    return *entries;
}

int32_t FindID(int32_t classID, const char* name, bool& nameKnown)
{
    BuiltinEntries& table = Entries();
    std::lock_guard<std::mutex> lock(table.mutex);
    nameKnown = false;
    for (const BuiltinEntry& entry : table.entries) {
        if (entry.name != name)
            continue;
        nameKnown = true;
        if (entry.classID == classID)
            return entry.instanceID;
    }
    return 0;
}

} // namespace

void BuiltinResourceTable::RegisterResource(int32_t classID, const char* name, int32_t instanceID)
{
    BuiltinEntries& table = Entries();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.entries.push_back(BuiltinEntry{classID, name != nullptr ? name : "", instanceID});
}

void BuiltinResourceTable::UnregisterAll()
{
    BuiltinEntries& table = Entries();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.entries.clear();
}

Object* BuiltinResourceTable::FindResource(int32_t classID, const char* name) const
{
    bool known = false;
    const int32_t id = FindID(classID, name != nullptr ? name : "", known);
    return id != 0 ? PPtrToObject(id) : nullptr;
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

ScriptingObjectPtr GetResourceForScript(BuiltinResourceTable& table, ScriptingObjectPtr systemType, const char* name)
{
    if (name == nullptr || name[0] == '\0')
        ThrowManagedArgumentException("Invalid path");
    ScriptingClassPtr klass = ManagedClassFromSystemType(systemType);
    Object* object = table.GetResource(ManagedClassBuiltinBaseName(klass), name);
    ScriptingObjectPtr wrapper = GetManagedWrapper(object);
    if (wrapper == nullptr || klass == nullptr || !ManagedClassIsSubclassOf(ManagedObjectGetClass(wrapper), klass))
        return nullptr;
    return wrapper;
}
