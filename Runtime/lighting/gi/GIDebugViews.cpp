#include "Runtime/lighting/gi/GIDebugViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Platform/enlighten/EnlightenData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/hash/SpookyHash.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"
#include "Runtime/lighting/gi/GIColourBytes.h"
#include "Runtime/lighting/gi/GIOutputTextures.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {

FastPropertyName gMainTex{"_MainTex"};
FastPropertyName gStaticUV1{"_StaticUV1"};
FastPropertyName gDecodeHDR{"_Decode_HDR"};
FastPropertyName gConvertToLinearSpace{"_ConvertToLinearSpace"};
FastPropertyName gColor{"_Color"};

const ColorRGBA kBoxColour(125.0f / 255.0f, 176.0f / 255.0f, 250.0f / 255.0f, 95.0f / 255.0f);
const ColorRGBA kUnscaledFrameColour(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f);

const EnlightenSceneMapping* ActiveMapping()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

} // namespace

bool GetInputLightingTextureSize(int32_t count, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (count <= 0)
        return false;
    width = std::max(1, static_cast<int32_t>(std::sqrt(double(count))));
    height = static_cast<int32_t>(double(count) / double(width) + 1.0);
    return true;
}

void FillInputLightingPixels(const GIInputLightingRecord* records, size_t count, int32_t width, int32_t height,
                             uint8_t* pixels)
{
    const size_t texels = size_t(width) * size_t(height);
    std::memset(pixels, 0, texels * 4);
    for (size_t i = 0; i < count && i < texels; ++i)
        for (int c = 0; c < 4; ++c)
            pixels[i * 4 + c] = GIChannelToByte(records[i].colour[c]);
}

Hash128 EnlightenRuntimeManager::GetDebugTextureHash(const Hash128& guid, int32_t textureType) const
{
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    std::memcpy(&h1, guid.bytes, 8);
    std::memcpy(&h2, guid.bytes + 8, 8);
    SpookyHash128(&textureType, 4, h1, h2);
    if (textureType == kGITextureAlbedo || textureType == kGITextureEmission)
        SpookyHash128(&m_AlbedoUpdateCount, 4, h1, h2);
    else if (textureType == kGITextureOutput || textureType == kGITextureDirectionality ||
             textureType == kGITextureInputLighting)
        SpookyHash128(&m_OutputTextureUpdateCount, 4, h1, h2);
    Hash128 result;
    std::memcpy(result.bytes, &h1, 8);
    std::memcpy(result.bytes + 8, &h2, 8);
    return result;
}

int32_t EnlightenRuntimeManager::GetInputPointCount(const Hash128& guid)
{
    RadiosityData* data = m_RadiosityData.FindRadiosityData(FindDataHash(guid));
    if (data == nullptr || data->inputWorkspace == nullptr)
        return -1;
    return Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
}

bool EnlightenRuntimeManager::GetDebugTextureSize(const Hash128& guid, int32_t textureType, int32_t& width,
                                                  int32_t& height)
{
    width = height = 0;
    RadiosityData* data = m_RadiosityData.FindRadiosityData(FindDataHash(guid));
    if (data == nullptr)
        return false;
    switch (textureType) {
    case kGITextureAlbedo:
    case kGITextureEmission: {
        const uint8_t* pixels =
            textureType == kGITextureAlbedo ? data->PeekAlbedoTextureData() : data->PeekEmissiveTextureData();
        return data->systemCore != nullptr && pixels != nullptr && data->GetOutputSize(width, height);
    }
    case kGITextureNone:
    case kGITextureOutput:
    case kGITextureDirectionality:
        return data->systemCore != nullptr && Enlighten::GetOutputSize(data->systemCore, 0, width, height);
    case kGITextureInputLighting:
        return GetInputLightingTextureSize(GetInputPointCount(guid), width, height);
    default:
        return false;
    }
}

