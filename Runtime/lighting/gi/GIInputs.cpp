// The GI solver's light and environment inputs, detected by hashes so that an unchanged
// scene sends nothing.
#include "Runtime/lighting/gi/GIInputs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/hash/SpookyHash.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/lighting/gi/UpdateGILight.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

constexpr uint32_t kEnvironmentConstant = 0x0C02C18Au;

// The bytes hashed with the hash so far as the seeds.
Hash128 Fold(const void* bytes, size_t length, const Hash128& seed)
{
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    std::memcpy(&h1, seed.bytes, 8);
    std::memcpy(&h2, seed.bytes + 8, 8);
    SpookyHash128(bytes, length, h1, h2);
    Hash128 result;
    std::memcpy(result.bytes, &h1, 8);
    std::memcpy(result.bytes + 8, &h2, 8);
    return result;
}

template <class T> Hash128 FoldValue(const T& value, const Hash128& seed)
{
    return Fold(&value, sizeof(value), seed);
}

// trunc(v * 1000 + 0.5), kept inside 32 bits.
int32_t RoundThousandths(float v)
{
    const double scaled = double(v) * 1000.0 + 0.5;
    if (!(scaled > -2147483648.0))
        return INT32_MIN;
    if (!(scaled < 2147483647.0))
        return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

// The colour's channels times the intensity in linear space, alpha times the intensity.
ColorRGBA ToLinearScaled(const ColorRGBA& colour, float intensity)
{
    return ColorRGBA(GammaToLinearSpace(colour.r * intensity), GammaToLinearSpace(colour.g * intensity),
                     GammaToLinearSpace(colour.b * intensity), colour.a * intensity);
}

// The sun's direction: its transform applied to (0, 0, -1), else (0, 0, -1).
Vector3f SunDirection(const RenderSettings& settings)
{
    const Light* sun = settings.GetSun();
    if (sun == nullptr)
        return Vector3f(0, 0, -1);
    const Vector3f forward = sun->GetLightData().localToWorld.GetAxisZ();
    return Vector3f(-forward.x, -forward.y, -forward.z);
}

int32_t LinearFlag()
{
    return GetActiveColorSpace() == 1 ? 1 : 0;
}

Hash128 ComputeAmbientHash(const RenderSettings& settings)
{
    const float intensity = settings.GetAmbientIntensity();
    if (intensity <= 0.0f)
        return Hash128();
    const int32_t linear = LinearFlag();
    Material* skybox = settings.GetSkyboxMaterial();
    if (settings.GetAmbientMode() == RenderSettings::kAmbientSkybox && skybox != nullptr) {
        const Vector3f d = SunDirection(settings);
        const int32_t rounded[3] = {RoundThousandths(d.x), RoundThousandths(d.y), RoundThousandths(d.z)};
        const Hash128 direction = Fold(rounded, sizeof(rounded), Hash128());
        Hash128 hash = Fold(direction.bytes, 16, HashMaterialProperties(skybox));
        hash = FoldValue(linear, hash);
        hash = FoldValue(intensity, hash);
        return FoldValue(kEnvironmentConstant, hash);
    }
    Hash128 hash;
    if (settings.GetAmbientMode() == RenderSettings::kAmbientTrilight) {
        const ColorRGBA colours[3] = {ToLinearScaled(settings.GetAmbientSkyColor(), intensity),
                                      ToLinearScaled(settings.GetAmbientEquatorColor(), intensity),
                                      ToLinearScaled(settings.GetAmbientGroundColor(), intensity)};
        for (const ColorRGBA& colour : colours)
            hash = FoldValue(colour, hash);
        hash = FoldValue(linear, hash);
    } else {
        const ColorRGBA sky = ToLinearScaled(settings.GetAmbientSkyColor(), intensity);
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f) {
            hash = FoldValue(sky, hash);
            hash = FoldValue(linear, hash);
        }
    }
    hash = FoldValue(intensity, hash);
    return FoldValue(kEnvironmentConstant, hash);
}

