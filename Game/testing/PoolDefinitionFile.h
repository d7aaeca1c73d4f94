// Writes a pool definition the way the game's data stores one: the definition (a script
// object of Game.DataAsset) beside a "Probe" prefab (a GameObject with one actor script),
// written by the engine's writer in the order a preload reads them (the two scripts, the
// prefab's objects, then the definition that refers to them), and reads it back the same
// way. Header-only, for the game tests that build pools from a stored definition and the
// pool definition fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Game/framework/data/DataAsset.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

namespace GameTests {

// What a definition row names: the prefab, nothing, or the prefab's transform (an engine
// object that is no GameObject).
enum class RowObject
{
    kPrefab,
    kNone,
    kTransform,
};

struct RowSpec
{
    int32_t count;
    RowObject object = RowObject::kPrefab;
};

constexpr int64_t kPoolDefinitionObjects = 6;

// False when an object or the file could not be written; the written objects are destroyed.
inline bool WritePoolDefinitionFile(const std::string& path, const std::vector<RowSpec>& rows,
                                    ScriptingClassPtr actorClass)
{
    ::Object* assetScript = CreateScriptAssetForClass(Game::DataAsset::StaticClass());
    ::Object* actorScript = CreateScriptAssetForClass(actorClass);
    ::ScriptBehaviour* asset = static_cast<::ScriptBehaviour*>(
        CreateObjectByClassID(::ScriptBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    asset->Reset();
    asset->SetScript(assetScript->GetInstanceID());
    ::GameObject* prefab = CreateGameObjectWithTransform("Probe");
    EngineString error;
    ::Object* behaviour = AddComponentUnchecked(*prefab, ::ScriptBehaviour::kClassID, nullptr, &error);
    static_cast<::ScriptBehaviour*>(behaviour)->SetScript(actorScript->GetInstanceID());

    bool written = false;
    Game::DataAsset* data = dynamic_cast<Game::DataAsset*>(static_cast<TarnicObject*>(asset->GetInstance()));
    if (data != nullptr) {
        data->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(static_cast<int32_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            ::Object* object = rows[i].object == RowObject::kPrefab      ? static_cast<::Object*>(prefab)
                               : rows[i].object == RowObject::kTransform ? prefab->GetTransform()
                                                                         : nullptr;
            Ref<VorlaEngine::Object> wrapper =
                object != nullptr ? static_cast<VorlaEngine::Object*>(GetManagedWrapper(object)) : nullptr;
            data->m_Entries[static_cast<int32_t>(i)] = TarnicNew<Game::DataAsset::Entry>(
                tarnic_string_new(("row" + std::to_string(i)).c_str()), wrapper, rows[i].count);
        }
        const ::Object* objects[kPoolDefinitionObjects] = {assetScript, actorScript, prefab, prefab->GetTransform(),
                                                           behaviour,   asset};
        const int64_t scriptOf[kPoolDefinitionObjects] = {0, 0, 0, 0, 2, 1};
        SerializedFileWriter writer(false, false);
        for (int64_t i = 0; i < kPoolDefinitionObjects; ++i)
            writer.MapInstanceID(objects[i]->GetInstanceID(), 0, i + 1);
        written = true;
        for (int64_t i = 0; i < kPoolDefinitionObjects; ++i) {
            const LocalSerializedObjectIdentifier script{scriptOf[i] != 0 ? 0 : -1, scriptOf[i]};
            written = writer.AddObject(i + 1, *const_cast<::Object*>(objects[i]), script) && written;
        }
        written = writer.WriteToFile(path.c_str()) && written;
    }
    DestroyObjectImmediate(prefab);
    DestroyObjectImmediate(asset);
    DestroyObjectImmediate(assetScript);
    DestroyObjectImmediate(actorScript);
    return written;
}

// Reads the file's objects in file order, as a preload reads a file (a script object read
// before its script, or a reference to an object of its file not read yet, would not
// resolve while loading); the definition, or null when the file holds none.
inline Ref<Game::DataAsset> ReadPoolDefinitionFile(const std::string& path)
{
    Ref<Game::DataAsset> definition;
    for (int64_t local = 1; local <= kPoolDefinitionObjects; ++local) {
        ::ScriptBehaviour* read = dynamic_cast<::ScriptBehaviour*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), local)));
        if (Game::DataAsset* data =
                read != nullptr ? dynamic_cast<Game::DataAsset*>(static_cast<TarnicObject*>(read->GetInstance()))
                                : nullptr)
            definition = data;
    }
    return definition;
}

} // namespace GameTests
