// Albedo and emission of the GI systems: rendered with the materials' meta passes in each
// system's realtime-lightmap UV space, cleaned up on the CPU and sent to the solver.
#include "Runtime/lighting/gi/GIAlbedo.h"

#include <cmath>
#include <cstring>

#include "Platform/enlighten/EnlightenData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"
#include "Runtime/lighting/gi/GIImage.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

FastPropertyName gMetaVertexControl{"vorla_MetaVertexControl"};
FastPropertyName gMetaFragmentControl{"vorla_MetaFragmentControl"};
FastPropertyName gOneOverOutputBoost{"vorla_OneOverOutputBoost"};
FastPropertyName gMaxOutputValue{"vorla_MaxOutputValue"};
FastPropertyName gUseLinearSpace{"vorla_UseLinearSpace"};

constexpr float kEmissiveFixedPointMaximum = 97.0f;

void SetLightmapSTBuiltins(GfxDevice& device, const Vector4f& st)
{
    static int32_t lightmapST = -2;
    static int32_t dynamicLightmapST = -2;
    if (lightmapST == -2) {
        FindBuiltinVectorParam("vorla_LightmapST", &lightmapST);
        FindBuiltinVectorParam("vorla_DynamicLightmapST", &dynamicLightmapST);
    }
    for (int32_t index : {lightmapST, dynamicLightmapST}) {
        if (index >= 0)
            device.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(index), st);
    }
}

template <class T> T* ObjectOfClass(int32_t instanceID, int32_t classID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->GetClassID() == classID ? static_cast<T*>(object) : nullptr;
}

// Every triangle of the submesh, placed at its second UV set through the scale-offset.
void DrawSubsetAtLightmapUVs(GfxDevice& device, const ChannelAssigns* channels, const Mesh& mesh, uint32_t subset)
{
    if (channels == nullptr || subset >= mesh.GetSubMeshCount())
        return;
    const uint32_t vertices = mesh.GetVertexCount();
    dynamic_array<float> uvs(kMemLabelTempAlloc);
    uvs.ResizeFilled(size_t(vertices) * 2, 0.0f, false);
    mesh.GetUVs(1, uvs.data(), 2);
    dynamic_array<uint32_t> indices(kMemLabelTempAlloc);
    mesh.GetIndices(indices, subset);
    device.ImmediateBegin(kPrimitiveTriangles, channels);
    for (uint32_t index : indices) {
        if (index >= vertices)
            continue;
        const float u = uvs[size_t(index) * 2];
        const float v = uvs[size_t(index) * 2 + 1];
        device.ImmediateTexCoord(1, u, v, 0.0f);
        device.ImmediateTexCoord(0, u, v, 0.0f);
        device.ImmediateVertex(u, v, 0.0f);
    }
    device.ImmediateEnd();
}

} // namespace

int32_t FindMetaPass(const Material* material)
{
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    const int32_t subShader = shader->GetActiveSubShaderIndex();
    if (subShader < 0 || size_t(subShader) >= runtime->subShaders.size())
        return -1;
    const auto& passes = runtime->subShaders[size_t(subShader)]->passes;
    for (size_t i = passes.size(); i-- > 0;) {
        if (passes[i] != nullptr && passes[i]->setup.lightMode == ShaderDesc::kLightModeMeta)
            return int32_t(i);
    }
    return -1;
}

bool MetaPassDrawsMaterial(int32_t renderFlags, uint32_t lightmapFlags, bool emissionMode)
{
    if (!emissionMode)
        return true;
    if ((lightmapFlags & 4u) != 0)
        return false;
    return ((renderFlags & 2) != 0 && (lightmapFlags & 1u) != 0) ||
           ((renderFlags & 4) != 0 && (lightmapFlags & 2u) != 0);
}