// One texel's bytes of the record of a saved property: its name, then the value.
template <class T> Hash128 PropertyRecord(int32_t id, const T& value)
{
    FastPropertyName name;
    name.m_Index = id;
    const char* text = name.GetName();
    const size_t length = std::strlen(text);
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.resize_uninitialized(length + sizeof(T));
    std::memcpy(bytes.data(), text, length);
    std::memcpy(bytes.data() + length, &value, sizeof(T));
    return Fold(bytes.data(), bytes.size(), Hash128());
}

} // namespace

Hash128 ComputeLightHash(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    Hash128 hash = FoldValue(data.m_Type, Hash128());
    Matrix4x4f matrix = data.localToWorld;
    if (data.m_Type == kLightDirectional) {
        matrix.Get(0, 3) = 0.0f;
        matrix.Get(1, 3) = 0.0f;
        matrix.Get(2, 3) = 0.0f;
        matrix.Get(3, 3) = 1.0f;
    }
    int32_t rounded[16];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            rounded[column * 4 + row] = RoundThousandths(matrix.Get(row, column));
    const Hash128 matrixHash = Fold(rounded, sizeof(rounded), Hash128());
    hash = Fold(matrixHash.bytes, 16, hash);
    hash = FoldValue(data.GetRange(), hash);
    hash = FoldValue(data.m_SpotAngle, hash);
    hash = FoldValue(data.m_Color, hash);
    hash = FoldValue(data.m_Intensity, hash);
    hash = FoldValue(light.GetBounceIntensity(), hash);
    hash = FoldValue(data.m_Shadows.m_Type, hash);
    const uint8_t zeros[16] = {};
    hash = Fold(zeros, 4, hash);
    hash = Fold(zeros, 4, hash);
    return Fold(zeros, 8, hash);
}

void CollectGILights(int32_t mask, dynamic_array<Light*>& out)
{
    out.clear();
    LightManager* lights = GetLightManagerPtr();
    if (lights == nullptr)
        return;
    for (Light* light = lights->GetFirst(); light != nullptr; light = LightManager::GetNext(*light)) {
        GameObject* gameObject = light->GetGameObjectPtr();
        if (!light->GetEnabled() || gameObject == nullptr || !gameObject->IsActive())
            continue;
        const SharedLightData& data = light->GetLightData();
        const int32_t bits = data.m_Type == kLightArea ? 2 : data.m_Lightmapping;
        if ((bits & mask) == bits)
            out.push_back(light);
    }
}

Hash128 HashMaterialProperties(const Material* material)
{
    if (material == nullptr)
        return Hash128();
    const VorlaPropertySheet& saved = material->GetSavedProperties();
    dynamic_array<Hash128> records(kMemLabelTempAlloc);
    for (const auto& entry : saved.m_TexEnvs) {
        const Hash128 scale = PropertyRecord(entry.first, entry.second.m_Scale);
        records.push_back(FoldValue(entry.second.m_Offset, scale));
    }
    for (const auto& entry : saved.m_Floats)
        records.push_back(PropertyRecord(entry.first, entry.second));
    for (const auto& entry : saved.m_Colors)
        records.push_back(PropertyRecord(entry.first, entry.second));
    std::sort(records.begin(), records.end(), Hash128WordLess());
    Hash128 hash = records.empty() ? Hash128() : Fold(records.data(), records.size() * 16, Hash128());
    hash = FoldValue(material->GetLightmapFlags(), hash);
    const EngineString& keywords = material->GetShaderKeywords();
    return Fold(keywords.c_str(), keywords.size(), hash);
}

Hash128 ComputeEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (!GetGISettings().NeedsRealtimeGI() || settings == nullptr)
        return Hash128();
    return ComputeAmbientHash(*settings);
}

