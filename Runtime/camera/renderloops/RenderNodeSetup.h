// What the render loops set up for one render node before drawing it: lightmap textures
// and keywords, light-probe and reflection-probe use, the object matrix, the replacement
// subshader, and a texture assigned to a property slot with its dimension checked.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"

class Matrix4x4f;
class Shader;
class ShaderPassState;
struct BuiltinTexEnvParam;
struct LightmapData;
struct RenderNode;
struct ReflectionProbesData;
struct RendererReflectionProbeData;
struct ShaderTextureRecord;

// Keyword bits SetupNodeLightmaps writes into the pass state.
enum NodeLightmapKeyword
{
    kKeywordLightmapOff = 11,
    kKeywordLightmapOn = 12,
    kKeywordDirectionalLightmap = 13,
    kKeywordDirectionalSpecularLightmap = 14,
    kKeywordDynamicLightmapOff = 15,
    kKeywordDynamicLightmapOn = 16,
};

// Lightmap indices at or above this mean "not statically lightmapped".
constexpr uint16_t kLightmapIndexNotLightmapped = 0xFFFE;
// The realtime index of a node without a realtime lightmap.
constexpr uint16_t kLightmapIndexNone = 0xFFFF;

// The replacement of a render: a shader and its tag id (-1 for none).
struct ReplacementShaderInfo
{
    Shader* shader = nullptr;
    int32_t tag = -1;
};

// A node uses light probes when its usage is not off, the caller allows probes (flag 1)
// and it is neither statically nor realtime lightmapped.
bool NodeUsesLightProbes(const RenderNode& node, int probesAllowed);
// The reflection probes a node draws with: the default data for reflection-probe usage 0,
// else the probe data blended for the node's probe bounds and its two probe indices.
void SetupNodeReflectionProbes(const ReflectionProbesData& probes, const RenderNode& node,
                               const RendererReflectionProbeData& defaultData, RendererReflectionProbeData& out);
// The device's world matrix and transform type.
void SetObjectMatrix(const Matrix4x4f& matrix, uint32_t transformType);
// softVegetation of the current quality level.
bool GetSoftVegetation();
// The subshader a material draws with under the replacement, -1 to skip the slot.
int32_t GetReplacementSubShaderIndex(const Shader* materialShader, const ReplacementShaderInfo& replacement,
                                     const SharedMaterialData::TagList& materialTags);
// Lightmap keywords and textures of a node's indices (static, realtime).
void SetupNodeLightmaps(const LightmapData& data, uint16_t staticIndex, uint16_t realtimeIndex, ShaderPassState& state);
// "vorla_Lightmap_HDR" and "vorla_DynamicLightmap_HDR" in the pass state's sheet.
void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& realtimeDecode, ShaderPassState& state);
// Stores texture and dimension; a dimension the slot does not accept is logged, the
// texture stays assigned.
void SetTexturePropertyValue(ShaderTextureRecord& slot, TextureID texture, int32_t dimension, int32_t propertyId);
void SetTexturePropertyValue(BuiltinTexEnvParam& slot, TextureID texture, int32_t dimension, int32_t propertyId);
