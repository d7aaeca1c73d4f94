// Writes an item pool's definition the way the game's data stores one: the definition (a
// Game.DataAsset script object) beside one prefab per row, each a GameObject with one actor
// script of that row's class (a row of count 0 names no prefab), written by the engine's
// writer in the order a preload reads them, and reads it back the same way.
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

namespace ItemTests {

struct PoolRow
{
    ScriptingClassPtr actorClass; // null: a row of count 0
    int32_t count;
};

inline bool WriteItemPoolFile(const std::string& path, const std::vector<PoolRow>& rows)
{
    std::vector<::Object*> objects;
    std::vector<int64_t> scriptOf;
    std::vector<::Object*> owned;
    auto add = [&](::Object* object, int64_t script) {
        objects.push_back(object);
        scriptOf.push_back(script);
    };
    ::Object* assetScript = CreateScriptAssetForClass(Game::DataAsset::StaticClass());
    add(assetScript, 0);
    owned.push_back(assetScript);
    std::vector<::Object*> prefabs(rows.size(), nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].actorClass == nullptr)
            continue;
        ::Object* script = CreateScriptAssetForClass(rows[i].actorClass);
        add(script, 0);
        owned.push_back(script);
        const int64_t scriptId = static_cast<int64_t>(objects.size());
        ::GameObject* prefab = CreateGameObjectWithTransform(("Item" + std::to_string(i)).c_str());
        EngineString error;
        ::Object* behaviour = AddComponentUnchecked(*prefab, ::ScriptBehaviour::kClassID, nullptr, &error);
        static_cast<::ScriptBehaviour*>(behaviour)->SetScript(script->GetInstanceID());
        add(prefab, 0);
        add(prefab->GetTransform(), 0);
        add(behaviour, scriptId);
        owned.push_back(prefab);
        prefabs[i] = prefab;
    }
    ::ScriptBehaviour* asset = static_cast<::ScriptBehaviour*>(
        CreateObjectByClassID(::ScriptBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    asset->Reset();
    asset->SetScript(assetScript->GetInstanceID());
    add(asset, 1);
    owned.push_back(asset);

    bool written = false;
    if (Game::DataAsset* data = dynamic_cast<Game::DataAsset*>(static_cast<TarnicObject*>(asset->GetInstance()))) {
        data->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(static_cast<int32_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            Ref<VorlaEngine::Object> wrapper =
                prefabs[i] != nullptr ? static_cast<VorlaEngine::Object*>(GetManagedWrapper(prefabs[i])) : nullptr;
            data->m_Entries[static_cast<int32_t>(i)] = TarnicNew<Game::DataAsset::Entry>(
                tarnic_string_new(("row" + std::to_string(i)).c_str()), wrapper, rows[i].count);
        }
        SerializedFileWriter writer(false, false);
        for (size_t i = 0; i < objects.size(); ++i)
            writer.MapInstanceID(objects[i]->GetInstanceID(), 0, static_cast<int64_t>(i + 1));
        written = true;
        for (size_t i = 0; i < objects.size(); ++i) {
            const LocalSerializedObjectIdentifier script{scriptOf[i] != 0 ? 0 : -1, scriptOf[i]};
            written = writer.AddObject(static_cast<int64_t>(i + 1), *objects[i], script) && written;
        }
        written = writer.WriteToFile(path.c_str()) && written;
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        DestroyObjectImmediate(*it);
    return written;
}

// The definition of the file, reading its objects in file order; null when it holds none.
inline Ref<Game::DataAsset> ReadItemPoolFile(const std::string& path, int64_t objectCount)
{
    Ref<Game::DataAsset> definition;
    for (int64_t local = 1; local <= objectCount; ++local) {
        ::ScriptBehaviour* read = dynamic_cast<::ScriptBehaviour*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), local)));
        if (Game::DataAsset* data =
                read != nullptr ? dynamic_cast<Game::DataAsset*>(static_cast<TarnicObject*>(read->GetInstance()))
                                : nullptr)
            definition = data;
    }
    return definition;
}

} // namespace ItemTests
