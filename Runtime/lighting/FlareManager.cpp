#include "Runtime/lighting/FlareManager.h"

#include <cmath>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/ColorBytes.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/RaycastInterface.h"
#include "Runtime/lighting/BlockGeometryJobs.h"
#include "Runtime/lighting/BuiltinSettingMaterial.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/Texture.h"

namespace {

FlareManager* gFlareManager = nullptr;
Material* gFlareMaterial = nullptr;
StaticVertexFormat s_FlareFormat(kFlareVertexChannels);
FastPropertyName s_FlareTextureName("_FlareTexture");

// One visibility job's slots, with what the job needs of the camera.
struct FlareVisibilityRecord
{
    int32_t count = 0;
    const FlareSlot* slots[kFlareSlotsPerVisibilityJob];
    float* fades[kFlareSlotsPerVisibilityJob];
    Vector3f viewport[kFlareSlotsPerVisibilityJob];
    float steps[kFlareSlotsPerVisibilityJob]; // fade speed times the frame's delta
    float farClip = 0.0f;
    Vector3f cameraPosition;
    IRaycast* raycast = nullptr;
};

void FlareVisibilityJob(void* data, uint32_t index)
{
    FlareVisibilityRecord& record = static_cast<FlareVisibilityRecord*>(data)[index];
    for (int32_t i = 0; i < record.count; ++i) {
        const FlareSlot& slot = *record.slots[i];
        const Vector3f& p = record.viewport[i];
        // A point behind the camera projects into the screen mirrored: it is not in view.
        const bool inDepth = slot.directional || (p.z > 0.0f && p.z < record.farClip);
        float target = inDepth && p.x > 0.0f && p.x < 1.0f && p.y > 0.0f && p.y < 1.0f ? 1.0f : 0.0f;
        if (target == 1.0f && record.raycast != nullptr) {
            Vector3f direction;
            float length;
            if (slot.directional) {
                direction = -slot.position;
                length = 10000.0f;
            } else {
                direction = slot.position - record.cameraPosition;
                length = Magnitude(direction);
            }
            const float magnitude = Magnitude(direction);
            if (magnitude > 1e-6f) {
                RaycastHit hit;
                const Ray ray(record.cameraPosition, direction / magnitude);
                if (record.raycast->Raycast(ray, static_cast<int>(~slot.ignoreLayers), 0, hit, length))
                    target = 0.0f;
            }
        }
        *record.fades[i] = StepFlareFade(*record.fades[i], target, record.steps[i]);
    }
}

uint8_t LinearByte(uint8_t value)
{
    const float linear = GammaToLinearSpace(static_cast<float>(value) / 255.0f);
    const float scaled = std::floor(linear * 255.0f + 0.5f);
    return static_cast<uint8_t>(scaled < 0.0f ? 0.0f : (scaled > 255.0f ? 255.0f : scaled));
}

} // namespace

float StepFlareFade(float value, float target, float step)
{
    if (target > value)
        return value + step < 1.0f ? value + step : 1.0f;
    if (target < value)
        return value - 0.5f * step > 0.0f ? value - 0.5f * step : 0.0f;
    return value;
}

int32_t FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Slots.size(); ++i) {
        if (m_Slots[i].used)
            continue;
        m_Slots[i].used = true;
        for (auto& entry : m_Fades)
            entry.second[i] = 0.0f;
        return static_cast<int32_t>(i);
    }
    m_Slots.push_back(FlareSlot());
    for (auto& entry : m_Fades)
        entry.second.push_back(0.0f);
    return static_cast<int32_t>(m_Slots.size() - 1);
}

void FlareManager::UpdateFlare(int32_t slot, const Flare* flare, const Vector3f& positionOrDirection, bool directional,
                               const ColorRGBA& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    if (slot < 0 || static_cast<size_t>(slot) >= m_Slots.size())
        return;
    FlareSlot& s = m_Slots[slot];
    s.flareID = flare != nullptr ? flare->GetInstanceID() : 0;
    s.position = positionOrDirection;
    s.directional = directional;
    s.color = color;
    s.layerMask = layerMask;
    s.ignoreLayers = ignoreLayers;
    s.brightness = brightness;
    s.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int32_t slot)
{
    if (slot >= 0 && static_cast<size_t>(slot) < m_Slots.size())
        m_Slots[slot].used = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    dynamic_array<float>& fades = m_Fades[camera.GetInstanceID()];
    fades.set_label(kMemLabelRenderer);
    fades.clear();
    fades.resize(m_Slots.size());
}

void FlareManager::RemoveCamera(Camera& camera)
{
    RemoveCameraID(camera.GetInstanceID());
}

void FlareManager::RemoveCameraID(int32_t cameraID)
{
    m_Fades.erase(cameraID);
}

const dynamic_array<float>* FlareManager::GetFades(const Camera& camera) const
{
    const auto it = m_Fades.find(camera.GetInstanceID());
    return it != m_Fades.end() ? &it->second : nullptr;
}

void FlareManager::Update()
{
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = IsPlayerRunning() ? (time != nullptr ? time->GetDeltaTime() : 0.0f) : 1.0f;
    UpdateFades(*camera, delta, GetRaycastInterface());
}