bool EnlightenRuntimeManager::GetInputLightingPoints(const Hash128& guid, dynamic_array<GIInputLightingRecord>& out)
{
    out.clear();
    RadiosityData* data = m_RadiosityData.FindRadiosityData(FindDataHash(guid));
    if (m_UpdateManager == nullptr || data == nullptr || data->inputWorkspace == nullptr)
        return false;
    float* lighting = nullptr;
    uint32_t lit = 0;
    Enlighten::CopyInputLightingBufferInfo info;
    info.m_System = Geo::GeoGuid::FromBytes(guid.bytes);
    info.m_Destination = &lighting;
    info.m_Count = &lit;
    m_UpdateManager->GetWorker()
        ->Post<Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>>(
            &Enlighten::CpuWorker::DoCopyInputLighting, info);
    m_UpdateManager->Flush();
    const int32_t count = Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    for (int32_t i = 0; i < count; ++i) {
        Enlighten::InputWorkspaceDebugPoint point{};
        if (!Enlighten::GetInputWorkspaceDebugPoint(data->inputWorkspace, point, i))
            continue;
        GIInputLightingRecord record;
        record.tag = point.m_Tag;
        Enlighten::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, record.colour, i, lighting, lit);
        record.colour[3] = 1.0f;
        std::memcpy(record.position, point.m_Position, sizeof(record.position));
        record.extra[0] = point.m_Index;
        out.push_back(record);
    }
    if (lighting != nullptr)
        Geo::GeoFree(lighting, "inputLightingCopy");
    return true;
}

bool EnlightenRuntimeManager::FillDebugTexturePixels(const Hash128& guid, int32_t textureType, int32_t width,
                                                     int32_t height, uint8_t* pixels)
{
    if (textureType == kGITextureInputLighting) {
        dynamic_array<GIInputLightingRecord> records(kMemLabelTempAlloc);
        if (!GetInputLightingPoints(guid, records))
            return false;
        FillInputLightingPixels(records.data(), records.size(), width, height, pixels);
        return true;
    }
    if (textureType != kGITextureAlbedo && textureType != kGITextureEmission)
        return false;
    RadiosityData* data = m_RadiosityData.FindRadiosityData(FindDataHash(guid));
    int32_t w = 0;
    int32_t h = 0;
    const uint8_t* source = data == nullptr                   ? nullptr
                            : textureType == kGITextureAlbedo ? data->PeekAlbedoTextureData()
                                                              : data->PeekEmissiveTextureData();
    if (source == nullptr || !data->GetOutputSize(w, h) || w != width || h != height)
        return false;
    std::memcpy(pixels, source, size_t(w) * size_t(h) * 4);
    return true;
}

Texture2D* EnlightenRuntimeManager::CreateDebugTexture(const Hash128& guid, int32_t textureType)
{
    int32_t w = 0;
    int32_t h = 0;
    const EnlightenSceneMapping* mapping = ActiveMapping();
    const EnlightenSystemInformation* system = mapping != nullptr ? mapping->FindSystem(guid) : nullptr;
    if (!GetDebugTextureSize(guid, textureType, w, h) || system == nullptr)
        return nullptr;
    dynamic_array<uint8_t> pixels(kMemLabelTempAlloc);
    pixels.ResizeFilled(size_t(w) * size_t(h) * 4, 0, false);
    if (textureType == kGITextureOutput || textureType == kGITextureDirectionality) {
        Texture2D* atlas = GetAtlasTexture(system->radiositySystemHash, textureType == kGITextureOutput ? 0 : 1);
        auto found = m_SystemsByGuid.find(guid);
        AtlasTextureSet* set = found != m_SystemsByGuid.end() ? found->second.system->m_AtlasSet : nullptr;
        const SharedTextureData* data = atlas != nullptr ? atlas->GetTextureData() : nullptr;
        const int32_t size = atlas != nullptr ? atlas->GetDataWidth() : 0;
        if (data == nullptr || set == nullptr || system->atlasOffsetX < 0 || system->atlasOffsetY < 0 ||
            system->atlasOffsetX + w > size || system->atlasOffsetY + h > atlas->GetDataHeight())
            return nullptr;
        std::lock_guard<std::mutex> lock(set->pixelLock);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(pixels.data() + size_t(y) * w * 4,
                        data->GetData() + (size_t(system->atlasOffsetY + y) * size + system->atlasOffsetX) * 4,
                        size_t(w) * 4);
    } else if (!FillDebugTexturePixels(guid, textureType, w, h, pixels.data())) {
        return nullptr;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "Vorla GI textype:%d (%dx%d)", textureType, w, h);
    Texture2D* texture = CreateGITexture(w, h, textureType, name);
    if (texture == nullptr || texture->GetTextureData() == nullptr)
        return texture;
    std::memcpy(texture->GetTextureData()->GetData(), pixels.data(), pixels.size());
    texture->UploadAsIs();
    return texture;
}

