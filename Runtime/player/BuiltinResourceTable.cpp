#include "Runtime/player/BuiltinResourceTable.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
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
    {128, "Arial.ttf", 30},
};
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

Object* BuiltinResourceTable::GetResource(int32_t classID, const char* name) const
{
    Object* object = nullptr;
    const BuiltinResourceEntry* entry = Find(classID, name);
    if (PersistentManager* persistent = GetPersistentManagerPtr(); entry != nullptr && persistent != nullptr) {
        const int32_t instanceID = persistent->PathAndLocalIDToInstanceID(kBuiltinResourcesPath, entry->localID);
        object = PPtrToObject(instanceID);
        if (object != nullptr && !IsDerivedFrom(object, classID))
            object = nullptr;
    }
    if (object == nullptr)
        ErrorString((EngineString("The resource ") + (name != nullptr ? name : "") +
                     " could not be loaded from the resource file!")
                        .c_str());
    return object;
}

BuiltinResourceTable& GetBuiltinResourceTable()
{
    static BuiltinResourceTable table;
    return table;
}