void FlareManager::UpdateFades(Camera& camera, float delta, IRaycast* raycast)
{
    const auto it = m_Fades.find(camera.GetInstanceID());
    if (it == m_Fades.end())
        return;
    dynamic_array<float>& fades = it->second;
    dynamic_array<FlareVisibilityRecord> records(kMemLabelTempJobAlloc);
    const Vector3f cameraPosition = camera.GetPosition();
    const float farClip = camera.GetFar();
    for (size_t i = 0; i < m_Slots.size() && i < fades.size(); ++i) {
        const FlareSlot& slot = m_Slots[i];
        if (!slot.used)
            continue;
        if (records.empty() || records.back().count == kFlareSlotsPerVisibilityJob) {
            records.push_back(FlareVisibilityRecord());
            records.back().farClip = farClip;
            records.back().cameraPosition = cameraPosition;
            records.back().raycast = raycast;
        }
        FlareVisibilityRecord& record = records.back();
        record.slots[record.count] = &slot;
        record.fades[record.count] = &fades[i];
        record.viewport[record.count] =
            camera.WorldToViewportPoint(slot.directional ? cameraPosition + slot.position : slot.position);
        record.steps[record.count] = slot.fadeSpeed * delta;
        ++record.count;
    }
    if (records.empty())
        return;
    JobGroupHandle handle;
    ScheduleJobForEach(handle, &FlareVisibilityJob, records.data(), static_cast<int32_t>(records.size()), nullptr,
                       kJobScheduleImmediate);
    WaitForJobGroup(handle);
}

void FlareManager::GatherBlocks(const dynamic_array<float>& fades, const Matrix4x4f& worldToCamera, float nearClip,
                                bool linearColorSpace, dynamic_array<FlareBlock>& blocks,
                                dynamic_array<DrawnFlare>& drawn) const
{
    blocks.clear();
    drawn.clear();
    Matrix4x4f cameraToWorld;
    worldToCamera.Invert(cameraToWorld);
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    for (size_t i = 0; i < m_Slots.size() && i < fades.size(); ++i) {
        const FlareSlot& slot = m_Slots[i];
        if (!slot.used || !(fades[i] > 0.0f))
            continue;
        const Flare* flare = PPtr<Flare>(slot.flareID).Get();
        const Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
        if (texture == nullptr)
            continue;
        const Vector3f position = slot.directional ? worldToCamera.MultiplyVector3(slot.position) * (-2.0f * nearClip)
                                                   : worldToCamera.MultiplyPoint3(slot.position);
        float brightness = fades[i] * slot.brightness;
        if (flare->m_UseFog && renderSettings != nullptr)
            brightness *= 1.0f - renderSettings->GetFlareFogFactor(position.z);
        const int32_t elementCount = static_cast<int32_t>(flare->m_Elements.size());
        // A flare that fits no more into the open block starts a new one; a flare of more
        // than a block's elements fills whole blocks from a fresh one.
        if (!blocks.empty() && blocks.back().count + elementCount > kFlareElementsPerBlock)
            blocks.push_back(FlareBlock());
        for (const FlareElement& element : flare->m_Elements) {
            if (blocks.empty() || blocks.back().count == kFlareElementsPerBlock) {
                blocks.push_back(FlareBlock());
            }
            FlareBlock& block = blocks.back();
            block.cameraToWorld = cameraToWorld;
            block.linearColorSpace = linearColorSpace;
            block.elements[block.count++] = FlareDrawElement{element,
                                                             brightness,
                                                             slot.color,
                                                             flare->m_TextureLayout,
                                                             position,
                                                             0.5f * texture->GetTexelSizeX(),
                                                             0.5f * texture->GetTexelSizeY()};
        }
        drawn.push_back(DrawnFlare{texture->GetInstanceID(), elementCount});
    }
    // A block opened for a flare that then had no elements stays empty: drop it.
    if (!blocks.empty() && blocks.back().count == 0)
        blocks.pop_back();
}