void ConvertEnvironmentFace(const void* pixels, int32_t format, uint32_t n, int32_t face, float intensity,
                            float* buffer)
{
    if (pixels == nullptr || buffer == nullptr || face < 0 || face > 5 || (format != 5 && format != 6))
        return;
    const size_t count = size_t(n) * n;
    float* out = buffer + size_t(face) * count * 4;
    const bool linear = GetActiveColorSpace() == 1;
    for (size_t t = 0; t < count; ++t) {
        for (int c = 0; c < 3; ++c) {
            float v;
            if (format == 5) {
                v = GammaToLinearSpace((intensity * 0.003921569f) *
                                       float(static_cast<const uint8_t*>(pixels)[t * 4 + 1 + c]));
            } else {
                const float value = static_cast<const float*>(pixels)[t * 4 + 1 + c];
                v = linear ? GammaToLinearSpace(intensity * LinearToGammaSpace(value))
                           : GammaToLinearSpace(intensity * value);
            }
            out[t * 4 + c] = v;
        }
        out[t * 4 + 3] = 1.0f;
    }
}

namespace {

// Views from the cube's centre: right, up and forward of each face.
const float kFaceViews[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// The sky alone around the origin into the buffer's six faces, read back at 8 bits.
bool RenderSkyboxCube(uint32_t n, float* buffer, Material& sky, float intensity)
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    if (!IsGfxDevicePresent() || pool == nullptr || n > 1024)
        return false;
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() == kGfxRendererNull)
        return false;
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    RenderTexture* target = pool->GetTemporary(int(n), int(n), 16, 0, 0, 1, 0, 1);
    if (target != nullptr && !target->IsCreated() && !target->Create()) {
        pool->ReleaseTemporary(target);
        target = nullptr;
    }
    if (target == nullptr) {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(perspective);
    device.SetWorldMatrix(Matrix4x4f());
    SetupSkyboxLightParams(device);
    const Shader* shader = sky.GetShader();
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const bool sixSided = runtime != nullptr && sky.GetPassCount() == 6 && !runtime->hasPerLightPasses;
    static const int kSixSidedFace[6] = {2, 3, 4, 5, 0, 1};
    dynamic_array<uint8_t> rgba(kMemLabelTempAlloc);
    dynamic_array<uint8_t> argb(kMemLabelTempAlloc);
    rgba.ResizeFilled(size_t(n) * n * 4, 0, false);
    argb.ResizeFilled(size_t(n) * n * 4, 0, false);
    bool read = true;
    for (int face = 0; face < 6 && read; ++face) {
        const float(*axes)[3] = kFaceViews[face];
        Matrix4x4f faceView;
        faceView.SetRows(Vector3f(axes[0][0], axes[0][1], axes[0][2]), Vector3f(axes[1][0], axes[1][1], axes[1][2]),
                         Vector3f(axes[2][0], axes[2][1], axes[2][2]));
        device.SetViewMatrix(faceView);
        device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
        if (sixSided)
            DrawSixSidedSkyboxFace(sky, kSixSidedFace[face]);
        else
            DrawSkyboxSphere(sky);
        read = device.ReadbackImage(0, 0, int(n), int(n), rgba.data());
        // Rows come bottom first: the face's image is stored top first, alpha first.
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                const uint8_t* from = &rgba[(size_t(n - 1 - y) * n + x) * 4];
                uint8_t* to = &argb[(size_t(y) * n + x) * 4];
                to[0] = from[3];
                to[1] = from[0];
                to[2] = from[1];
                to[3] = from[2];
            }
        ConvertEnvironmentFace(argb.data(), 5, n, face, intensity, buffer);
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    pool->ReleaseTemporary(target);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    if (beganFrame)
        device.EndFrame();
    return read;
}

} // namespace

