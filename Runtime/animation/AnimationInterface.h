// The animation module's interface to the rest of the engine (its slot is
// GetAnimationInterface, null without the module): bindings registered by (class id,
// binding kind) and found again when clips are bound.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"

class IAnimationBinding;
class Matrix4x4f;
class Object;
class SharedMeshData;

// What the skeleton pose job of a bone-less skinned renderer works from: the animator,
// the skeleton index of each bone, the root bone's skeleton index, the bone count, the
// mesh data (its bind poses, used unless `flag` asks for world matrices) and the matrices
// it fills. The record and the mesh data stay the caller's.
struct SkeletonPoseJobRecord
{
    Object* animator = nullptr;
    const uint16_t* skeletonIndices = nullptr;
    uint16_t rootIndex = 0;
    int32_t count = 0;
    const SharedMeshData* meshData = nullptr;
    bool flag = false;
    Matrix4x4f* output = nullptr;
};
typedef void (*SkeletonPoseJobFunction)(SkeletonPoseJobRecord* record);

class IAnimation
{
public:
    // One binding per kind (1-28): a later registration of the kind replaces the earlier
    // one. Unregistering clears the kind only while the class registered it last; finding
    // gives the kind's binding when the class registered it.
    virtual void RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding) = 0;
    virtual void UnregisterBinding(int32_t classID, int32_t kind) = 0;
    virtual IAnimationBinding* FindBinding(int32_t classID, int32_t kind) const = 0;
    // The skeleton index of each bone name hash of an optimised animator's avatar (0xFFFF
    // for the first missing one, which ends the mapping); false when a hash is missing or
    // the animator has a transform hierarchy or no skeleton.
    virtual bool MapBonesToSkeleton(Object* animator, const uint32_t* hashes, int count, uint16_t* indices) = 0;
    // The animator's pending jobs (the skeleton pose job runs after them); empty when none.
    virtual JobGroupHandle GetAnimatorJobFence(Object* animator) = 0;
    // The job that fills bone matrices from a pose record.
    virtual SkeletonPoseJobFunction GetSkeletonPoseJobFunction() const = 0;

protected:
    ~IAnimation() = default;
};

// The skinned-mesh code's hook for an animated pose: set by the animation module's start-up,
// cleared by its clean-up; null means no pose job is run.
SkeletonPoseJobFunction GetSkinnedMeshPoseJobHook();
void SetSkinnedMeshPoseJobHook(SkeletonPoseJobFunction function);

// The animation module's interface object: its binding registration goes to the
// animation binding cache. A start-up callback
// installs it in the slot before the classes initialise (they register their bindings);
// the module's clean-up empties the slot, but the object itself stays for the process, so
// class clean-up that runs later can still unregister.
class VelmoraAnimation final : public IAnimation
{
public:
    VelmoraAnimation();

    void RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding) override;
    void UnregisterBinding(int32_t classID, int32_t kind) override;
    IAnimationBinding* FindBinding(int32_t classID, int32_t kind) const override;
    bool MapBonesToSkeleton(Object* animator, const uint32_t* hashes, int count, uint16_t* indices) override;
    JobGroupHandle GetAnimatorJobFence(Object* animator) override;
    // The skinned-mesh pose hook (null outside the module's start-up and clean-up).
    SkeletonPoseJobFunction GetSkeletonPoseJobFunction() const override;
};

// The skinning pose job: the bone matrices from an Animator's pose, this frame's when its
// pose is written, else the default pose placed at the avatar's body transform. With
// `flag` the bones' world matrices; otherwise relative to the root bone, times the bind
// poses when the mesh data has them. Without a pose every matrix is the identity (logged).
void ComputeSkinPoseJob(SkeletonPoseJobRecord* record);

// The one interface object of the process (label 25, alignment 16), made on first use.
VelmoraAnimation& GetVelmoraAnimation();
