// Light probe proxy volumes: a regular grid over a renderer hierarchy sampled from the
// scene's light probes once per frame before the renderers are prepared, so that large
// objects get lighting that varies across them. No volume component class is registered,
// so volumes join the manager's list only from code. Each volume samples into the back one
// of two "LPPV_SHCoefficients" volume textures, uploads it and makes it current, so the
// renderers switch to the new lighting at once.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"

class GameObject;
class Texture3D;

struct LightProbeProxyVolume
{
    // The game object whose hierarchy the volume covers.
    GameObject* gameObject = nullptr;
    int32_t boundingBoxMode = 0; // 0 automatic local, 1 automatic world, 2 custom
    int32_t resolutionMode = 0;  // 0 automatic (from the density), else custom
    int32_t refreshMode = 0;     // 0 automatic, 1 every frame, else on request
    uint32_t customResolution[3] = {4, 4, 4};
    float probeDensity = 1.0f;
    // A size of (+inf, +inf, +inf) is not yet initialised.
    Vector3f customBoundsSize;
    Vector3f customBoundsOrigin;
    bool extentsUnscaled = false;
    Vector3f boundsCenter;
    Vector3f boundsExtents;
    AABB worldBounds;
    uint32_t resolution[3] = {1, 1, 1};
    int16_t volumeIndex = -1;
    bool dirty = true;
    // Instance ids of the two coefficient textures ((4 x resolution.x) x resolution.y x
    // resolution.z texels of four floats) and which of them is current; how many refills
    // there were.
    int32_t textures[2] = {0, 0};
    uint8_t currentTexture = 0;
    int32_t refillCount = 0;

    LightProbeProxyVolume();
    // Destroys the coefficient textures.
    ~LightProbeProxyVolume();
    LightProbeProxyVolume(const LightProbeProxyVolume&) = delete;
    LightProbeProxyVolume& operator=(const LightProbeProxyVolume&) = delete;

    // The texture renderers sample, null before the first refill.
    Texture3D* GetCurrentTexture() const;
};

// What renderers read of a volume this frame, through its volumeIndex.
struct ProxyVolumeRenderData
{
    uint32_t textureID = 0;
    float inverseTextureWidth = 1.0f;
    Vector3f boundsCenter;
    Vector3f extents;
    Matrix4x4f worldToVolume;
    uint8_t localSpace = 1;
};

class LightProbeProxyVolumeManager
{
public:
    // Registers for onLightProbesChanged; the destructor unregisters.
    LightProbeProxyVolumeManager();
    ~LightProbeProxyVolumeManager();

    void AddVolume(LightProbeProxyVolume& volume);
    void RemoveVolume(LightProbeProxyVolume& volume);
    // Once per frame: bounds, resolution and, where needed, the refill of every volume,
    // then its render data.
    void Update();
    // Marks every volume of automatic refresh dirty (the probes changed).
    void MarkAutomaticVolumesDirty();

    bool AreProxyVolumesEnabled() const { return m_ProxyVolumesEnabled; }
    const dynamic_array<ProxyVolumeRenderData>& GetRenderData() const { return m_RenderData; }
    // The volumeIndex of the volume of the game object, -1 when it has none.
    int32_t FindVolumeIndex(const GameObject* gameObject) const;

private:
    dynamic_array<LightProbeProxyVolume*> m_Volumes;
    dynamic_array<ProxyVolumeRenderData> m_RenderData;
    bool m_ProxyVolumesEnabled = false;
};

// The record of a volume without a current texture: the default volume texture, infinite
// extents, the identity matrix.
ProxyVolumeRenderData DefaultProxyVolumeRenderData();
// The device can sample the volumes: volume textures, format 6 or 20, shader level 40.
bool IsProxyVolumeSupported();
// Automatic resolution of one axis: size x density rounded, the nearer power of two (ties
// up), 1 below 2, at most 32.
uint32_t CalculateAutomaticProxyResolution(float size, float density);

// Made by the render settings' class start-up, destroyed by its clean-up.
void CreateLightProbeProxyVolumeManager();
void DestroyLightProbeProxyVolumeManager();
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManagerPtr();
// The per-frame update, from the camera hook before the renderers are prepared.
void UpdateLightProbeProxyVolumes();
