// Test helper: writes a level file whose script components go through the paths the
// player takes: a GameObject "Ship" with a transform, one script asset and one script
// component per class, written by the serialized-file writer. Header-only, for programs
// that start the managed domain (the loaded-level fixture, the script-field fuzz target).
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

// How a level is written: the instances' field values, the file's form, the classes its
// scripts name (when they differ from the bound ones) and damage done to the file.
struct LoadedLevelOptions
{
    std::function<void(ScriptingObjectPtr, int)> fill;
    bool typeTrees = false;
    bool otherByteOrder = false;
    std::vector<ScriptingClassPtr> readClasses;
    std::function<void(std::vector<uint8_t>&)> damage;
    // Live objects written into the file after the behaviours (the caller keeps them), so
    // that the scripts' references to them are stored.
    std::vector<Object*> stored;
};

// Writes the level to path; the written objects are destroyed again. False when an object
// or the file could not be written.
inline bool WriteScriptLevelFile(const std::string& path, const std::vector<ScriptingClassPtr>& classes, bool enabled,
                                 const LoadedLevelOptions& options = LoadedLevelOptions())
{
    std::vector<Object*> objects;
    GameObject* gameObject = CreateGameObjectWithTransform("Ship");
    objects.push_back(gameObject);
    objects.push_back(gameObject->GetTransform());
    std::vector<Object*> scripts;
    for (size_t i = 0; i < classes.size(); ++i) {
        Object* script = CreateScriptAssetForClass(classes[i]);
        objects.push_back(script);
        scripts.push_back(script);
    }
    for (size_t i = 0; i < classes.size(); ++i) {
        EngineString error;
        ::ScriptBehaviour* behaviour =
            static_cast<::ScriptBehaviour*>(AddComponentUnchecked(*gameObject, 114, nullptr, &error));
        behaviour->SetScript(scripts[i]->GetInstanceID());
        if (options.fill)
            options.fill(behaviour->GetInstance(), static_cast<int>(i));
        behaviour->SetEnabled(enabled);
        objects.push_back(behaviour);
    }
    // The scripts name the classes the reading program has: the behaviours' data stays
    // that of the classes they were bound to.
    for (size_t i = 0; i < options.readClasses.size(); ++i) {
        ScriptingClassPtr klass = options.readClasses[i];
        static_cast<ScriptAsset*>(scripts[i])
            ->Init(EngineString(), ManagedClassGetName(klass), ManagedClassGetNamespace(klass),
                   ManagedClassGetAssemblyName(klass), false);
    }
    const size_t behaviourEnd = objects.size();
    for (Object* object : options.stored)
        objects.push_back(object);
    SerializedFileWriter writer(options.typeTrees, options.otherByteOrder);
    for (size_t i = 0; i < objects.size(); ++i)
        writer.MapInstanceID(objects[i]->GetInstanceID(), 0, static_cast<int64_t>(i + 1));
    bool written = true;
    for (size_t i = 0; i < objects.size(); ++i) {
        const bool isBehaviour = i >= 2 + classes.size() && i < behaviourEnd;
        const LocalSerializedObjectIdentifier script{isBehaviour ? 0 : -1,
                                                     isBehaviour ? static_cast<int64_t>(i + 1 - classes.size()) : 0};
        written = writer.AddObject(static_cast<int64_t>(i + 1), *objects[i], script) && written;
    }
    written = writer.WriteToFile(path.c_str()) && written;
    if (options.damage) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        options.damage(bytes);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    DestroyObjectImmediate(gameObject);
    for (Object* script : scripts)
        DestroyObjectImmediate(script);
    return written;
}