bool RenderEnvironmentCube(uint32_t n, float* buffer)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (buffer == nullptr || settings == nullptr || n == 0)
        return false;
    const float intensity = settings->GetAmbientIntensity();
    const size_t count = size_t(n) * n;
    if (settings->GetAmbientMode() == RenderSettings::kAmbientSkybox && settings->GetSkyboxMaterial() != nullptr)
        return RenderSkyboxCube(n, buffer, *settings->GetSkyboxMaterial(), intensity);
    if (settings->GetAmbientMode() == RenderSettings::kAmbientTrilight) {
        // +x, -x, +y (sky), -y (ground), +z, -z: the horizontal faces take the equator.
        const ColorRGBA* colours[6] = {&settings->GetAmbientEquatorColor(), &settings->GetAmbientEquatorColor(),
                                       &settings->GetAmbientSkyColor(),     &settings->GetAmbientGroundColor(),
                                       &settings->GetAmbientEquatorColor(), &settings->GetAmbientEquatorColor()};
        dynamic_array<uint8_t> face(kMemLabelTempAlloc);
        face.resize_uninitialized(count * 4);
        for (int f = 0; f < 6; ++f) {
            const ColorRGBA& c = *colours[f];
            const float values[4] = {c.a * intensity, c.r * intensity, c.g * intensity, c.b * intensity};
            uint8_t texel[4];
            for (int i = 0; i < 4; ++i)
                texel[i] = static_cast<uint8_t>(std::clamp(values[i], 0.0f, 1.0f) * 255.0f + 0.5f);
            for (size_t t = 0; t < count; ++t)
                std::memcpy(face.data() + t * 4, texel, 4);
            ConvertEnvironmentFace(face.data(), 5, n, f, 1.0f, buffer);
        }
        return true;
    }
    const ColorRGBA sky = ToLinearScaled(settings->GetAmbientSkyColor(), intensity);
    for (size_t t = 0; t < count * 6; ++t) {
        buffer[t * 4 + 0] = sky.r;
        buffer[t * 4 + 1] = sky.g;
        buffer[t * 4 + 2] = sky.b;
        buffer[t * 4 + 3] = sky.a;
    }
    return true;
}

void EnlightenRuntimeManager::UpdateEnvironment()
{
    const Hash128 hash = ComputeEnvironmentHash();
    if (hash == m_EnvironmentHash || m_UpdateManager == nullptr)
        return;
    bool rendered = false;
    if (hash != Hash128()) {
        const uint32_t size = 96u * m_EnvironmentResolution * m_EnvironmentResolution;
        if (size != m_EnvironmentBufferSize || m_EnvironmentBuffer == nullptr) {
            if (m_EnvironmentBuffer != nullptr)
                VORLA_FREE(kMemLabelGI, m_EnvironmentBuffer);
            m_EnvironmentBuffer = static_cast<float*>(VORLA_MALLOC_NULL(kMemLabelGI, size));
            m_EnvironmentBufferSize = m_EnvironmentBuffer != nullptr ? size : 0;
        }
        rendered = RenderEnvironmentCube(m_EnvironmentResolution, m_EnvironmentBuffer);
        if (rendered)
            m_UpdateManager->SetEnvironment(m_EnvironmentGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
        else
            m_UpdateManager->SetEnvironmentNoData(m_EnvironmentGuid);
    } else {
        m_UpdateManager->SetEnvironmentNoData(m_EnvironmentGuid);
    }
    m_UpdateManager->MarkAllDirty();
    // An environment that could not be rendered is tried again next frame.
    if (rendered || hash == Hash128())
        m_EnvironmentHash = hash;
}

void EnlightenRuntimeManager::UpdateLights()
{
    dynamic_array<Light*> lights(kMemLabelTempAlloc);
    CollectGILights(kLightmappingRealtime, lights);
    HashedSortedVector<GILightEntry> current(kMemLabelTempAlloc);
    for (Light* light : lights) {
        GILightEntry entry;
        entry.hash = ComputeLightHash(*light);
        entry.instanceID = uint32_t(light->GetInstanceID());
        current.push_back(entry);
    }
    dynamic_array<GILightEntry> added(kMemLabelTempAlloc);
    dynamic_array<GILightEntry> removed(kMemLabelTempAlloc);
    if (HashedSortedVector<GILightEntry>::Diff(m_Lights, current, &added, &removed) == 0)
        return;
    for (const GILightEntry& entry : removed) {
        m_UpdateManager->RemoveLight(Geo::GeoGuid::FromBytes(entry.hash.bytes));
        m_Lights.erase(entry.hash);
    }
    for (const GILightEntry& entry : added) {
        m_Lights.push_back(entry);
        Object* object = Object::IDToPointer(int32_t(entry.instanceID));
        Light* light =
            object != nullptr && IsDerivedFrom(object, Light::kClassID) ? static_cast<Light*>(object) : nullptr;
        UpdateGILight(entry.hash, light, m_UpdateManager);
    }
}
