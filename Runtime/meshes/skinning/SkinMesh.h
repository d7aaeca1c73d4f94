// One skinning pass of one renderer: the record a skinning job works from (skin matrices,
// blend-shape weights, the mesh's stream-0 vertices and influences) and the jobs that
// apply its blend shapes and skin its vertices into a mapped buffer or a CPU copy.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"

class GfxBuffer;
class Matrix4x4f;
class SharedMeshData;
struct BlendShapeData;

// Blend-shape weights at or below this apply nothing.
const float kBlendShapeWeightEpsilon = 0.0001f;

struct SkinMeshInfo
{
    // First, so that the device's geometry job hands the record itself to SkinMeshJob;
    // its vertex pointer (when set) is the mapped destination.
    GeometryJobData jobData;

    int32_t bonesPerVertex = 0;
    const void* influences = nullptr;
    int32_t boneCount = 0;
    const uint8_t* source = nullptr;
    int32_t sourceStride = 0;
    void* destination = nullptr;
    int32_t destinationStride = 0;
    int32_t normalOffset = 0;
    int32_t tangentOffset = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    int32_t vertexCount = 0;
    Matrix4x4f* skinMatrices = nullptr; // boneCount matrices, or one (the no-bone matrix)
    float* blendWeights = nullptr;
    int32_t blendCount = 0;
    const BlendShapeData* blendShapes = nullptr; // null: no blend shapes to apply
    JobGroupHandle skinMatrixFence;
    bool freeAfterSkinning = false;
    bool gpuSkinning = false;
    GfxBuffer* gpuInfluences = nullptr;
    SharedMeshData* meshData = nullptr; // one reference, released by Free

    // One 64-byte aligned block (temporary job memory): this header, boneCount matrices
    // (one with oneMatrix and no bones), then blendCount weights.
    static SkinMeshInfo* Allocate(int boneCount, int blendCount, bool oneMatrix);
    static void Free(SkinMeshInfo* info);
};

// Blend shapes, then skinning (or the single matrix) into the destination.
void SkinMesh(SkinMeshInfo& info);
// The geometry job entry: data is the info (its mapped pointer, when set, replaces the
// destination); frees the info afterwards when it is flagged to.
void SkinMeshJob(void* data);
// The source vertices into dst (vertexCount * stride bytes), moved by the weighted blend
// shapes.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* dst);
