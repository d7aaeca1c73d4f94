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
// the skeleton index of each bone, the renderer's own skeleton index, the bone count, the
// mesh data (its bind poses) and the matrices it fills.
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
    // A later registration of the same class id and kind replaces the earlier one.
    virtual void RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding) = 0;
    virtual void UnregisterBinding(int32_t classID, int32_t kind) = 0;
    virtual IAnimationBinding* FindBinding(int32_t classID, int32_t kind) const = 0;
    // The skeleton index of each bone name hash of an animator's avatar; false when a
    // hash is missing.
    virtual bool MapBonesToSkeleton(Object* animator, const uint32_t* hashes, int count, uint16_t* indices) = 0;
    // The animator's pending job (the skeleton pose job runs after it); empty when none.
    virtual JobGroupHandle GetAnimatorJobFence(Object* animator) = 0;
    // The job that fills bone matrices from a pose record.
    virtual SkeletonPoseJobFunction GetSkeletonPoseJobFunction() const = 0;

protected:
    ~IAnimation() = default;
};

// The module this library provides: the binding registry. A start-up callback installs it
// in the slot and the shut-down callback removes it; the object itself stays for the
// process, so clean-up that runs later can still unregister.
class AnimationModule final : public IAnimation
{
public:
    AnimationModule();

    void RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding) override;
    void UnregisterBinding(int32_t classID, int32_t kind) override;
    IAnimationBinding* FindBinding(int32_t classID, int32_t kind) const override;
    // No animator kind exists yet: no avatar holds a hash, no animator has a job, and the
    // pose job writes identity matrices.
    bool MapBonesToSkeleton(Object* animator, const uint32_t* hashes, int count, uint16_t* indices) override;
    JobGroupHandle GetAnimatorJobFence(Object* animator) override;
    SkeletonPoseJobFunction GetSkeletonPoseJobFunction() const override;

private:
    struct Entry
    {
        int32_t classID;
        int32_t kind;
        IAnimationBinding* binding;
    };
    dynamic_array<Entry> m_Bindings;
};

AnimationModule& GetAnimationModule();
