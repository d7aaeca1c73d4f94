// Writes one stored script object the way the game's data stores a lone asset: the script
// asset of its class at local id 1, the script object at 2, by the engine's writer; and reads
// it back in file order through the persistent manager. Header-only, for the game tests and
// fuzz targets of stored assets.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

namespace GameTests {

// fill(T&) sets the object's fields before it is written. False when the object or the file
// could not be written; the written objects are destroyed.
template <class T, class Fill> bool WriteScriptObjectFile(const std::string& path, Fill fill)
{
    ::Object* script = CreateScriptAssetForClass(T::StaticClass());
    ::ScriptBehaviour* behaviour = static_cast<::ScriptBehaviour*>(
        CreateObjectByClassID(::ScriptBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID());
    bool written = false;
    if (T* object = dynamic_cast<T*>(static_cast<TarnicObject*>(behaviour->GetInstance()))) {
        fill(*object);
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(script->GetInstanceID(), 0, 1);
        writer.MapInstanceID(behaviour->GetInstanceID(), 0, 2);
        written = writer.AddObject(1, *script, LocalSerializedObjectIdentifier{-1, 0});
        written = writer.AddObject(2, *behaviour, LocalSerializedObjectIdentifier{0, 1}) && written;
        written = writer.WriteToFile(path.c_str()) && written;
    }
    DestroyObjectImmediate(behaviour);
    DestroyObjectImmediate(script);
    return written;
}

// The file's objects of class T, in file order, handed to visit(T&).
template <class T, class Visit> void ReadScriptObjectFile(const std::string& path, Visit visit)
{
    for (int64_t local = 1; local <= 2; ++local) {
        ::ScriptBehaviour* read = dynamic_cast<::ScriptBehaviour*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), local)));
        if (T* found = read != nullptr ? dynamic_cast<T*>(static_cast<TarnicObject*>(read->GetInstance())) : nullptr)
            visit(*found);
    }
}

} // namespace GameTests