void DrawMetaPassObjects(int32_t renderFlags, const MetaPassRecord* records, size_t count, bool emissionMode)
{
    GfxDevice& device = GetGfxDevice();
    // The "Standard" material stands in for materials without a meta pass; made when needed.
    Material* fallback = nullptr;
    int32_t fallbackPass = -1;
    bool fallbackFound = false;
    ShaderPassState& global = GetGlobalShaderPassState();
    const Vector4f vertexControl = (renderFlags & 8) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0);
    const Vector4f fragmentControl(((renderFlags & 1) != 0 || !emissionMode) ? 1.0f : 0.0f,
                                   (renderFlags & 6) != 0 ? 1.0f : 0.0f, 0.0f, 0.0f);
    global.properties.SetVector(gMetaVertexControl.GetIndex(), vertexControl, 0);
    global.properties.SetVector(gMetaFragmentControl.GetIndex(), fragmentControl, 0);
    const float boost = GetGISettings().m_AlbedoBoost;
    global.properties.SetFloat(gOneOverOutputBoost.GetIndex(), 0, boost != 0.0f ? 1.0f / boost : 1.0f);
    global.properties.SetFloat(gMaxOutputValue.GetIndex(), 0, 0.97f);
    global.properties.SetFloat(gUseLinearSpace.GetIndex(), 0, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);

    for (size_t r = 0; r < count; ++r) {
        const MetaPassRecord& record = records[r];
        MeshRenderer* renderer = ObjectOfClass<MeshRenderer>(record.rendererInstanceID, MeshRenderer::kClassID);
        const Mesh* mesh =
            renderer != nullptr ? ObjectOfClass<Mesh>(renderer->GetSharedMesh(), Mesh::kClassID) : nullptr;
        if (mesh == nullptr || renderer->GetMaterialCount() == 0)
            continue;
        SetLightmapSTBuiltins(device, record.scaleOffset);
        for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot) {
            Material* own = ObjectOfClass<Material>(renderer->GetMaterial(slot), Material::kClassID);
            Material* material = own;
            int32_t pass = FindMetaPass(own);
            if (material == nullptr || pass < 0) {
                if (!fallbackFound) {
                    fallback = GetDefaultStandardMaterial();
                    fallbackPass = FindMetaPass(fallback);
                    fallbackFound = true;
                }
                material = fallback;
                pass = fallbackPass;
            }
            if (material == nullptr || pass < 0) {
                PrintfConsole("GI: material '%s' does not have Meta pass, and could not find default material. Object "
                              "'%s' will not be affecting GI.\n",
                              own != nullptr ? own->GetName() : "N/A", renderer->GetName());
                continue;
            }
            if (!MetaPassDrawsMaterial(renderFlags, material->GetLightmapFlags(), emissionMode))
                continue;
            const ChannelAssigns* channels = material->SetPass(pass, global);
            DrawSubsetAtLightmapUVs(device, channels, *mesh, uint32_t(renderer->GetSubsetIndex(slot)));
        }
    }
}

bool RenderMetaPassImage(bool emissionMode, int32_t width, int32_t height, const MetaPassRecord* records, size_t count,
                         int32_t renderFlags, dynamic_array<uint8_t>& image)
{
    if (width <= 0 || height <= 0 || !IsGfxDevicePresent())
        return false;
    image.ResizeFilled(size_t(width) * size_t(height) * 4, 0, false);
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    RenderTexture* target =
        pool != nullptr ? pool->GetTemporary(width, height, 0, 0, 0, emissionMode ? 1 : 0, 0, 1) : nullptr;
    if (target != nullptr && !target->IsCreated() && !target->Create()) {
        pool->ReleaseTemporary(target);
        target = nullptr;
    }
    if (target == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    const bool srgbWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(target->GetSRGBReadWrite());
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    DrawMetaPassObjects(renderFlags, records, count, emissionMode);
    // The wireframe pass covers thin triangles the filled pass leaves out.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    DrawMetaPassObjects(renderFlags, records, count, emissionMode);
    device.SetWireframe(wireframe);
    // The device reads back RGBA rows bottom first, as the render texture holds them.
    const bool read = device.ReadbackImage(0, 0, width, height, image.data());
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    pool->ReleaseTemporary(target);
    if (beganFrame)
        device.EndFrame();
    device.SetSRGBWrite(srgbWrite);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    return read;
}

void DilateAndDownsample(const uint8_t* pixels, int32_t width, int32_t height, int32_t downsamples, int32_t dilations,
                         uint8_t* destination, const uint32_t* chartIds)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t texels = size_t(width) * size_t(height);
    dynamic_array<uint8_t> first(kMemLabelTempAlloc);
    dynamic_array<uint8_t> second(kMemLabelTempAlloc);
    first.ResizeFilled(texels * 4, 0, false);
    second.ResizeFilled(texels * 4, 0, false);
    std::memcpy(first.data(), pixels, texels * 4);
    uint8_t* current = first.data();
    uint8_t* other = second.data();
    for (int32_t pass = 0; pass < dilations; ++pass) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                if (current[at * 4 + 3] != 0) {
                    std::memcpy(other + at * 4, current + at * 4, 4);
                    continue;
                }
                float sum[3] = {0, 0, 0};
                float total = 0.0f;
                int32_t counted = 0;
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = x + dx;
                        const int32_t ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                            continue;
                        const size_t n = size_t(ny) * size_t(width) + size_t(nx);
                        const uint8_t* texel = current + n * 4;
                        if (texel[3] == 0 || (chartIds != nullptr && chartIds[n] != chartIds[at]))
                            continue;
                        const float a = texel[3] / 255.0f;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += (texel[c] / 255.0f) * a;
                        total += a;
                        ++counted;
                    }
                }
                if (counted == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    other[at * 4 + c] = static_cast<uint8_t>(sum[c] * (1.0f / total) * 255.0f);
                other[at * 4 + 3] = static_cast<uint8_t>(total * (1.0f / float(counted)) * 255.0f);
            }
        }
        std::swap(current, other);
    }
    int32_t w = width;
    int32_t h = height;
    for (int32_t pass = 0; pass < downsamples && w >= 2 && h >= 2; ++pass) {
        const int32_t nw = w / 2;
        const int32_t nh = h / 2;
        for (int32_t y = 0; y < nh; ++y) {
            for (int32_t x = 0; x < nw; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const uint32_t s = current[(size_t(2 * y) * w + 2 * x) * 4 + c] +
                                       current[(size_t(2 * y) * w + 2 * x + 1) * 4 + c] +
                                       current[(size_t(2 * y + 1) * w + 2 * x) * 4 + c] +
                                       current[(size_t(2 * y + 1) * w + 2 * x + 1) * 4 + c];
                    current[(size_t(y) * nw + x) * 4 + c] = static_cast<uint8_t>(s >> 2);
                }
            }
        }
        w = nw;
        h = nh;
    }
    std::memcpy(destination, current, size_t(w) * size_t(h) * 4);
}

