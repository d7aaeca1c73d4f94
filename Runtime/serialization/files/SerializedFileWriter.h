// Writes a serialized file: objects of the running engine with their types (and type
// trees when asked), their references as file-relative pairs, the external references,
// in native or the other byte order. Used by the data builder and by tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/files/ExternalFileReference.h"
#include "Runtime/serialization/transfer/ObjectReferenceConversion.h"

class Object;

// The full class name of a script component's script ("Namespace.Name"); false for other
// objects and for a component without a script class. Installed by the scripting layer:
// the writer keys the types of script components by class id and script identifier, the
// SpookyHash128 (seeds 0, 0) of that name.
typedef bool (*ScriptClassNameOfObject)(Object& object, char* out, size_t size);
void SetScriptClassNameOfObjectFunction(ScriptClassNameOfObject function);

class SerializedFileWriter
{
public:
    SerializedFileWriter(bool writeTypeTrees, bool otherByteOrder);
    ~SerializedFileWriter();

    // Adds a referenced file; returns its file id (1 for the first).
    int32_t AddExternalReference(const ExternalFileReference& reference);
    // References to this instance id are stored as (fileID, localID): objects of other
    // files, or of this file that are written later.
    void MapInstanceID(int32_t instanceID, int32_t fileID, int64_t localID);
    // Serializes the object now under localID (its own instance id maps to (0, localID)).
    // script: the object's script (file id, local id); (-1, 0) for none.
    bool AddObject(int64_t localID, Object& object,
                   LocalSerializedObjectIdentifier script = LocalSerializedObjectIdentifier{-1, 0});

    bool WriteToMemory(dynamic_array<uint8_t>& out) const;
    // Through the virtual file system; false (and logged) when the file cannot be written.
    bool WriteToFile(const char* path) const;

    struct Impl;

private:
    Impl* m_Impl;
};
