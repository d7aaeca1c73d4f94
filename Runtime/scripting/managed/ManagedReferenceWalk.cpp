// The unused-asset collection's managed-reference walk over the managed runtime's own: an
// engine object is kept when a managed object reachable from the managed statics (or from a
// kept script component) holds its wrapper.
#include "Runtime/scripting/managed/ManagedReferenceWalk.h"

#include <new>
#include <unordered_set>

#include "Platform/tarnic/TarnicReferenceWalk.h"
#include "Runtime/objects/InstanceIDMap.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

struct ManagedReferenceWalk
{
    TarnicReferenceWalk* walk = nullptr;
    ManagedWalkFoundObject found = nullptr;
    void* userData = nullptr;
    // The live native objects: a wrapper's native pointer is reported only when it is one.
    std::unordered_set<const Object*> live;
};

namespace {

void FoundWrapper(TarnicObject* wrapper, void* userData)
{
    ManagedReferenceWalk& walk = *static_cast<ManagedReferenceWalk*>(userData);
    Object* native = static_cast<Object*>(ManagedObjectGetNativePtr(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
    if (native != nullptr && walk.live.count(native) != 0)
        walk.found(native, walk.userData);
}

ManagedReferenceWalk* CreateWalk(size_t objectCount, ManagedWalkFoundObject found, void* userData, ManagedWalkAllocate,
                                 ManagedWalkFree)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    TarnicClass* objectClass = reinterpret_cast<TarnicClass*>(engine.Class(engine.object));
    if (objectClass == nullptr || found == nullptr)
        return nullptr;
    ManagedReferenceWalk* walk = new ManagedReferenceWalk;
    walk->found = found;
    walk->userData = userData;
    walk->live.reserve(objectCount);
    if (InstanceIDMap* map = GetInstanceIDMap()) {
        for (InstanceIDMap::const_iterator it = map->begin(); it != map->end(); ++it) {
            if (it->second != nullptr)
                walk->live.insert(it->second);
        }
    }
    walk->walk = tarnic_reference_walk_begin(objectClass, &FoundWrapper, walk);
    return walk;
}

void Visit(ScriptingObjectPtr object, ManagedReferenceWalk* walk)
{
    tarnic_reference_walk_visit(walk->walk, reinterpret_cast<TarnicObject*>(object));
}

void VisitStatics(ManagedReferenceWalk* walk)
{
    tarnic_reference_walk_visit_statics(walk->walk);
}

void EndWalk(ManagedReferenceWalk* walk)
{
    tarnic_reference_walk_end(walk->walk);
    delete walk;
}

} // namespace

void InstallManagedReferenceWalk()
{
    ScriptingHooks hooks = GetScriptingHooks();
    hooks.managedWalkCreate = &CreateWalk;
    hooks.managedWalkVisit = &Visit;
    hooks.managedWalkVisitStatics = &VisitStatics;
    hooks.managedWalkEnd = &EndWalk;
    SetScriptingHooks(hooks);
}
