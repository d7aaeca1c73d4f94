#include "Runtime/camera/renderloops/RenderNodeSetup.h"

#include <algorithm>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightmapSettingsData.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"

namespace {

// Resolved at start-up.
FastPropertyName gLightmapDecodeName{"vorla_Lightmap_HDR"};
FastPropertyName gDynamicLightmapDecodeName{"vorla_DynamicLightmap_HDR"};

// The built-in texture slots of the lightmaps ("vorla_Lightmap" ... "vorla_DynamicNormal").
enum LightmapTextureSlot
{
    kSlotLightmap = 10,
    kSlotLightmapInd,
    kSlotDynamicLightmap,
    kSlotDynamicDirectionality,
    kSlotDynamicNormal,
};

const StaticLightmapEntry kEmptyStaticEntry = {0, 0};
const RealtimeLightmapEntry kEmptyRealtimeEntry = {0, 0, 0};

// The property id of a built-in texture slot: the texture's name as a property.
int32_t SlotPropertyId(int slot)
{
    FastPropertyName name;
    name.Init(GetBuiltinTexEnvName(slot));
    return name.GetIndex();
}

void BindSlot(int slot, TextureID texture)
{
    if (!IsGfxDevicePresent())
        return;
    BuiltinTexEnvParam& record = GetGfxDevice().GetBuiltinParamValues().AccessTexEnvParam(slot);
    SetTexturePropertyValue(record, texture, 2, SlotPropertyId(slot));
}

// Sets one of two exclusive keyword bits.
void Choose(ShaderKeywordSet& keywords, int on, int off)
{
    keywords.Enable(on);
    keywords.Disable(off);
}

} // namespace

bool NodeUsesLightProbes(const RenderNode& node, int probesAllowed)
{
    const uint32_t usage = (node.rendererFlags & kRendererFlagLightProbeMask) >> kRendererFlagLightProbeShift;
    return usage != kLightProbeUsageOff && probesAllowed == 1 && node.lightmapIndex >= kLightmapIndexNotLightmapped &&
           node.lightmapIndexDynamic >= kLightmapIndexNotLightmapped;
}

void SetupNodeReflectionProbes(const ReflectionProbesData& probes, const RenderNode& node,
                               const RendererReflectionProbeData& defaultData, RendererReflectionProbeData& out)
{
    const uint32_t usage = (node.rendererFlags & kRendererFlagReflectionProbeMask) >> kRendererFlagReflectionProbeShift;
    if (usage == 0) {
        out = defaultData;
        return;
    }
    BlendReflectionProbes(probes, node.reflectionProbeBounds, node.reflectionProbeIndex0, node.reflectionProbeIndex1,
                          static_cast<int32_t>(usage), out);
}

VORLA_DRAW_PATH void SetObjectMatrix(const Matrix4x4f& matrix, uint32_t transformType)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

bool GetSoftVegetation()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softVegetation;
}

int32_t GetReplacementSubShaderIndex(const Shader* materialShader, const ReplacementShaderInfo& replacement,
                                     const SharedMaterialData::TagList& materialTags)
{
    if (replacement.shader == nullptr)
        return materialShader != nullptr ? materialShader->GetActiveSubShaderIndex() : 0;
    if (replacement.tag < 0)
        return 0;
    // The material's own tags are sorted by name id.
    int32_t value = -1;
    const auto found =
        std::lower_bound(materialTags.begin(), materialTags.end(), replacement.tag,
                         [](const std::pair<int32_t, int32_t>& entry, int32_t id) { return entry.first < id; });
    if (found != materialTags.end() && found->first == replacement.tag)
        value = found->second;
    if (value < 0) {
        const ShaderDesc::RuntimeShader* runtime =
            materialShader != nullptr ? materialShader->GetRuntimeShader() : nullptr;
        value = runtime != nullptr ? runtime->GetTagValue(replacement.tag, true) : -1;
        if (value < 0)
            return -1;
    }
    return replacement.shader->FindSubShaderWithTagValue(replacement.tag, value);
}

void SetupNodeLightmaps(const LightmapData& data, uint16_t staticIndex, uint16_t realtimeIndex, ShaderPassState& state)
{
    ShaderKeywordSet& keywords = state.keywords;
    const bool lightmapped = staticIndex < kLightmapIndexNotLightmapped || realtimeIndex != kLightmapIndexNone;
    keywords.Disable(kKeywordDirectionalLightmap);
    keywords.Disable(kKeywordDirectionalSpecularLightmap);
    if (lightmapped && data.mode != 2) {
        if (data.directionalMode == 2)
            keywords.Enable(kKeywordDirectionalSpecularLightmap);
        else if (data.directionalMode == 1)
            keywords.Enable(kKeywordDirectionalLightmap);
    }

    if (staticIndex > kLightmapIndexNotLightmapped - 1) {
        Choose(keywords, kKeywordLightmapOff, kKeywordLightmapOn);
    } else {
        Choose(keywords, kKeywordLightmapOn, kKeywordLightmapOff);
        const StaticLightmapEntry& entry =
            staticIndex < data.staticCount ? data.staticEntries[staticIndex] : kEmptyStaticEntry;
        BindSlot(kSlotLightmap, entry.color);
        BindSlot(kSlotLightmapInd, entry.directional);
    }

    if (realtimeIndex == kLightmapIndexNone) {
        Choose(keywords, kKeywordDynamicLightmapOff, kKeywordDynamicLightmapOn);
    } else {
        Choose(keywords, kKeywordDynamicLightmapOn, kKeywordDynamicLightmapOff);
        const RealtimeLightmapEntry& entry =
            realtimeIndex < data.realtimeCount ? data.realtimeEntries[realtimeIndex] : kEmptyRealtimeEntry;
        BindSlot(kSlotDynamicLightmap, entry.lightmap);
        if (data.directionalMode != 0)
            BindSlot(kSlotDynamicDirectionality, entry.directionality);
        if (data.directionalMode == 2)
            BindSlot(kSlotDynamicNormal, entry.normal);
    }
}

void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& realtimeDecode, ShaderPassState& state)
{
    state.properties.SetVector(gLightmapDecodeName.GetIndex(), staticDecode, 0);
    state.properties.SetVector(gDynamicLightmapDecodeName.GetIndex(), realtimeDecode, 0);
}

void SetTexturePropertyValue(ShaderTextureRecord& slot, TextureID texture, int32_t dimension, int32_t propertyId)
{
    ShaderPropertySheet::SetTexturePropertyValue(slot, texture, dimension, propertyId);
}

void SetTexturePropertyValue(BuiltinTexEnvParam& slot, TextureID texture, int32_t dimension, int32_t propertyId)
{
    // The same check as a sheet's slot, on the device's record.
    ShaderTextureRecord record = {};
    record.declaredDimension = slot.declaredDimension;
    ShaderPropertySheet::SetTexturePropertyValue(record, texture, dimension, propertyId);
    slot.textureID = record.textureId;
    slot.dimension = record.dimension;
}
