#include "Runtime/lighting/LightProbeProxyVolume.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/GfxDevice/DefaultTextureIDs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/textures/Texture3D.h"

namespace {

LightProbeProxyVolumeManager* gManager = nullptr;
constexpr uint32_t kMaxResolution = 32;
constexpr int32_t kPointsPerItem = 64;
constexpr int kCoefficientTextureHideFlags = 61;
const char* const kCoefficientTextureName = "LPPV_SHCoefficients";

void OnLightProbesChanged()
{
    if (gManager != nullptr)
        gManager->MarkAutomaticVolumesDirty();
}

// The enabled renderers on active game objects of the hierarchy, depth first.
void CollectRenderers(Transform& transform, dynamic_array<Renderer*>& out)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive()) {
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i) {
            Component* component = gameObject->GetComponentAtIndex(i);
            if (component != nullptr && IsDerivedFrom(component, Renderer::kClassID)) {
                Renderer* renderer = static_cast<Renderer*>(component);
                if (renderer->GetEnabled())
                    out.push_back(renderer);
            }
        }
    }
    for (size_t c = 0; c < transform.GetChildCount(); ++c)
        CollectRenderers(*transform.GetChild(c), out);
}

AABB TransformBox(const AABB& box, const Matrix4x4f& m)
{
    MinMaxAABB bounds;
    for (int i = 0; i < 8; ++i) {
        const Vector3f corner = box.m_Center + Vector3f((i & 1) ? box.m_Extent.x : -box.m_Extent.x,
                                                        (i & 2) ? box.m_Extent.y : -box.m_Extent.y,
                                                        (i & 4) ? box.m_Extent.z : -box.m_Extent.z);
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    }
    return AABB((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
}

// The automatic local bounds: the renderers' local boxes in the volume's local space.
AABB AutomaticLocalBounds(Transform& transform, const dynamic_array<Renderer*>& renderers)
{
    const Matrix4x4f worldToLocal = transform.GetWorldToLocalMatrix();
    MinMaxAABB bounds;
    bool any = false;
    for (Renderer* renderer : renderers) {
        renderer->GetWorldAABB(); // brings dirty transform data up to date
        const TransformInfo& info = renderer->GetTransformInfo();
        const AABB box = TransformBox(info.localAABB, worldToLocal * info.worldMatrix);
        bounds.Encapsulate(box.m_Center - box.m_Extent);
        bounds.Encapsulate(box.m_Center + box.m_Extent);
        any = true;
    }
    if (!any)
        return AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    return AABB((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
}

AABB AutomaticWorldBounds(Transform& transform, const dynamic_array<Renderer*>& renderers)
{
    MinMaxAABB bounds;
    bool any = false;
    for (Renderer* renderer : renderers) {
        const AABB& box = renderer->GetWorldAABB();
        if (SqrMagnitude(box.m_Extent) <= 1.1920929e-7f)
            continue;
        bounds.Encapsulate(box.m_Center - box.m_Extent);
        bounds.Encapsulate(box.m_Center + box.m_Extent);
        any = true;
    }
    if (!any)
        return AABB(transform.GetPosition(), Vector3f(0.5f, 0.5f, 0.5f));
    return AABB((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
}

bool SameBox(const AABB& a, const AABB& b)
{
    return a.m_Center == b.m_Center && a.m_Extent == b.m_Extent;
}

// The volume's local-to-world placement of its grid (custom bounds sit at their origin).
Matrix4x4f SamplingMatrix(const LightProbeProxyVolume& volume, Transform& transform)
{
    if (volume.boundingBoxMode == 1)
        return Matrix4x4f();
    Matrix4x4f m = transform.GetLocalToWorldMatrix();
    if (volume.boundingBoxMode == 2) {
        Matrix4x4f origin;
        origin.SetTranslate(volume.customBoundsOrigin);
        m = m * origin;
    }
    return m;
}

// World positions into the volume's bounds space: world-to-local, and for custom bounds
// then translate(-origin), the exact inverse of the sampling placement.
Matrix4x4f WorldToVolumeMatrix(const LightProbeProxyVolume& volume, Transform& transform)
{
    Matrix4x4f m = transform.GetWorldToLocalMatrix();
    if (volume.boundingBoxMode == 2) {
        Matrix4x4f origin;
        origin.SetTranslate(-volume.customBoundsOrigin);
        m = origin * m;
    }
    return m;
}

Texture3D* TextureOf(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->GetClassID() == Texture3D::kClassID ? static_cast<Texture3D*>(object) : nullptr;
}

void DestroyTexture(int32_t& instanceID)
{
    if (Texture3D* texture = TextureOf(instanceID))
        DestroySingleObject(texture);
    instanceID = 0;
}

Texture3D* CreateCoefficientTexture(int width, int height, int depth, TextureFormat format)
{
    auto* texture =
        static_cast<Texture3D*>(CreateObjectByClassID(Texture3D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeAfterLoad(4);
    texture->SetHideFlags(kCoefficientTextureHideFlags);
    texture->SetName(kCoefficientTextureName);
    GLTextureSettings& settings = texture->GetSettings();
    settings.m_FilterMode = 1;
    settings.m_Aniso = 0;
    settings.m_WrapMode = 1;
    if (!texture->InitTexture(width, height, depth, format, false)) {
        DestroySingleObject(texture);
        return nullptr;
    }
    return texture;
}

// Both textures at the volume's size and the format; a texture of another size or format
// is replaced. Returns the back texture, null when one cannot be made.
Texture3D* EnsureTextures(LightProbeProxyVolume& volume, TextureFormat format)
{
    const int width = static_cast<int>(4 * volume.resolution[0]);
    const int height = static_cast<int>(volume.resolution[1]);
    const int depth = static_cast<int>(volume.resolution[2]);
    for (int32_t& id : volume.textures) {
        Texture3D* texture = TextureOf(id);
        if (texture != nullptr && texture->GetDataWidth() == width && texture->GetDataHeight() == height &&
            texture->GetDepth() == depth && texture->GetTextureFormat() == format &&
            texture->GetVolumeData() != nullptr)
            continue;
        DestroyTexture(id);
        texture = CreateCoefficientTexture(width, height, depth, format);
        if (texture == nullptr)
            return nullptr;
        id = texture->GetInstanceID();
    }
    return TextureOf(volume.textures[volume.currentTexture ^ 1]);
}

// One work item of the refill: up to 64 cell centres from its first cell on.
struct RefillContext
{
    const LightProbeProxyVolume* volume;
    float* texels;
    const LightProbes* probes;
    Matrix4x4f toWorld;
    Vector3f minimum;
    Vector3f size;
    int32_t firstHint;
    int32_t cellCount;
    bool format6;
};

void RefillJob(void* userData, uint32_t item)
{
    const RefillContext& c = *static_cast<const RefillContext*>(userData);
    const uint32_t* res = c.volume->resolution;
    int32_t hint = c.firstHint;
    const int32_t first = static_cast<int32_t>(item) * kPointsPerItem;
    const int32_t last = std::min(first + kPointsPerItem, c.cellCount);
    for (int32_t cell = first; cell < last; ++cell) {
        const uint32_t x = static_cast<uint32_t>(cell) % res[0];
        const uint32_t y = (static_cast<uint32_t>(cell) / res[0]) % res[1];
        const uint32_t z = static_cast<uint32_t>(cell) / (res[0] * res[1]);
        const Vector3f local(c.minimum.x + (float(x) + 0.5f) / float(res[0]) * c.size.x,
                             c.minimum.y + (float(y) + 0.5f) / float(res[1]) * c.size.y,
                             c.minimum.z + (float(z) + 0.5f) / float(res[2]) * c.size.z);
        const Vector3f point = c.toWorld.MultiplyPoint3(local);
        SphericalHarmonicsL2 sh;
        if (c.probes != nullptr) {
            float weights[4] = {0, 0, 0, 0};
            float t = 0.0f;
            if (c.probes->m_Data.FindTetrahedron(point, hint, weights, t))
                c.probes->InterpolateCoefficients(hint, weights, 1.0f, sh);
        }
        const size_t rowWidth = 4 * res[0];
        for (uint32_t channel = 0; channel < 3; ++channel) {
            const float* k = sh.sh + channel * 9;
            float* texel = c.texels + ((size_t(z) * res[1] + y) * rowWidth + x + channel * res[0]) * 4;
            if (c.format6) {
                texel[0] = k[3];
                texel[1] = k[1];
                texel[2] = k[2];
                texel[3] = k[0] - k[6];
            } else {
                texel[0] = k[0] - k[6];
                texel[1] = k[3];
                texel[2] = k[1];
                texel[3] = k[2];
            }
        }
    }
}

// Samples the probes into the back texture, uploads it and makes it current.
void Refill(LightProbeProxyVolume& volume, Transform& transform, const dynamic_array<Renderer*>& renderers)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool format6 = caps.textureFormatSupported[kTexFormatARGBFloat];
    Texture3D* back = EnsureTextures(volume, format6 ? kTexFormatARGBFloat : kTexFormatRGBAFloat);
    if (back == nullptr)
        return;
    const uint32_t* res = volume.resolution;
    const int32_t cells = static_cast<int32_t>(res[0] * res[1] * res[2]);
    // The last quarter of each row is never sampled: it stays zero.
    std::memset(back->GetVolumeData(), 0, back->GetDataSize());
    RefillContext context;
    context.volume = &volume;
    context.texels = reinterpret_cast<float*>(back->GetVolumeData());
    const LightProbes* probes = GetSceneLightProbes();
    context.probes = probes != nullptr && probes->GetTetrahedronCount() > 0 ? probes : nullptr;
    context.toWorld = SamplingMatrix(volume, transform);
    context.minimum = volume.boundsCenter - volume.boundsExtents;
    context.size = volume.boundsExtents * 2.0f;
    context.firstHint = renderers.empty() ? -1 : renderers[0]->GetLastLightProbeTetIndex();
    context.cellCount = cells;
    context.format6 = format6;
    JobGroupHandle jobs;
    ScheduleJobForEach(jobs, &RefillJob, &context, (cells + kPointsPerItem - 1) / kPointsPerItem, nullptr, 0);
    WaitForJobGroup(jobs);
    back->Apply(false);
    volume.currentTexture ^= 1;
    ++volume.refillCount;
}

} // namespace

LightProbeProxyVolume::LightProbeProxyVolume()
    : customBoundsSize(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::infinity()),
      boundsExtents(0.5f, 0.5f, 0.5f)
{
}

LightProbeProxyVolume::~LightProbeProxyVolume()
{
    DestroyTexture(textures[0]);
    DestroyTexture(textures[1]);
}

Texture3D* LightProbeProxyVolume::GetCurrentTexture() const
{
    return TextureOf(textures[currentTexture]);
}

ProxyVolumeRenderData DefaultProxyVolumeRenderData()
{
    ProxyVolumeRenderData data;
    data.textureID = GetDefaultTextureID(3);
    const float inf = std::numeric_limits<float>::infinity();
    data.extents = Vector3f(inf, inf, inf);
    return data;
}

uint32_t CalculateAutomaticProxyResolution(float size, float density)
{
    const float clamped = std::clamp(density, 0.01f, 1.0f);
    const float scaled = size * clamped + 0.5f;
    const uint32_t n = scaled > 0.0f ? static_cast<uint32_t>(std::min(scaled, 65536.0f)) : 0u;
    if (n < 2)
        return 1;
    uint32_t power = 1;
    while (power < n)
        power <<= 1;
    uint32_t result = n - power / 2 < power - n ? power / 2 : power;
    if (result < 2)
        result = 1;
    return std::min(result, kMaxResolution);
}

bool IsProxyVolumeSupported()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps.has3DTextures && (caps.textureFormatSupported[6] || caps.textureFormatSupported[20]) &&
           caps.shaderCapsLevel >= 40;
}

LightProbeProxyVolumeManager::LightProbeProxyVolumeManager()
    : m_Volumes(kMemLabelRenderer), m_RenderData(kMemLabelRenderer)
{
    GetEngineCallbacks().onLightProbesChanged.Register(&OnLightProbesChanged);
}

LightProbeProxyVolumeManager::~LightProbeProxyVolumeManager()
{
    GetEngineCallbacks().onLightProbesChanged.Unregister(&OnLightProbesChanged);
}

void LightProbeProxyVolumeManager::AddVolume(LightProbeProxyVolume& volume)
{
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

void LightProbeProxyVolumeManager::RemoveVolume(LightProbeProxyVolume& volume)
{
    auto found = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (found != m_Volumes.end())
        m_Volumes.erase(found);
}

void LightProbeProxyVolumeManager::MarkAutomaticVolumesDirty()
{
    for (LightProbeProxyVolume* volume : m_Volumes)
        if (volume->refreshMode == 0)
            volume->dirty = true;
}

int32_t LightProbeProxyVolumeManager::FindVolumeIndex(const GameObject* gameObject) const
{
    if (!m_ProxyVolumesEnabled || gameObject == nullptr)
        return -1;
    for (const LightProbeProxyVolume* volume : m_Volumes)
        if (volume->gameObject == gameObject)
            return volume->volumeIndex;
    return -1;
}

void LightProbeProxyVolumeManager::Update()
{
    if (m_Volumes.empty())
        return;
    m_RenderData.clear();
    const LightProbes* probes = GetSceneLightProbes();
    m_ProxyVolumesEnabled = probes != nullptr && probes->GetProbeCount() > 0 && IsProxyVolumeSupported();
    for (size_t i = 0; i < m_Volumes.size(); ++i) {
        LightProbeProxyVolume& volume = *m_Volumes[i];
        volume.volumeIndex = static_cast<int16_t>(i);
        Transform* transform = volume.gameObject != nullptr ? volume.gameObject->GetTransform() : nullptr;
        if (transform == nullptr) {
            m_RenderData.push_back(DefaultProxyVolumeRenderData());
            continue;
        }
        dynamic_array<Renderer*> renderers(kMemLabelTempAlloc);
        CollectRenderers(*transform, renderers);

        // Bounds.
        AABB bounds;
        if (volume.boundingBoxMode == 2) {
            if (!std::isfinite(volume.customBoundsSize.x) || !std::isfinite(volume.customBoundsSize.y) ||
                !std::isfinite(volume.customBoundsSize.z)) {
                const AABB automatic = AutomaticLocalBounds(*transform, renderers);
                volume.customBoundsSize = automatic.m_Extent * 2.0f;
                volume.customBoundsOrigin = automatic.m_Center;
            }
            bounds = AABB(Vector3f(0, 0, 0), volume.customBoundsSize * 0.5f);
        } else if (volume.boundingBoxMode == 1) {
            bounds = AutomaticWorldBounds(*transform, renderers);
        } else {
            bounds = AutomaticLocalBounds(*transform, renderers);
        }
        volume.boundsCenter = bounds.m_Center;
        volume.boundsExtents = bounds.m_Extent;
        const AABB world =
            volume.boundingBoxMode == 1 ? bounds : TransformBox(bounds, SamplingMatrix(volume, *transform));
        if (volume.refreshMode == 0 && !SameBox(world, volume.worldBounds))
            volume.dirty = true;
        volume.worldBounds = world;

        // Resolution.
        Vector3f size = bounds.m_Extent * 2.0f;
        if (volume.boundingBoxMode != 1) {
            const Vector3f scale = transform->GetLocalScale();
            size = Vector3f(size.x * std::fabs(scale.x), size.y * std::fabs(scale.y), size.z * std::fabs(scale.z));
        }
        for (int axis = 0; axis < 3; ++axis) {
            uint32_t n;
            if (volume.resolutionMode == 0)
                n = CalculateAutomaticProxyResolution(size[axis], volume.probeDensity);
            else
                n = std::min(volume.customResolution[axis] < 2 ? 1u : volume.customResolution[axis], kMaxResolution);
            if (volume.refreshMode == 0 && n != volume.resolution[axis])
                volume.dirty = true;
            volume.resolution[axis] = n;
        }

        if (m_ProxyVolumesEnabled && (volume.refreshMode == 1 || volume.dirty)) {
            Refill(volume, *transform, renderers);
            volume.dirty = false;
        }

        Texture3D* current = volume.GetCurrentTexture();
        if (current == nullptr) {
            m_RenderData.push_back(DefaultProxyVolumeRenderData());
            continue;
        }
        ProxyVolumeRenderData data;
        data.textureID = current->GetTextureID();
        data.inverseTextureWidth = 1.0f / static_cast<float>(current->GetDataWidth());
        data.boundsCenter = volume.boundsCenter;
        data.extents = volume.boundsExtents;
        // Widened so that the outer cell centres sit on the bounds.
        if (!volume.extentsUnscaled)
            for (int axis = 0; axis < 3; ++axis) {
                const uint32_t n = volume.resolution[axis];
                if (n > 1)
                    data.extents[axis] *= static_cast<float>(n) / static_cast<float>(n - 1);
            }
        data.worldToVolume = WorldToVolumeMatrix(volume, *transform);
        data.localSpace = volume.boundingBoxMode != 1 ? 1 : 0;
        m_RenderData.push_back(data);
    }
}

void CreateLightProbeProxyVolumeManager()
{
    if (gManager == nullptr)
        gManager = VorlaNew<LightProbeProxyVolumeManager>(kMemLabelRenderer);
}

void DestroyLightProbeProxyVolumeManager()
{
    VorlaDelete(gManager, kMemLabelRenderer);
    gManager = nullptr;
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManagerPtr()
{
    return gManager;
}

void UpdateLightProbeProxyVolumes()
{
    if (gManager != nullptr)
        gManager->Update();
}
