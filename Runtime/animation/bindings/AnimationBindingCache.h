// The process-wide resolver of curve bindings: per native class and per script class a
// table of the animatable fields (from the type tree, sorted by the CRC-32 of the dotted
// field path), the registry of custom IAnimationBinding implementations by number, and the
// readers and writers of a resolved BoundCurve.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/animation/AnimationBinding.h"
#include "Runtime/foundation/containers/dynamic_array.h"

struct CurveBinding;
class Object;
class Transform;

namespace velmora::animation {

// Sizes of the fixed tables: class ids and custom binding numbers beyond them never bind.
constexpr int32_t kBindingClassCount = 327;
constexpr int32_t kCustomBindingCount = 29;

// Kinds of a BoundCurve target below the custom binding numbers.
enum BoundTargetType : int32_t
{
    kUnboundTarget = 0,
    kTargetPosition = 1,
    kTargetRotation = 2,
    kTargetScale = 3,
    kTargetEulerRotation = 4,
    kTargetFloat = 5,
    kTargetBool = 6,
    kTargetGameObjectActive = 7,
    kTargetPPtr = 9,
};

// Results of a resolution besides -1 (unbound) and a referenced class id.
constexpr int32_t kBoundBoolResult = 100001;
constexpr int32_t kBoundFloatResult = 100002;

// Custom binding numbers.
constexpr uint8_t kAnimatorCustomType = 8;

struct PropertyEntry
{
    uint32_t hash;
    int32_t offset;
    int32_t valueType;
    int32_t referencedClassID;
};

struct alignas(16) PropertyTable
{
    const void* scriptClass;
    int32_t classID;
    uint64_t count;
    PropertyEntry* entries;
};

struct AnimationBindingCache
{
    struct Registration
    {
        uint32_t classID;
        uint32_t customType;
    };
    dynamic_array<Registration> registeredBindings;
    dynamic_array<IAnimationBinding*> customBindings;
    dynamic_array<PropertyTable*> classTables;
    dynamic_array<PropertyTable*> scriptTables;
    uint32_t isActiveHash = 0;

    AnimationBindingCache();
};

// Start-up and shut-down of the global cache (registered as start-up callbacks).
void InitializeAnimationBindingCache();
void CleanupAnimationBindingCache();
AnimationBindingCache* GetAnimationBindingCache();
// Frees the script tables (class tables stay); engine callback on script-class changes.
void OnScriptClassesChanged();

// Class ids and numbers outside the fixed tables are refused with an error (false).
bool RegisterAnimationBinding(AnimationBindingCache& cache, int32_t classID, int32_t customType,
                              IAnimationBinding* binding);
// Removes the registrations of (classID, customType); the slot is cleared only while its
// binding was registered last for that class.
void UnregisterAnimationBinding(AnimationBindingCache& cache, int32_t classID, int32_t customType);
// The slot's binding when (classID, customType) was registered, else null.
IAnimationBinding* FindAnimationBinding(const AnimationBindingCache& cache, int32_t classID, int32_t customType);

// -1 when the curve cannot be bound, 100001 for a bool-like target, 100002 for a float, else
// the class id the keys of an object-reference curve must have.
int32_t BindCurve(AnimationBindingCache& cache, const CurveBinding& binding, Transform& transform, BoundCurve& out);
int32_t BindPPtrCurve(AnimationBindingCache& cache, const CurveBinding& binding, Transform& transform, BoundCurve& out);

// The animatable float and bool fields of the object (native table when managedInstance is
// null), sorted by hash; one allocation, freed with FreePropertyTable.
PropertyTable* BuildPropertyTable(int32_t classID, void* managedInstance, const void* scriptClass, Object& object);
void FreePropertyTable(PropertyTable* table);

float GetBoundFloat(const BoundCurve& bound);
// Whether the stored value changed (false for custom bindings and GameObject activity).
bool SetBoundFloat(const BoundCurve& bound, float value);
// A script's object-reference field (kind 9) keeps the class id it holds in `attribute`;
// an object of another class is stored as none.
int32_t GetBoundPPtr(const BoundCurve& bound);
bool SetBoundPPtr(const BoundCurve& bound, int32_t instanceID);

// A float read as a bool: above 0.001 or below -0.001.
inline bool AnimatedBool(float value)
{
    return value > 0.001f || value < -0.001f;
}

} // namespace velmora::animation
