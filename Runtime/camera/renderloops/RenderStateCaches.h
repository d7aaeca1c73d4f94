// Per-chunk caches of the built-in values that depend on the drawn node: lightmap
// scale-offsets, LOD fade, light-probe proxy volume, reflection probes and SH constants. Each remembers what
// it sent last and sends only changes; sending flushes the batcher first so that batched
// draws keep the values they were collected with. Values go into the device's built-in
// block and, as pending values, into the batcher's sheet.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/lighting/RendererReflectionProbeData.h"

class DrawBatcher;
class GfxDevice;
class ShaderPassState;
struct RenderNode;

// One light-probe proxy volume as the frame keeps it.
struct LightProbeProxyVolumeRecord
{
    TextureID texture = 0;
    float parameter = 1.0f;
    Vector3f center = Vector3f(0, 0, 0);
    Vector3f extents;
    Matrix4x4f worldToVolume;
    uint8_t flag = 1;

    // Built-in default 3D texture, centre 0, extents +infinity, identity.
    static LightProbeProxyVolumeRecord Default();
};

// The pass state's LOD fade keywords: both cleared, then -1 sets "LOD_FADE_PERCENTAGE" and
// +1 "LOD_FADE_CROSSFADE".
void SetLODFadeKeywords(ShaderPassState& state, int sign);
// "vorla_LODFade" in the device block only, and the keywords from the fade's sign.
void SetLODFadeDirect(GfxDevice& device, ShaderPassState& state, float fade);
// 0 for either zero, -1 negative, +1 positive.
int LODFadeSign(float fade);

class LightmapSTCache
{
public:
    // Both scale-offsets (1, 1, 0, 0) in the device block.
    void Init(GfxDevice& device, DrawBatcher& batcher);
    void Apply(const RenderNode& node);

private:
    GfxDevice* m_Device = nullptr;
    DrawBatcher* m_Batcher = nullptr;
    bool m_Identity = true;
};

class LODFadeCache
{
public:
    void Init(GfxDevice& device, DrawBatcher& batcher);
    void Apply(float fade);

private:
    GfxDevice* m_Device = nullptr;
    DrawBatcher* m_Batcher = nullptr;
    float m_Fade = 0.0f;
};

class ProbeVolumeCache
{
public:
    void Init(GfxDevice& device, DrawBatcher& batcher);
    // Called when the node's volume index differs from LastIndex(); 0xFFFF for none. The
    // values come from the current record.
    void Apply(uint16_t index);
    uint16_t LastIndex() const { return m_Index; }
    LightProbeProxyVolumeRecord& CurrentRecord() { return m_Record; }

private:
    void Send(bool useVolume, const Vector3f& sizeInverse);

    GfxDevice* m_Device = nullptr;
    DrawBatcher* m_Batcher = nullptr;
    uint16_t m_Index = 0xFFFF;
    LightProbeProxyVolumeRecord m_Record;
};

// Index -1 leaves the record as it is.
void FetchProbeVolumeRecord(const LightProbeProxyVolumeRecord* records, int32_t count, int32_t index,
                            LightProbeProxyVolumeRecord& out);

// The two reflection probes of the drawn node: "vorla_SpecCube0" and "vorla_SpecCube1"
// (cubes) with their decode values, box corners (the first box's minimum carries the blend)
// and probe positions (w: box projection).
class ReflectionProbeCache
{
public:
    // An all-zero state's values into the device block.
    void Init(GfxDevice& device, DrawBatcher& batcher);
    // Sends the state when it differs byte for byte from the last one sent.
    void Apply(const RendererReflectionProbeData& data);

private:
    void Send(const RendererReflectionProbeData& data);

    GfxDevice* m_Device = nullptr;
    DrawBatcher* m_Batcher = nullptr;
    RendererReflectionProbeData m_State;
};

class SHConstantCache
{
public:
    // Zero coefficients; the zero probe's vectors into the device block.
    void Init(GfxDevice& device, DrawBatcher& batcher);
    // Sends the 27 coefficients (9 per channel, red first) when they differ from the last.
    void Apply(const float* coefficients);

private:
    GfxDevice* m_Device = nullptr;
    DrawBatcher* m_Batcher = nullptr;
    float m_Coefficients[27] = {};
};
