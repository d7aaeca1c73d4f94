// The object model's door to the scripting bridge: one table of functions that the bridge
// installs at start-up. Every entry may be null; the object model then behaves as if no
// class had a script (a script component has no script class, a script object no class).
// Script objects (ScriptAsset, class 115) and script components (ScriptBehaviour, class
// 114) are passed as their engine base types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/scripting/ScriptingTypes.h"

class Object;
class Component;
struct TarnicClass;
typedef TarnicClass* ScriptingClassPtr;
template <class T> class dynamic_array;
struct ManagedReferenceWalk;
// Reports a native object that the managed-reference walk reached.
typedef void (*ManagedWalkFoundObject)(Object* object, void* userData);
// The memory hooks the walk allocates and frees its state with.
typedef void* (*ManagedWalkAllocate)(size_t size);
typedef void (*ManagedWalkFree)(void* memory);

struct ScriptingHooks
{
    // Managed classes.
    // True when the class is the base or derives from it (interfaces included).
    bool (*classDerivesFrom)(ScriptingClassPtr klass, ScriptingClassPtr base) = nullptr;
    const char* (*classGetName)(ScriptingClassPtr klass) = nullptr;
    const char* (*classGetNamespace)(ScriptingClassPtr klass) = nullptr;
    // The class a managed type object stands for; null for null.
    ScriptingClassPtr (*classFromSystemType)(ScriptingObjectPtr type) = nullptr;

    // Script objects (ScriptAsset).
    // The script's class, null when it has none.
    ScriptingClassPtr (*scriptGetClass)(Object* script) = nullptr;
    // 0 a valid script behaviour, -1 not compiled, -3 file name differs from the class,
    // -4 abstract, -5 interface, -6 generic, other codes not a script behaviour.
    int (*scriptTypeCode)(Object* script) = nullptr;
    bool (*scriptIsEditorScript)(Object* script) = nullptr;
    // The script's name for messages.
    const char* (*scriptName)(Object* script) = nullptr;

    // The scripting manager.
    // The script object whose class has this name; null when none.
    Object* (*findScriptByClassName)(const char* className) = nullptr;
    // The script object of a scripting class; null when none.
    Object* (*findScriptForClass)(ScriptingClassPtr klass) = nullptr;
    // Creates and wakes a run-time script object for a class that has none.
    Object* (*createRuntimeScript)(ScriptingClassPtr klass) = nullptr;
    // The managed class of an engine class.
    ScriptingClassPtr (*managedClassForClassID)(int32_t classID) = nullptr;

    // The engine's scripting classes.
    // The engine's own ScriptBehaviour class.
    ScriptingClassPtr (*engineScriptBehaviourClass)() = nullptr;
    // The class (the class itself or a base) that forbids several instances on one
    // GameObject; null when none.
    ScriptingClassPtr (*classForbiddingMultiple)(ScriptingClassPtr klass) = nullptr;
    // Appends the classes of the types the class requires on its GameObject.
    void (*requiredClassesOfScript)(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) = nullptr;

    // Script components (ScriptBehaviour).
    // The script class bound to the behaviour; null when none.
    ScriptingClassPtr (*behaviourScriptClass)(Component* behaviour) = nullptr;
    // The class of the behaviour's managed instance; null without an instance.
    ScriptingClassPtr (*behaviourInstanceClass)(Component* behaviour) = nullptr;
    // The script class name for messages.
    const char* (*behaviourScriptClassName)(Component* behaviour) = nullptr;
    // The qualified script class name that object texts show.
    const char* (*behaviourQualifiedClassName)(Component* behaviour) = nullptr;
    // Set by the behaviour's own PrepareDestroy.
    bool (*behaviourIsBeingDestroyed)(Component* behaviour) = nullptr;
    // Binds a new behaviour to a script object by its instance id and creates its
    // managed instance; may run script code that destroys the behaviour.
    void (*bindBehaviourToScript)(Component* behaviour, int32_t scriptInstanceID) = nullptr;
    // The same through a scripting class; reports its own errors.
    void (*bindBehaviourToClass)(Component* behaviour, ScriptingClassPtr klass) = nullptr;

    // Managed wrappers.
    // The object's managed wrapper, created on demand; null for null.
    ScriptingObjectPtr (*getManagedWrapper)(Object* object) = nullptr;

    // Unused-asset collection and cloning of script components.
    // The instance id of the behaviour's script object; 0 when none.
    int32_t (*behaviourScriptInstanceID)(Component* behaviour) = nullptr;
    // Appends the managed objects the behaviour keeps alive besides its wrapper.
    void (*behaviourKeptObjects)(Component* behaviour, dynamic_array<ScriptingObjectPtr>& out) = nullptr;
    // Before collection deletes the behaviour: its script's disable and destroy callbacks
    // when the managed instance exists; returns whether that instance still exists.
    bool (*behaviourPrepareForUnload)(Component* behaviour) = nullptr;
    // Gives a cloned behaviour a managed instance of its source's script class, so that
    // the data copy has somewhere to go.
    void (*behaviourCloneInstance)(Component* clone, Component* source) = nullptr;
    // The managed-reference walk: create it for a count of native objects, visit managed
    // objects (marking everything reachable and reporting each native object found),
    // visit the static fields of the managed classes, end it (clears the marks, frees it).
    ManagedReferenceWalk* (*managedWalkCreate)(size_t objectCount, ManagedWalkFoundObject found, void* userData,
                                               ManagedWalkAllocate allocate, ManagedWalkFree release) = nullptr;
    void (*managedWalkVisit)(ScriptingObjectPtr object, ManagedReferenceWalk* walk) = nullptr;
    void (*managedWalkVisitStatics)(ManagedReferenceWalk* walk) = nullptr;
    void (*managedWalkEnd)(ManagedReferenceWalk* walk) = nullptr;

    // Scene events, to the managed scene manager (scene handles; 0 for none).
    void (*sceneLoaded)(int32_t sceneHandle, int32_t loadMode) = nullptr;
    void (*sceneUnloaded)(int32_t sceneHandle) = nullptr;
    void (*activeSceneChanged)(int32_t previousSceneHandle, int32_t newSceneHandle) = nullptr;
};

// Replaces the whole table (the bridge at start-up; a default table removes it).
void SetScriptingHooks(const ScriptingHooks& hooks);
const ScriptingHooks& GetScriptingHooks();