namespace {

// The meta pass image of the records, dilated and halved into the destination (w x h).
bool RenderSystemImage(bool emissionMode, int32_t w, int32_t h, const dynamic_array<MetaPassRecord>& records,
                       int32_t renderFlags, const GIImage* charts, uint8_t* destination)
{
    if (!emissionMode) {
        if (!IsGfxDevicePresent() || GetGfxDevice().GetRenderer() == kGfxRendererNull) {
            ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
            return false;
        }
    }
    dynamic_array<uint8_t> image(kMemLabelTempAlloc);
    if (!RenderMetaPassImage(emissionMode, 2 * w, 2 * h, records.data(), records.size(), renderFlags, image))
        return false;
    // The chart ids cover the 2w x 2h render; another size is not used.
    const uint32_t* chartIds =
        charts != nullptr && charts->pixels != nullptr && charts->width == 2 * w && charts->height == 2 * h
            ? reinterpret_cast<const uint32_t*>(charts->pixels)
            : nullptr;
    DilateAndDownsample(image.data(), 2 * w, 2 * h, 1, 1, destination, chartIds);
    return true;
}

} // namespace

bool RenderSystemAlbedoAndEmission(const Hash128& guid, bool renderEmission, bool secondEmission)
{
    EnlightenRuntimeManager* manager = GIModule::GetRuntimeManager();
    if (manager == nullptr)
        return false;
    RadiosityData* data = manager->m_RadiosityData.FindRadiosityData(manager->FindDataHash(guid));
    if (data == nullptr || data->GetAlbedoTextureData() == nullptr || data->GetEmissiveTextureData() == nullptr ||
        data->GetAlbedoBuffer() == nullptr || data->GetEmissiveBuffer() == nullptr ||
        data->GetDynamicMaterialWorkspace() == nullptr || data->albedoMaterialData == nullptr)
        return false;
    int32_t w = 0;
    int32_t h = 0;
    if (!data->GetOutputSize(w, h) || w <= 0 || h <= 0)
        return false;
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<MetaPassRecord> records(kMemLabelTempAlloc);
    const int32_t system = mapping.FindSystemIndex(guid);
    if (system >= 0) {
        const EnlightenRendererInformation* first = mapping.GetRendererInformationOfSystem(system);
        const uint32_t count = mapping.GetRendererCountOfSystem(system);
        for (uint32_t i = 0; first != nullptr && i < count; ++i) {
            const EnlightenRendererInformation& info = first[i];
            MetaPassRecord record;
            record.rendererInstanceID = info.renderer.GetInstanceID();
            Object* object = info.renderer.Get();
            const BaseRenderer* renderer = object != nullptr && IsDerivedFrom(object, MeshRenderer::kClassID)
                                               ? static_cast<const MeshRenderer*>(object)
                                               : nullptr;
            record.scaleOffset = GetDynamicLightmapSTInSystem(renderer, info);
            records.push_back(record);
        }
    }
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (!RenderSystemImage(false, w, h, records, 1, data->image, data->albedoTextureData))
        return false;
    if (!renderEmission)
        std::memset(data->emissiveTextureData, 0, bytes);
    else if (!RenderSystemImage(true, w, h, records, secondEmission ? 6 : 2, data->image, data->emissiveTextureData))
        return false;
    Enlighten::TextureImage albedo{data->albedoTextureData, w, h, w * 4};
    Enlighten::TextureImage emissive{data->emissiveTextureData, w, h, w * 4};
    return Enlighten::InitialiseAlbedoBufferFromTexture(data->dynamicMaterialWorkspace, data->albedoMaterialData,
                                                        albedo, 1, data->albedoBuffer) &&
           Enlighten::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->albedoMaterialData,
                                                          emissive, 1, data->emissiveBuffer,
                                                          kEmissiveFixedPointMaximum);
}

