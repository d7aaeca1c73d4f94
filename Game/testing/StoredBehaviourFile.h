// A stored file of one script component, as a scene or asset file holds it: the script
// asset of the class (local id 1) and a behaviour naming it (local id 2), its fields filled
// by the caller from the managed instance, written by the serialized-file writer. For the
// stored-asset fuzz targets' seeds and the tests that read such files. Header-only.
#pragma once

#include <functional>
#include <string>

#include "Platform/tarnic/TarnicObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

// False when the instance is not of the class (fill is then not called) or the file could
// not be written; the written objects are destroyed again.
inline bool WriteStoredBehaviourFile(const std::string& path, ScriptingClassPtr klass,
                                     const std::function<void(TarnicObject&)>& fill)
{
    ::Object* script = CreateScriptAssetForClass(klass);
    ::ScriptBehaviour* behaviour = static_cast<::ScriptBehaviour*>(
        CreateObjectByClassID(::ScriptBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID());
    bool written = false;
    if (TarnicObject* instance = static_cast<TarnicObject*>(behaviour->GetInstance())) {
        fill(*instance);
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
