// The bone poses of one GPU-skinned mesh, owned by the device that made them.
#pragma once

class GPUSkinPoseBuffer
{
public:
    virtual ~GPUSkinPoseBuffer() = default;
    virtual int GetBoneCount() const = 0;
};
