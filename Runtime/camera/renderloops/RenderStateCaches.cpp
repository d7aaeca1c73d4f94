#include "Runtime/camera/renderloops/RenderStateCaches.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/lighting/SphericalHarmonicsParams.h"

namespace {

const int32_t kBuiltinMatrixIDBase = int32_t(0x80000000u);
const int32_t kBuiltinTextureIDBase = int32_t(0xC0000000u);
const int kTextureDimension3D = 3;
const int kTextureDimensionCube = 4;
const Vector4f kIdentityST(1.0f, 1.0f, 0.0f, 0.0f);

// Built-in indices of the values the caches send, looked up once.
struct CacheParamIndices
{
    int32_t lightmapST = -1, dynamicLightmapST = -1, lodFade = -1;
    int32_t probeVolumeMin = -1, probeVolumeSizeInv = -1, probeVolumeParams = -1;
    int32_t probeVolumeWorldToObject = -1, probeVolumeSH = -1;
    int keywordPercentage = -1, keywordCrossfade = -1;
    // Per probe slot: HDR, box maximum, box minimum, position, and the cube texture.
    int32_t specCube[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
    int32_t specCubeTexture[2] = {-1, -1};
    CacheParamIndices()
    {
        for (int p = 0; p < 2; ++p) {
            const std::string prefix = "vorla_SpecCube" + std::to_string(p);
            FindBuiltinVectorParam((prefix + "_HDR").c_str(), &specCube[p][0]);
            FindBuiltinVectorParam((prefix + "_BoxMax").c_str(), &specCube[p][1]);
            FindBuiltinVectorParam((prefix + "_BoxMin").c_str(), &specCube[p][2]);
            FindBuiltinVectorParam((prefix + "_ProbePosition").c_str(), &specCube[p][3]);
            FindBuiltinTexEnvParam(prefix.c_str(), &specCubeTexture[p]);
        }
        FindBuiltinVectorParam("vorla_LightmapST", &lightmapST);
        FindBuiltinVectorParam("vorla_DynamicLightmapST", &dynamicLightmapST);
        FindBuiltinVectorParam("vorla_LODFade", &lodFade);
        FindBuiltinVectorParam("vorla_ProbeVolumeMin", &probeVolumeMin);
        FindBuiltinVectorParam("vorla_ProbeVolumeSizeInv", &probeVolumeSizeInv);
        FindBuiltinVectorParam("vorla_ProbeVolumeParams", &probeVolumeParams);
        FindBuiltinMatrixParam("vorla_ProbeVolumeWorldToObject", &probeVolumeWorldToObject);
        FindBuiltinTexEnvParam("vorla_ProbeVolumeSH", &probeVolumeSH);
        keywordPercentage = GetShaderKeywordIndex("LOD_FADE_PERCENTAGE");
        keywordCrossfade = GetShaderKeywordIndex("LOD_FADE_CROSSFADE");
    }
};

const CacheParamIndices& Indices()
{
    static const CacheParamIndices s_Indices;
    return s_Indices;
}

void SetVector(GfxDevice& device, DrawBatcher* batcher, int32_t index, const Vector4f& value)
{
    if (index < 0)
        return;
    device.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(index), value);
    if (batcher != nullptr)
        batcher->GetPendingValues().SetVector(GetBuiltinShaderVectorID(static_cast<BuiltinShaderVectorParam>(index)),
                                              value, 0);
}

Vector4f LODFadeVector(float fade)
{
    const float magnitude = std::fabs(fade);
    const float steps = std::floor(16.0f * magnitude);
    const float q = steps > 15.0f ? 0.9375f : steps * 0.0625f;
    return Vector4f(magnitude, q, 0.0f, 0.0f);
}

} // namespace

LightProbeProxyVolumeRecord LightProbeProxyVolumeRecord::Default()
{
    LightProbeProxyVolumeRecord record;
    const float inf = std::numeric_limits<float>::infinity();
    record.extents = Vector3f(inf, inf, inf);
    record.worldToVolume.SetIdentity();
    return record;
}

int LODFadeSign(float fade)
{
    return fade == 0.0f ? 0 : (fade < 0.0f ? -1 : 1);
}

void SetLODFadeKeywords(ShaderPassState& state, int sign)
{
    const CacheParamIndices& ids = Indices();
    if (ids.keywordPercentage < 0 || ids.keywordCrossfade < 0)
        return;
    state.keywords.Disable(ids.keywordPercentage);
    state.keywords.Disable(ids.keywordCrossfade);
    if (sign < 0)
        state.keywords.Enable(ids.keywordPercentage);
    else if (sign > 0)
        state.keywords.Enable(ids.keywordCrossfade);
}

