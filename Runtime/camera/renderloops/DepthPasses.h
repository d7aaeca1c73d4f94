// The depth and replacement passes: many nodes drawn with one kind of pass and no lights.
// The depth pass draws every opaque material slot with its subshader's shadow-caster pass
// (a camera's depth texture); the replacement pass draws every slot with the passes of a
// subshader of another shader chosen by a tag (a camera's depth-normals texture). Both make
// one record per (node, slot), sort them by a 64-bit key and draw them in chunks through
// the draw batcher.
#pragma once

#include <cstdint>

#include "Runtime/camera/renderloops/RenderLoop.h"

class Matrix4x4f;
class RenderNodeQueue;
class Shader;
class ShaderPassState;
namespace ShaderDesc {
class Pass;
}

// Every node of the queue (shadows-only nodes and nodes without materials left out).
void RenderDepthPass(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                     const ReplacementShaderInfo& replacement, bool disableBatching, ShaderPassState& state);
// The records of a list (nothing for an empty list).
void RenderDepthPassForList(const RenderObjectList& list, const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                            const ReplacementShaderInfo& replacement, bool disableBatching, ShaderPassState& state);
// An empty tag draws every slot with the replacement's first subshader.
void RenderReplacementPass(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera, Shader* replacement,
                           const char* tag, ShaderPassState& state);
void RenderReplacementPassForList(const RenderObjectList& list, const RenderNodeQueue& queue,
                                  const Matrix4x4f& worldToCamera, Shader* replacement, const char* tag,
                                  ShaderPassState& state);

// The subshader's first SHADOWCASTER pass, else the shader's default one; null when the
// subshader casts no shadows ("FORCENOSHADOWCASTING" "true") or there is none.
const ShaderDesc::Pass* GetShadowCasterPass(const Shader* shader, int32_t subShader, int32_t& passIndex);

// The sort key of a record: slot, mesh, material, distance, static batch, subshader.
uint64_t DepthPassSortKey(int32_t slot, uint32_t meshSortID, int32_t materialSortKey, float distance,
                          uint32_t staticBatchIndex, int32_t subShader);

// What the last depth or replacement pass did: records made and chunks drawn.
struct DepthPassStats
{
    int32_t records = 0;
    int32_t chunks = 0;
};
const DepthPassStats& GetLastDepthPassStats();