Material* GetGIDebugMaterial(const char* shaderName)
{
    static std::map<std::string, PPtr<Material>>* cache = new std::map<std::string, PPtr<Material>>();
    PPtr<Material>& cached = (*cache)[shaderName];
    if (Material* material = cached.Get())
        return material;
    Shader* shader = FindShaderThroughScriptMapper(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    cached.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    return material;
}

void SetupTextureUVDebugProperties(Material& material, Texture2D* texture, int32_t textureType)
{
    material.SetTexture(gMainTex.GetIndex(), texture);
    material.SetFloat(gStaticUV1.GetIndex(), textureType == 5 || textureType == 6 ? 1.0f : 0.0f);
    const float decode = textureType == kGITextureEmission                     ? 97.0f
                         : textureType == kGITextureOutput || textureType == 5 ? 5.0f
                                                                               : -1.0f;
    material.SetColor(gDecodeHDR.GetIndex(), ColorRGBA(decode, 1.0f, 0.0f, 0.0f));
    const bool convert =
        (textureType == kGITextureEmission || textureType == kGITextureOutput) && GetActiveColorSpace() != 1;
    material.SetFloat(gConvertToLinearSpace.GetIndex(), convert ? 1.0f : 0.0f);
}

namespace {

// Sets the lightmap built-ins to the scale-offset and pass 0 of the material; the channels
// or null.
const ChannelAssigns* SetDebugPass(Material& material, const Vector4f& scaleOffset)
{
    GfxDevice& device = GetGfxDevice();
    static int32_t indices[2] = {-2, -2};
    if (indices[0] == -2) {
        FindBuiltinVectorParam("vorla_LightmapST", &indices[0]);
        FindBuiltinVectorParam("vorla_DynamicLightmapST", &indices[1]);
    }
    for (int32_t index : indices)
        if (index >= 0)
            device.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(index), scaleOffset);
    return material.SetPass(0, GetGlobalShaderPassState());
}

void DrawUnitQuad(GfxDevice& device, const ChannelAssigns* channels, const RectInt& rect)
{
    if (channels == nullptr)
        return;
    device.SetViewport(rect);
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const auto& corner : kCorners) {
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

} // namespace

void DrawBoundsBox(const AABB& bounds)
{
    if (!IsGfxDevicePresent())
        return;
    // The material is found first, so that no exit leaves the world matrix changed.
    Material* material = GetGIDebugMaterial("Unlit/Color");
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f());
    material->SetColor(gColor.GetIndex(), kBoxColour);
    const ChannelAssigns* channels = material->SetPass(0, GetGlobalShaderPassState());
    if (channels != nullptr) {
        const Vector3f e = bounds.m_Extent * 1.01f;
        const Vector3f c = bounds.m_Center;
        auto corner = [&](int i) {
            return Vector3f(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z));
        };
        const int faces[2][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}};
        for (const auto& face : faces) {
            device.ImmediateBegin(kPrimitiveLines, channels);
            for (int i = 0; i < 4; ++i) {
                const Vector3f a = corner(face[i]);
                const Vector3f b = corner(face[(i + 1) % 4]);
                device.ImmediateVertex(a.x, a.y, a.z);
                device.ImmediateVertex(b.x, b.y, b.z);
            }
            device.ImmediateEnd();
        }
        for (int i = 0; i < 4; ++i) {
            device.ImmediateBegin(kPrimitiveLines, channels);
            const Vector3f a = corner(faces[0][i]);
            const Vector3f b = corner(faces[1][i]);
            device.ImmediateVertex(a.x, a.y, a.z);
            device.ImmediateVertex(b.x, b.y, b.z);
            device.ImmediateEnd();
        }
    }
    device.SetWorldMatrix(world);
}

