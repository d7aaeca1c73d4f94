// Script-field serialization: the fields of a script class are found once from the class
// and turned into a flat list of commands per transfer backend; running a list transfers
// every serialized field of one managed object.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

struct ScriptAssetCache;
class StreamWriteTransfer;
class StreamReadTransfer;
class SwappedStreamReadTransfer;
class CheckedReadTransfer;
class PPtrRemapTransfer;
class TypeTreeGenerator;

// Byte 0 the backend kind, byte 1 the references-only option.
enum TransferBackendKey : uint16_t
{
    kTransferKeyStreamRead = 1,
    kTransferKeySwappedRead = 2,
    kTransferKeyStreamWrite = 3,
    kTransferKeyCheckedRead = 5,
    kTransferKeyTypeTree = 6,
    kTransferKeyRemap = 263,
};

enum ScriptFieldKind : uint8_t
{
    kFieldNone,
    kFieldBool,
    kFieldChar,
    kFieldSByte,
    kFieldByte,
    kFieldShort,
    kFieldUShort,
    kFieldInt,
    kFieldUInt,
    kFieldLong,
    kFieldULong,
    kFieldFloat,
    kFieldDouble,
    kFieldString,
    kFieldVector2,
    kFieldVector3,
    kFieldVector4,
    kFieldRect,
    kFieldQuaternion,
    kFieldMatrix4x4,
    kFieldBounds,
    kFieldColor,
    kFieldColor32,
    kFieldLayerMask,
    kFieldObjectReference,
    kFieldRectOffset,
    kFieldGUIStyle,
};

enum TransferCommandType : uint8_t
{
    kCommandValue,
    kCommandNested,
    kCommandArray,
    kCommandBeforeSerialize,
    kCommandAfterDeserialize,
};

struct TransferCommand
{
    TransferCommandType type;
    ScriptFieldKind kind;         // value command, or the elements of an array command
    bool nestedIsValueType;       // nested command (or nested elements): a struct held inline
    bool isList;                  // array command over List<T>
    const char* name;             // field name
    const char* typeName;         // simple name of the field class (element class for arrays)
    ScriptingClassPtr fieldClass; // the field's class (element class for arrays)
    ScriptingFieldPtr field;
    int32_t offset;              // from the object start, header included
    uint32_t metaFlags;          // 0x800, + 0x100 bool, + 0x2000000 char
    int32_t nestedCount;         // commands that follow and belong to this one
    ScriptingMethodPtr callback; // serialization callbacks
};

class RenamedFieldTable;

struct TransferCommandList
{
    explicit TransferCommandList(MemoryLabel label = kMemLabelDynamicArray) : commands(label), depthWarning(0) {}
    ~TransferCommandList();
    TransferCommandList(const TransferCommandList&) = delete;
    TransferCommandList& operator=(const TransferCommandList&) = delete;
    dynamic_array<TransferCommand> commands;
    uint8_t depthWarning;
    // Checked-read lists: the former names of the fields (FormerlySerializedAs), keyed by the
    // type name of the node that holds them (the script class, or the nested class), for the
    // checked reader of this list's reads; null when no field has one. Owned.
    RenamedFieldTable* renames = nullptr;
};

struct TransferCommandTable;

// Builds the commands of the class for the key into the list.
void BuildTransferCommands(ScriptingClassPtr klass, uint16_t key, TransferCommandList& list);
// The cached list of the cache's class for the key (the table is built and published once);
// null without a cache or for a key the table does not hold.
const TransferCommandList* GetCachedTransferCommands(ScriptAssetCache* cache, uint16_t key);
TransferCommandTable* BuildTransferCommandTable(ScriptingClassPtr klass);
const TransferCommandList* FindTransferCommandList(const TransferCommandTable* table, uint16_t key);
void DestroyTransferCommandTable(TransferCommandTable* table);

// Transfers the serialized fields of a script object (null: a type tree without instance).
void TransferScriptObject(StreamWriteTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache);
void TransferScriptObject(StreamReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache);
void TransferScriptObject(SwappedStreamReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache);
void TransferScriptObject(CheckedReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache);
void TransferScriptObject(PPtrRemapTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache);
void TransferScriptObject(TypeTreeGenerator& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          ScriptAssetCache* cache);

// The managed object of an instance id as a reference field reads it; under
// kTransferLoadingThread through the id map under its lock and the persistent manager.
ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, int32_t transferFlags);
// A reference a file read could not resolve yet (its object comes later in the same load,
// or is a script component whose script instance does not exist yet) is kept with its slot and resolved on the main
// thread once the load's objects are registered, before they wake (installed as the awake queue's deferred resolver).
void ResolveDeferredScriptReferences();
