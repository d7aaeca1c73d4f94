// Conversion of object references between the in-memory form (an instance id) and the
// file form (file index, local identifier). The persistent manager installs the two
// conversions; without it no id is known: ids convert to (0, 0) and pairs to 0.
#pragma once

#include <cstdint>

struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

typedef void (*InstanceIDToFileAndLocalIDFunction)(int32_t instanceID, LocalSerializedObjectIdentifier& out);
typedef int32_t (*FileAndLocalIDToInstanceIDFunction)(const LocalSerializedObjectIdentifier& identifier);

// (0, 0) for id 0 and for ids the persistent manager does not know.
void InstanceIDToFileAndLocalID(int32_t instanceID, LocalSerializedObjectIdentifier& out);
// Local identifier 0 gives 0; file index 0 names the file being read.
int32_t FileAndLocalIDToInstanceID(const LocalSerializedObjectIdentifier& identifier);

// Installed by the persistent manager when it is created; null functions remove them.
void SetObjectReferenceConversion(InstanceIDToFileAndLocalIDFunction toFile,
                                  FileAndLocalIDToInstanceIDFunction toInstanceID);