void SetLODFadeDirect(GfxDevice& device, ShaderPassState& state, float fade)
{
    SetVector(device, nullptr, Indices().lodFade, LODFadeVector(fade));
    SetLODFadeKeywords(state, LODFadeSign(fade));
}

// ---- lightmap scale-offsets ----------------------------------------------------------------

void LightmapSTCache::Init(GfxDevice& device, DrawBatcher& batcher)
{
    m_Device = &device;
    m_Batcher = &batcher;
    m_Identity = true;
    SetVector(device, nullptr, Indices().lightmapST, kIdentityST);
    SetVector(device, nullptr, Indices().dynamicLightmapST, kIdentityST);
}

VORLA_DRAW_PATH void LightmapSTCache::Apply(const RenderNode& node)
{
    const bool noLightmaps = node.lightmapIndex > 0xFFFD && node.lightmapIndexDynamic > 0xFFFD;
    if (noLightmaps || node.staticBatchIndex != 0) {
        if (m_Identity)
            return;
        m_Batcher->Flush();
        SetVector(*m_Device, m_Batcher, Indices().lightmapST, kIdentityST);
        SetVector(*m_Device, m_Batcher, Indices().dynamicLightmapST, kIdentityST);
        m_Identity = true;
        return;
    }
    m_Identity = false;
    m_Batcher->Flush();
    SetVector(*m_Device, m_Batcher, Indices().lightmapST, node.lightmapST);
    SetVector(*m_Device, m_Batcher, Indices().dynamicLightmapST, node.lightmapSTDynamic);
}

// ---- LOD fade ------------------------------------------------------------------------------

void LODFadeCache::Init(GfxDevice& device, DrawBatcher& batcher)
{
    m_Device = &device;
    m_Batcher = &batcher;
    m_Fade = 0.0f;
    SetVector(device, nullptr, Indices().lodFade, Vector4f(0, 0, 0, 0));
}

VORLA_DRAW_PATH void LODFadeCache::Apply(float fade)
{
    const int sign = LODFadeSign(fade);
    if (sign == LODFadeSign(m_Fade)) {
        if (sign == 0)
            return;
        if (sign < 0 && std::fabs(fade - m_Fade) <= 1e-6f)
            return;
        if (sign > 0 && int(16.0f * fade) == int(16.0f * m_Fade))
            return;
    }
    m_Batcher->Flush();
    SetVector(*m_Device, m_Batcher, Indices().lodFade, LODFadeVector(fade));
    m_Fade = fade;
}

// ---- light-probe proxy volume --------------------------------------------------------------

void ProbeVolumeCache::Init(GfxDevice& device, DrawBatcher& batcher)
{
    m_Device = &device;
    m_Batcher = &batcher;
    m_Index = 0xFFFF;
    m_Record = LightProbeProxyVolumeRecord::Default();
    DrawBatcher* saved = m_Batcher;
    m_Batcher = nullptr; // the initial values go to the device block only
    Send(false, Vector3f(1, 1, 1));
    m_Batcher = saved;
}

void ProbeVolumeCache::Apply(uint16_t index)
{
    m_Batcher->Flush();
    m_Index = index;
    const bool useVolume = index != 0xFFFF;
    Vector3f sizeInverse(1, 1, 1);
    const Vector3f& e = m_Record.extents;
    if (useVolume && e.x * e.x + e.y * e.y + e.z * e.z > 9.9999994e-11f)
        sizeInverse = Vector3f(0.5f / e.x, 0.5f / e.y, 0.5f / e.z);
    Send(useVolume, sizeInverse);
}

