// GPU skinning by transform feedback: the bone-matrix methods of a pose buffer, the cache
// of generated skinning programs and the deferred batch of skinning draws.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/math/Matrix4x4.h"

class GfxDeviceGLES;
class GPUSkinPoseBuffer;
class TransformFeedbackSkinPoseBuffer;

// Channel flags of a skinning draw: bit 0 position captured, bit 1 normal, bit 7 tangent.
const uint32_t kSkinChannelPosition = 1u << 0;
const uint32_t kSkinChannelNormal = 1u << 1;
const uint32_t kSkinChannelTangent = 1u << 7;

// Bone matrices into the pose buffer (3 rows of 4 floats per bone, bone count rounded up
// to a multiple of 8), choosing the method that can hold them.
void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int boneCount);
// Queues one skinning draw; with flush, runs every queued draw in program-key order.
void SkinOnGPUGLES(GfxDeviceGLES& device, const VertexStreamSource& source, GfxBuffer* destination,
                   TransformFeedbackSkinPoseBuffer& pose, GfxBuffer* boneData, int vertexCount, int bonesPerVertex,
                   uint32_t channelFlags, bool flush);
// Deletes the shared fragment shader and every cached program, and drops queued draws.
void ReleaseTransformFeedbackSkinning();

// The program key and the generated vertex text (tests and diagnostics).
uint64_t SkinningProgramKey(int bonesPerVertex, uint32_t channelFlags, int methodKind, int boneCount);
std::string BuildSkinningVertexShader(int bonesPerVertex, uint32_t channelFlags, int methodKind, int boneCount,
                                      bool es);
// The method kind a pose buffer holds (-1 without one) and the number of cached programs.
int GetSkinPoseMethodKind(const GPUSkinPoseBuffer& pose);
size_t GetSkinningProgramCount();
