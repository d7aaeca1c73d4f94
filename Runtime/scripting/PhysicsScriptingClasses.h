// The managed classes of the 3D and 2D physics modules, resolved by name in the engine
// assembly on first use and again whenever the scripting manager refills its class tables.
// The physics modules build the collision arguments of scripts from them.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/scripting/managed/ManagedTypes.h"

struct RaycastHit;
template <class T> class dynamic_array;

struct PhysicsScriptingClasses
{
    ScriptingClassPtr clothSphereColliderPair; // silent when missing
    ScriptingClassPtr collision;               // logged when missing
    ScriptingClassPtr contactPoint;
    ScriptingClassPtr controllerColliderHit; // logged when missing
    ScriptingClassPtr raycastHit;
};

struct Physics2DScriptingClasses
{
    ScriptingClassPtr collision2D; // logged when missing
    ScriptingClassPtr contactPoint2D;
    ScriptingClassPtr raycastHit2D;
};

const PhysicsScriptingClasses& GetPhysicsModuleScriptingClasses();
const Physics2DScriptingClasses& GetPhysics2DModuleScriptingClasses();

// The byte offset (object header included) of the class's own instance field of that name;
// -1 when the class is null or has no such field.
int32_t FindManagedInstanceFieldOffset(ScriptingClassPtr klass, const char* name);

// Where a class's named instance fields sit, looked up again whenever the class changes (a
// refilled class table).
template <int N> struct ManagedFieldOffsets
{
    ScriptingClassPtr klass = nullptr;
    int32_t offsets[N] = {};
    bool found = false;

    // False when the class is null or lacks one of the fields.
    bool Resolve(ScriptingClassPtr candidate, const char* const (&names)[N])
    {
        if (candidate != klass) {
            klass = candidate;
            found = candidate != nullptr;
            for (int i = 0; i < N; ++i) {
                offsets[i] = FindManagedInstanceFieldOffset(candidate, names[i]);
                found = found && offsets[i] >= 0;
            }
        }
        return found;
    }
};

template <class T> void StoreManagedField(ScriptingObjectPtr object, int32_t offset, const T& value)
{
    std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
}

// A new managed RaycastHit array with the hits copied in one block, in their order, each
// collider slot then holding the collider's wrapper; no hits give an empty array.
ScriptingArrayPtr RaycastHitsToScriptingArray(const dynamic_array<RaycastHit>& hits);