void ProbeVolumeCache::Send(bool useVolume, const Vector3f& sizeInverse)
{
    const CacheParamIndices& ids = Indices();
    const Vector3f min = m_Record.center - m_Record.extents;
    SetVector(*m_Device, m_Batcher, ids.probeVolumeMin, Vector4f(min.x, min.y, min.z, 0.0f));
    SetVector(*m_Device, m_Batcher, ids.probeVolumeSizeInv, Vector4f(sizeInverse.x, sizeInverse.y, sizeInverse.z, 0));
    SetVector(*m_Device, m_Batcher, ids.probeVolumeParams,
              Vector4f(useVolume ? 1.0f : 0.0f, m_Record.flag != 0 ? 1.0f : 0.0f, m_Record.parameter, 0.0f));
    BuiltinShaderParamValues& block = m_Device->GetBuiltinParamValues();
    if (ids.probeVolumeWorldToObject >= 0) {
        block.SetMatrixParam(static_cast<BuiltinShaderMatrixParam>(ids.probeVolumeWorldToObject),
                             m_Record.worldToVolume);
        if (m_Batcher != nullptr)
            m_Batcher->GetPendingValues().SetMatrix(kBuiltinMatrixIDBase + ids.probeVolumeWorldToObject,
                                                    m_Record.worldToVolume, 0);
    }
    if (ids.probeVolumeSH >= 0) {
        BuiltinTexEnvParam& slot = block.AccessTexEnvParam(ids.probeVolumeSH);
        slot.textureID = m_Record.texture;
        slot.dimension = kTextureDimension3D;
        if (m_Batcher != nullptr)
            m_Batcher->GetPendingValues().SetTextureID(kBuiltinTextureIDBase + ids.probeVolumeSH, m_Record.texture,
                                                       kTextureDimension3D);
    }
}

void FetchProbeVolumeRecord(const LightProbeProxyVolumeRecord* records, int32_t count, int32_t index,
                            LightProbeProxyVolumeRecord& out)
{
    if (index < 0 || index >= count)
        return;
    out = records[index];
}

// ---- reflection probes ---------------------------------------------------------------------

void ReflectionProbeCache::Init(GfxDevice& device, DrawBatcher& batcher)
{
    m_Device = &device;
    m_Batcher = nullptr; // the initial values go to the device block only
    std::memset(static_cast<void*>(&m_State), 0, sizeof(m_State));
    Send(m_State);
    m_Batcher = &batcher;
}

VORLA_DRAW_PATH void ReflectionProbeCache::Apply(const RendererReflectionProbeData& data)
{
    if (std::memcmp(&data, &m_State, sizeof(m_State)) == 0)
        return;
    m_Batcher->Flush();
    std::memcpy(static_cast<void*>(&m_State), &data, sizeof(m_State));
    Send(data);
}

void ReflectionProbeCache::Send(const RendererReflectionProbeData& data)
{
    const CacheParamIndices& ids = Indices();
    BuiltinShaderParamValues& block = m_Device->GetBuiltinParamValues();
    for (int p = 0; p < 2; ++p) {
        const ReflectionProbeSlot& slot = data.probes[p];
        const Vector3f max = slot.center + slot.extents;
        const Vector3f min = slot.center - slot.extents;
        SetVector(*m_Device, m_Batcher, ids.specCube[p][0], slot.decodeValues);
        SetVector(*m_Device, m_Batcher, ids.specCube[p][1], Vector4f(max.x, max.y, max.z, 1.0f));
        SetVector(*m_Device, m_Batcher, ids.specCube[p][2], Vector4f(min.x, min.y, min.z, p == 0 ? data.blend : 1.0f));
        SetVector(*m_Device, m_Batcher, ids.specCube[p][3],
                  Vector4f(slot.position.x, slot.position.y, slot.position.z, slot.boxProjection));
        if (ids.specCubeTexture[p] >= 0) {
            BuiltinTexEnvParam& texture = block.AccessTexEnvParam(ids.specCubeTexture[p]);
            texture.textureID = slot.deviceTexture;
            texture.dimension = kTextureDimensionCube;
            if (m_Batcher != nullptr)
                m_Batcher->GetPendingValues().SetTextureID(kBuiltinTextureIDBase + ids.specCubeTexture[p],
                                                           slot.deviceTexture, kTextureDimensionCube);
        }
    }
}

// ---- SH constants --------------------------------------------------------------------------

void SHConstantCache::Init(GfxDevice& device, DrawBatcher& batcher)
{
    m_Device = &device;
    m_Batcher = &batcher;
    std::memset(m_Coefficients, 0, sizeof(m_Coefficients));
    ApplySphericalHarmonics(device.GetBuiltinParamValues(), m_Coefficients);
}

VORLA_DRAW_PATH void SHConstantCache::Apply(const float* coefficients)
{
    if (std::memcmp(coefficients, m_Coefficients, sizeof(m_Coefficients)) == 0)
        return;
    m_Batcher->Flush();
    std::memcpy(m_Coefficients, coefficients, sizeof(m_Coefficients));
    ApplySphericalHarmonics(m_Device->GetBuiltinParamValues(), coefficients);
    ApplySphericalHarmonics(m_Batcher->GetPendingValues(), coefficients);
}