void DrawDebugTexturePreview(Texture2D* texture, int32_t lightmapSlot, const BaseRenderer* renderer,
                             int32_t textureType, float scale)
{
    if (texture == nullptr || !IsGfxDevicePresent() || texture->GetDataWidth() <= 0)
        return;
    Material* frame = GetGIDebugMaterial("Unlit/Color");
    Material* textured = GetGIDebugMaterial("Hidden/GIDebug/TextureUV");
    if (frame == nullptr || textured == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    const float tw = float(texture->GetDataWidth());
    const float th = float(texture->GetDataHeight());
    int32_t w = int32_t(tw);
    int32_t h = int32_t(th);
    if (scale > 0.0f) {
        const ScreenManager* screen = GetScreenManagerPtr();
        const float sw = screen != nullptr ? float(screen->GetWidth()) : tw;
        const float sh = screen != nullptr ? float(screen->GetHeight()) : th;
        const float a = th / tw;
        const int32_t byHeight = int32_t((sh - 10.0f + 0.5f) * scale);
        const int32_t byWidth = int32_t(float(int32_t((sw - 10.0f + 0.5f) * scale)) * a);
        h = std::min(byHeight, byWidth);
        w = int32_t(float(h) / a);
    }
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    frame->SetColor(gColor.GetIndex(), scale > 0.0f ? ColorRGBA(1, 1, 1, 1) : kUnscaledFrameColour);
    DrawUnitQuad(device, SetDebugPass(*frame, Vector4f(1, 1, 0, 0)), RectInt{4, 4, w + 2, h + 2});
    SetupTextureUVDebugProperties(*textured, texture, textureType);
    DrawUnitQuad(device, SetDebugPass(*textured, Vector4f(1, 1, 0, 0)), RectInt{5, 5, w, h});
    // The renderer's realtime UV layout over the texture.
    Material* layout = GetGIDebugMaterial("Hidden/GIDebug/UV1sAsPositions");
    const MeshRenderer* mesh = dynamic_cast<const MeshRenderer*>(renderer);
    const EnlightenSceneMapping* mapping = ActiveMapping();
    const EnlightenRendererInformation* info =
        mesh != nullptr && mapping != nullptr ? mapping->FindRendererInformation(mesh->GetInstanceID()) : nullptr;
    if (scale > 0.0f && layout != nullptr && info != nullptr && lightmapSlot == 1) {
        const Mesh* shared = dynamic_cast<const Mesh*>(Object::IDToPointer(mesh->GetSharedMesh()));
        if (shared != nullptr) {
            layout->SetColor(gColor.GetIndex(), kBoxColour);
            layout->SetFloat(gStaticUV1.GetIndex(), 0.0f);
            const ChannelAssigns* channels = SetDebugPass(*layout, GetDynamicLightmapSTInSystem(mesh, *info));
            device.SetViewport(RectInt{5, 5, w, h});
            const bool wireframe = device.GetWireframe();
            device.SetWireframe(true);
            dynamic_array<float> uvs(kMemLabelTempAlloc);
            uvs.ResizeFilled(size_t(shared->GetVertexCount()) * 2, 0.0f, false);
            shared->GetUVs(1, uvs.data(), 2);
            for (uint32_t subset = 0; channels != nullptr && subset < shared->GetSubMeshCount(); ++subset) {
                dynamic_array<uint32_t> indices(kMemLabelTempAlloc);
                shared->GetIndices(indices, subset);
                device.ImmediateBegin(kPrimitiveTriangles, channels);
                for (uint32_t index : indices) {
                    if (size_t(index) * 2 + 1 >= uvs.size())
                        continue;
                    device.ImmediateTexCoord(1, uvs[index * 2], uvs[index * 2 + 1], 0.0f);
                    device.ImmediateVertex(uvs[index * 2], uvs[index * 2 + 1], 0.0f);
                }
                device.ImmediateEnd();
            }
            device.SetWireframe(wireframe);
        }
    }
    device.SetViewport(viewport);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
