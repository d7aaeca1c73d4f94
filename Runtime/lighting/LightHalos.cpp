#include "Runtime/lighting/LightHalos.h"

#include <cmath>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/BlockGeometryJobs.h"
#include "Runtime/lighting/BuiltinSettingMaterial.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"

namespace {

StaticVertexFormat s_HaloFormat(kHaloVertexChannels);
Material* gHaloMaterial = nullptr;

uint8_t LinearByte(uint8_t value)
{
    const float linear = GammaToLinearSpace(static_cast<float>(value) / 255.0f);
    const float scaled = std::floor(linear * 255.0f + 0.5f);
    return static_cast<uint8_t>(scaled < 0.0f ? 0.0f : (scaled > 255.0f ? 255.0f : scaled));
}

Material* GetHaloMaterial()
{
    return GetBuiltinSettingMaterial(kBuiltinShaderLightHalo, gHaloMaterial, kHaloMaterialHideFlags);
}

struct InstallDrawFunction
{
    InstallDrawFunction() { HaloManager::SetDrawFunction(&RenderLightHalos); }
} s_InstallDrawFunction;

} // namespace

ColorRGBA32 HaloColorAtDepth(ColorRGBA32 color, float depth, float size, bool linearColorSpace)
{
    if (depth > -2.0f * size) {
        // k runs from 1 at one size in front of the camera to 256 at two sizes.
        const float t = depth * -255.0f / size - 255.0f + 0.5f;
        const int k = static_cast<int>(std::floor(t)) + 1;
        color.r = static_cast<uint8_t>((color.r * k) >> 8);
        color.g = static_cast<uint8_t>((color.g * k) >> 8);
        color.b = static_cast<uint8_t>((color.b * k) >> 8);
        color.a = static_cast<uint8_t>((color.a * k) >> 8);
    }
    if (linearColorSpace) {
        color.r = LinearByte(color.r);
        color.g = LinearByte(color.g);
        color.b = LinearByte(color.b);
    }
    return color;
}

void GatherHaloBlocks(const dynamic_array<HaloManager::Halo>& halos, const Matrix4x4f& worldToCamera,
                      uint32_t cullingMask, bool linearColorSpace, dynamic_array<HaloBlock>& blocks)
{
    blocks.clear();
    Matrix4x4f cameraToWorld;
    worldToCamera.Invert(cameraToWorld);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    for (const HaloManager::Halo& halo : halos) {
        const float depth = worldToCamera.MultiplyPoint3(halo.position).z;
        if (depth > -halo.size || (halo.layerMask & cullingMask) == 0)
            continue;
        if (blocks.empty() || blocks.back().count == kHalosPerBlock) {
            blocks.push_back(HaloBlock());
            blocks.back().cameraPosition = cameraPosition;
            blocks.back().linearColorSpace = linearColorSpace;
        }
        HaloBlock& block = blocks.back();
        block.halos[block.count] = halo;
        block.depths[block.count] = depth;
        ++block.count;
    }
}

void WriteHaloVertices(const HaloManager::Halo& halo, float depth, const Vector3f& cameraPosition,
                       bool linearColorSpace, HaloVertex* out)
{
    const ColorRGBA32 color = HaloColorAtDepth(halo.color, depth, halo.size, linearColorSpace);
    Matrix3x3f basis;
    const Vector3f view = cameraPosition - halo.position;
    if (!LookRotation(view, Vector3f(0.0f, 1.0f, 0.0f), basis))
        LookRotation(view, Vector3f(1.0f, 0.0f, 0.0f), basis);
    const float s = halo.size;
    const Vector3f right = basis.GetColumn(0) * s;
    const Vector3f up = basis.GetColumn(1) * s;
    const Vector3f forward = basis.GetColumn(2);
    const Vector3f& p = halo.position;
    const Vector3f centre = p - forward * (0.333f * s);
    const Vector3f rim[8] = {p - right, p - right - up, p - up, p + right - up,
                             p + right, p + right + up, p + up, p - right + up};
    static const float kRimUV[8][2] = {{0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}};
    const auto put = [&](int i, const Vector3f& position, float u, float v) {
        out[i] = HaloVertex{position.x, position.y, position.z, color, u, v};
    };
    // C, C, R0, C, R1, ... C, R7, C, R0, C, C: a closed fan, joined to its neighbours in
    // the strip by the repeated centres.
    int n = 0;
    put(n++, centre, 0.5f, 0.5f);
    for (int r = 0; r <= 8; ++r) {
        put(n++, centre, 0.5f, 0.5f);
        put(n++, rim[r % 8], kRimUV[r % 8][0], kRimUV[r % 8][1]);
    }
    put(n++, centre, 0.5f, 0.5f);
    put(n++, centre, 0.5f, 0.5f);
}

void HaloGeometryJob(void* data)
{
    HaloBlock* block = static_cast<HaloBlock*>(data);
    if (block->vertexData != nullptr) {
        HaloVertex* out = static_cast<HaloVertex*>(block->vertexData);
        for (int32_t i = 0; i < block->count; ++i)
            WriteHaloVertices(block->halos[i], block->depths[i], block->cameraPosition, block->linearColorSpace,
                              out + i * kHaloVerticesPerHalo);
    }
    // The block is the job's own: a threaded device runs the job after the caller returned.
    VorlaDelete(block, kMemLabelTempJobAlloc);
}

void RenderLightHalos(const HaloManager& manager, const CullResults& cullResults, ShaderPassState& passState,
                      const Matrix4x4f& worldToCamera)
{
    if (manager.GetHalos().empty() || cullResults.GetCullingParameters().replacementShader != nullptr)
        return;
    if (!IsGfxDevicePresent())
        return;
    Material* material = GetHaloMaterial();
    if (material == nullptr)
        return;
    RenderManager* renderManager = GetRenderManagerPtr();
    const Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    const uint32_t cullingMask =
        camera != nullptr ? camera->GetCullingMask() : cullResults.GetCullingParameters().cullingMask;

    dynamic_array<HaloBlock> blocks(kMemLabelTempAlloc);
    GatherHaloBlocks(manager.GetHalos(), worldToCamera, cullingMask, GetActiveColorSpace() == 1, blocks);
    if (blocks.empty())
        return;

    VertexFormat* format = s_HaloFormat.Get();
    if (format == nullptr)
        return;
    DynamicVBOChunkHandle chunk;
    DynamicVBO* vbo = ScheduleBlockGeometryJobs(blocks, &HaloGeometryJob, kHaloVertexStride, kHaloVerticesPerHalo,
                                                kPrimitiveTriangleStrip, chunk);
    if (vbo == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f());
    const ChannelAssigns* channels = material->SetPass(0, passState);
    if (channels != nullptr)
        vbo->DrawChunk(chunk, *channels, kHaloVertexChannels, format->GetVertexDeclaration(channels->channelMask));
    device.SetWorldMatrix(savedWorld);
}

void DestroyHaloMaterial()
{
    DestroyBuiltinSettingMaterial(gHaloMaterial);
}
