// Sprite art as the data builder draws it (texture, sprite, material and shader), written to
// a file of a test's folder and read back through the persistent manager; and the release of
// everything read from such a file (its shader holds programs of the test's device).
// Header-only, for the game tests that draw on Mesa; their programs link the data builder.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Tools/data-builder/SampleLevel.h"

namespace GameTests {

inline bool WriteSpriteArtFile(const std::string& path, const SpriteArt& art, std::string* error)
{
    SampleSharedAssets assets;
    if (!MakeSpriteArtAssets(assets, art, error))
        return false;
    SerializedFileWriter writer(false, false);
    for (const auto& entry : assets.objects)
        writer.MapInstanceID(entry.second->GetInstanceID(), 0, entry.first);
    for (const auto& entry : assets.objects) {
        if (!AddSampleSharedAsset(writer, entry.first, *entry.second, assets)) {
            *error = "the art's object " + std::to_string(entry.first) + " was not written";
            return false;
        }
    }
    if (!writer.WriteToFile(path.c_str())) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// An object of the file by its local id (kSampleSpriteLocalID, kSampleMaterialLocalID ...),
// loaded on first use.
template <class T> Ref<T> LoadedFromFile(const std::string& path, int64_t localID)
{
    const int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), localID);
    return TarnicCast<T>(static_cast<TarnicObject*>(GetManagedWrapperForInstanceID(id)));
}

inline void DestroyLoadedFrom(const std::string& path)
{
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    GetPersistentManager().GetInstanceIDsLoadedFromPath(path.c_str(), ids);
    for (int32_t id : ids)
        if (::Object* object = ::Object::IDToPointer(id))
            DestroySingleObject(object);
}

} // namespace GameTests