void EnlightenRuntimeManager::ProcessPendingAlbedoRenders()
{
    const bool emission = IsRealtimeActive();
    for (const Hash128& guid : m_PendingAlbedoSystems) {
        if (RenderSystemAlbedoAndEmission(guid, emission, false))
            m_ReadyAlbedoSystems.push_back(guid);
    }
    m_PendingAlbedoSystems.clear();
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128& guid)
{
    RadiosityData* data = m_RadiosityData.FindRadiosityData(FindDataHash(guid));
    if (data == nullptr || data->albedoBuffer == nullptr || data->emissiveBuffer == nullptr ||
        data->dynamicMaterialWorkspace == nullptr || data->albedoMaterialData == nullptr ||
        data->inputWorkspace == nullptr || m_UpdateManager == nullptr)
        return false;
    Enlighten::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, data->albedoMaterialData, data->albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, data->albedoMaterialData, data->emissiveBuffer);
    Enlighten::SystemAlbedoData albedo;
    albedo.m_AlbedoBuffer = data->albedoBuffer;
    albedo.m_EmissiveBuffer = data->emissiveBuffer;
    m_UpdateManager->GetWorker()->Post<Enlighten::SetSystemAlbedoCommand>(Geo::GeoGuid::FromBytes(guid.bytes), albedo,
                                                                          data->inputWorkspace->m_PatchCount);
    return true;
}

bool EnlightenRuntimeManager::SetRendererEmission(const BaseRenderer& renderer, const float colour[4])
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* info = mapping.FindRendererInformation(renderer.GetRendererInstanceID());
    if (info == nullptr || info->systemId < 0 || size_t(info->systemId) >= mapping.m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping.m_Systems[size_t(info->systemId)];
    RadiosityData* data = m_RadiosityData.FindRadiosityData(system.radiositySystemHash);
    const bool updated = UpdateMaterialEmissiveColor(Geo::GeoGuid::FromBytes(info->instanceHash.bytes), data, colour);
    if (updated)
        m_ReadyAlbedoSystems.push_back(system.inputSystemHash);
    return updated;
}

bool UpdateMaterialEmissiveColor(const Geo::GeoGuid& materialGuid, RadiosityData* data, const float colour[4])
{
    if (data == nullptr || data->GetDynamicMaterialWorkspace() == nullptr ||
        data->PeekEmissiveTextureData() == nullptr || data->GetEmissiveBuffer() == nullptr ||
        data->albedoMaterialData == nullptr)
        return false;
    const float linear[4] = {GammaToLinearSpace(colour[0]), GammaToLinearSpace(colour[1]),
                             GammaToLinearSpace(colour[2]), colour[3]};
    const Geo::GeoGuid all{~0ull, ~0ull};
    const size_t size = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->albedoMaterialData);
    void* lookup = Geo::GeoAlloc(size > 0 ? size : 16, 16, "materialGuidsLookup");
    const bool set = lookup != nullptr &&
                     Enlighten::InitialiseMaterialEmissiveAsDynamic(
                         data->dynamicMaterialWorkspace, data->albedoMaterialData, materialGuid, all, all, lookup) &&
                     Enlighten::SetMaterialEmissiveColour(data->dynamicMaterialWorkspace, data->albedoMaterialData,
                                                          materialGuid, all, all, linear, lookup);
    Geo::GeoFree(lookup, "materialGuidsLookup");
    int32_t w = 0;
    int32_t h = 0;
    if (!set || !data->GetOutputSize(w, h))
        return false;
    Enlighten::TextureImage emissive{data->emissiveTextureData, w, h, w * 4};
    return Enlighten::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->albedoMaterialData,
                                                          emissive, 1, data->emissiveBuffer,
                                                          kEmissiveFixedPointMaximum);
}