void WriteFlareElementVertices(const FlareDrawElement& item, const Matrix4x4f& cameraToWorld, bool linearColorSpace,
                               FlareVertex* out)
{
    const FlareElement& e = item.element;
    const FlareUVRect uv = GetFlareImageRect(item.layout, e.m_ImageIndex, item.halfTexelX, item.halfTexelY);
    const Vector3f& p = item.cameraSpacePosition;
    const float s = e.m_Size * p.z * (e.m_Zoom ? 0.01f * item.brightness : 0.01f);
    float dx = p.x, dy = p.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 1e-5f) {
        dx /= length;
        dy /= length;
    } else {
        dx = 1.0f;
        dy = 0.0f;
    }
    const float a = e.m_Rotate ? dx * 1.4f * s : s;
    const float c = e.m_Rotate ? dy * 1.4f * s : s;

    const float g = LinearToGammaSpace(item.brightness);
    ColorRGBA color = e.m_Color;
    if (e.m_UseLightColor) {
        color = color * item.slotColor;
        if (e.m_Fade)
            color = color * g;
    } else {
        color = color * g;
    }
    ColorRGBA32 bytes = ColorBytes::FromColorRGBA(color);
    if (linearColorSpace) {
        bytes.r = LinearByte(bytes.r);
        bytes.g = LinearByte(bytes.g);
        bytes.b = LinearByte(bytes.b);
    }

    const float along = 1.0f - e.m_Position;
    const Vector3f centre = cameraToWorld.MultiplyPoint3(Vector3f(along * p.x, along * p.y, p.z));
    Matrix3x3f basis;
    const Vector3f view = cameraToWorld.GetPosition() - centre;
    if (!LookRotation(view, Vector3f(0.0f, 1.0f, 0.0f), basis))
        LookRotation(view, Vector3f(1.0f, 0.0f, 0.0f), basis);
    const Vector3f right = basis.GetColumn(0);
    const Vector3f up = basis.GetColumn(1);
    const auto put = [&](int i, const Vector3f& position, float u, float v) {
        out[i] = FlareVertex{position.x, position.y, position.z, bytes, u, v};
    };
    put(0, centre - right * a - up * c, uv.umin, 1.0f - uv.vmin);
    put(1, centre + right * c - up * a, uv.umax, 1.0f - uv.vmin);
    put(2, centre + right * a + up * c, uv.umax, 1.0f - uv.vmax);
    put(3, centre - right * c + up * a, uv.umin, 1.0f - uv.vmax);
}

void FlareGeometryJob(void* data)
{
    FlareBlock* block = static_cast<FlareBlock*>(data);
    if (block->vertexData != nullptr) {
        FlareVertex* out = static_cast<FlareVertex*>(block->vertexData);
        for (int32_t i = 0; i < block->count; ++i)
            WriteFlareElementVertices(block->elements[i], block->cameraToWorld, block->linearColorSpace, out + i * 4);
    }
    // The block is the job's own: a threaded device runs the job after the caller returned.
    VorlaDelete(block, kMemLabelTempJobAlloc);
}

void FlareManager::RenderFlares(const Matrix4x4f& worldToCamera, ShaderPassState& passState)
{
    Material* material = GetBuiltinSettingMaterial(kBuiltinShaderLensFlare, gFlareMaterial, kFlareMaterialHideFlags);
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (material == nullptr || camera == nullptr || !IsGfxDevicePresent())
        return;
    Update();
    const auto it = m_Fades.find(camera->GetInstanceID());
    if (it == m_Fades.end())
        return;

    dynamic_array<FlareBlock> blocks(kMemLabelTempAlloc);
    dynamic_array<DrawnFlare> drawn(kMemLabelTempAlloc);
    GatherBlocks(it->second, worldToCamera, camera->GetNear(), GetActiveColorSpace() == 1, blocks, drawn);
    if (blocks.empty())
        return;

    VertexFormat* format = s_FlareFormat.Get();
    if (format == nullptr)
        return;
    DynamicVBOChunkHandle chunk;
    DynamicVBO* vbo =
        ScheduleBlockGeometryJobs(blocks, &FlareGeometryJob, kFlareVertexStride, 4, kPrimitiveQuads, chunk);
    if (vbo == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f());
    // Runs of flares of one texture go out as one range of quads each.
    const bool quadIndices = !GetGraphicsCapabilities().hasQuads;
    const ChannelAssigns* channels = nullptr;
    uint32_t first = 0, count = 0;
    int32_t currentTexture = 0;
    const auto drawRun = [&]() {
        if (count == 0 || channels == nullptr)
            return;
        DynamicVBOChunkRange range;
        range.stride = kFlareVertexStride;
        range.vertexByteOffset = quadIndices ? 0 : first;
        range.vertexCount = count;
        range.firstIndexByte = first / 4 * 6 * 2;
        range.indexCount = count / 4 * 6;
        vbo->DrawChunk(chunk, *channels, kFlareVertexChannels, format->GetVertexDeclaration(channels->channelMask),
                       &range, 1);
    };
    for (const DrawnFlare& flare : drawn) {
        if (flare.textureID != currentTexture || channels == nullptr) {
            drawRun();
            first += count;
            count = 0;
            currentTexture = flare.textureID;
            passState.properties.SetTexture(s_FlareTextureName.GetIndex(), PPtr<Texture>(flare.textureID).Get());
            channels = material->SetPass(0, passState);
        }
        count += static_cast<uint32_t>(flare.elementCount) * 4;
    }
    drawRun();
    device.SetWorldMatrix(savedWorld);
}

FlareManager& GetFlareManager()
{
    if (gFlareManager == nullptr)
        gFlareManager = VorlaNew<FlareManager>(kMemLabelRenderer);
    return *gFlareManager;
}

FlareManager* GetFlareManagerPtr()
{
    return gFlareManager;
}

void DestroyFlareManager()
{
    DestroyBuiltinSettingMaterial(gFlareMaterial);
    if (gFlareManager != nullptr)
        VorlaDelete(gFlareManager, kMemLabelRenderer);
    gFlareManager = nullptr;
}
