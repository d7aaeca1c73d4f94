// The type registry: one ClassTypeInfo record per engine class, found by class id or
// name; objects are produced through the record's factory, and class tests use a
// pre-order numbering of the class tree so that they cost one table lookup.
#pragma once

#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/objects/ObjectCreationMode.h"

class Object;
template <class T> class dynamic_array;
template <MemoryLabel kLabel> class BasicEngineString;
typedef BasicEngineString<kMemLabelString> EngineString;

typedef Object* (*ObjectFactoryFunction)(MemoryLabel label, CreationMode mode);
// registerType, initialize, postInitialize and cleanup functions of a class.
typedef void (*ClassCallbackFunction)();

struct ClassTypeInfo
{
    const ClassTypeInfo* base;     // null for Object
    ObjectFactoryFunction factory; // null for Object; returns null for abstract classes
    const char* className;
    int32_t classID;
    uint32_t size;
    int32_t derivedFirst; // pre-order position, filled by InitializeClassRegistry
    int32_t derivedCount; // size of the subtree including the class itself
    bool isAbstract;
};

// Class ids 0 to kClassIDBound - 1.
const int kClassIDBound = 327;

// Stores the class's four functions in the registration table (created on first use).
// An entry that already holds any function logs an error and is overwritten.
void RegisterClassID(int32_t classID, ClassCallbackFunction registerType, ClassCallbackFunction initialize,
                     ClassCallbackFunction postInitialize, ClassCallbackFunction cleanup);
// The registerType function recorded for a class id, null when there is none.
ClassCallbackFunction FindRegisterTypeFunction(int32_t classID);

// Fills the record and enters it under its id and name; an id already present changes
// nothing. The record's range fields are left untouched.
void RegisterTypeInfo(int32_t classID, ClassTypeInfo* record, const ClassTypeInfo* baseRecord, const char* className,
                      uint32_t size, ObjectFactoryFunction factory, bool isAbstract);

const ClassTypeInfo* FindTypeInfoByClassID(int32_t classID);
// "" for unknown ids.
const char* ClassIDToString(int32_t classID);
// -1 when no class has exactly this name.
int32_t StringToClassID(const char* name);
int32_t StringToClassID(const EngineString& name);
// The base class's id; 0 when the class has no base or is not registered.
int32_t GetBaseClassID(int32_t classID);
// True when classA is classB or derives from it; false for unregistered ids.
bool IsDerivedFrom(int32_t classA, int32_t classB);
bool IsDerivedFrom(const Object* object, int32_t classID);
// Appends, in ascending id, every registered class derived from classID (itself
// included); abstract classes are skipped when onlyConcrete is set.
void FindAllDerivedClasses(int32_t classID, dynamic_array<int32_t>& out, bool onlyConcrete);

// Start-up and shut-down of the registry, in this order over the engine's life.
void RegisterEngineClasses();
void InitializeClassRegistry();
void CallClassInitializeCallbacks();
void CallClassPostInitializeCallbacks();
// Runs the cleanup functions, then frees and forgets the registration table.
void CallClassCleanupCallbacks();

// The registry's maps and range table, created and freed with the instance-id map.
void CreateTypeRegistryState();
void DestroyTypeRegistryState();
