#include "Runtime/lighting/Skybox.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/VRModuleInterface.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/lighting/ForwardLights.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/ReflectionProbes.h"
#include "Runtime/lighting/SphericalHarmonicsParams.h"
#include "Runtime/lighting/shadows/DynamicPropertySheet.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"

namespace {

// Position, colour and texture coordinate 0.
constexpr uint32_t kSkyboxChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
static_assert(kSkyboxChannels == 13);
constexpr uint32_t kWhite = 0xFFFFFFFFu;

StaticVertexFormat s_BoxFormat(kSkyboxChannels);
VertexFormat* s_SphereFormat = nullptr;
VertexBuffer* s_BoxBuffer = nullptr;
VertexBuffer* s_SphereBuffer = nullptr;
int32_t s_SphereVertexCount = 0;
// The device the buffers belong to.
GfxDevice* s_BufferDevice = nullptr;

struct SkyboxConstants
{
    int32_t worldSpaceLightPos = -1;
    int32_t lightColor = -1;
    SkyboxConstants()
    {
        FindBuiltinVectorParam("_WorldSpaceLightPos0", &worldSpaceLightPos);
        FindBuiltinVectorParam("_LightColor0", &lightColor);
    }
};

const SkyboxConstants& Constants()
{
    static const SkyboxConstants constants;
    return constants;
}

void SetVector(GfxDevice& device, int32_t index, const Vector4f& value)
{
    if (index >= 0)
        device.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(index), value);
}

// Corners of each face: top left, top right, bottom right, bottom left.
const float kFaceCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
};

struct BoxVertices
{
    SkyboxBoxVertex v[36];
    BoxVertices()
    {
        static const float kUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // (TL, TR, BR) and (TL, BR, BL).
        static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < 6; ++i) {
                const int c = kOrder[i];
                const float* p = kFaceCorners[f][c];
                v[f * 6 + i] = SkyboxBoxVertex{p[0], p[1], p[2], kWhite, kUV[c][0], kUV[c][1]};
            }
    }
};

struct Triangle
{
    Vector3f a, b, c;
};

Vector3f Midpoint(const Vector3f& x, const Vector3f& y)
{
    return Normalize((x + y) * 0.5f);
}

void SplitUniformly(std::vector<Triangle>& triangles)
{
    std::vector<Triangle> out;
    out.reserve(triangles.size() * 4);
    for (const Triangle& t : triangles) {
        const Vector3f ab = Midpoint(t.a, t.b), ac = Midpoint(t.a, t.c), bc = Midpoint(t.b, t.c);
        out.push_back({t.a, ab, ac});
        out.push_back({ab, t.b, bc});
        out.push_back({bc, ac, ab});
        out.push_back({t.c, ac, bc});
    }
    triangles.swap(out);
}

// Near the equator (every |y| at most the threshold) each triangle is cut from the vertex
// opposite its flattest edge: the tip triangle, then the rest split along its shorter
// diagonal.
void Refine(std::vector<Triangle>& triangles, float threshold)
{
    std::vector<Triangle> out;
    out.reserve(triangles.size() * 3);
    for (const Triangle& t : triangles) {
        const Vector3f v[3] = {t.a, t.b, t.c};
        if (std::fabs(v[0].y) > threshold || std::fabs(v[1].y) > threshold || std::fabs(v[2].y) > threshold) {
            out.push_back(t);
            continue;
        }
        int apex = 0;
        float least = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float dy = std::fabs(v[(i + 1) % 3].y - v[(i + 2) % 3].y);
            if (i == 0 || dy < least) {
                least = dy;
                apex = i;
            }
        }
        const Vector3f& a = v[apex];
        const Vector3f& p1 = v[(apex + 1) % 3];
        const Vector3f& p2 = v[(apex + 2) % 3];
        const Vector3f m1 = Midpoint(a, p1), m2 = Midpoint(a, p2);
        out.push_back({a, m1, m2});
        if (SqrMagnitude(m1 - p2) <= SqrMagnitude(p1 - m2)) {
            out.push_back({m1, p1, p2});
            out.push_back({m1, p2, m2});
        } else {
            out.push_back({m1, p1, m2});
            out.push_back({p1, p2, m2});
        }
    }
    triangles.swap(out);
}

struct SphereVertices
{
    std::vector<SkyboxSphereVertex> v;
    SphereVertices()
    {
        const Vector3f up(0, 1, 0), down(0, -1, 0), px(1, 0, 0), nx(-1, 0, 0), pz(0, 0, 1), nz(0, 0, -1);
        std::vector<Triangle> triangles = {{up, nz, px},   {up, px, pz},   {up, pz, nx},   {up, nx, nz},
                                           {down, px, nz}, {down, pz, px}, {down, nx, pz}, {down, nz, nx}};
        for (int i = 0; i < 3; ++i)
            SplitUniformly(triangles);
        Refine(triangles, 0.5f);
        Refine(triangles, 0.25f);
        v.reserve(triangles.size() * 3);
        for (const Triangle& t : triangles)
            for (const Vector3f& p : {t.a, t.b, t.c})
                v.push_back(SkyboxSphereVertex{p.x, p.y, p.z, kWhite, p.x, p.y, p.z});
    }
};

const SphereVertices& SkyboxSphere()
{
    static const SphereVertices sphere;
    return sphere;
}

// A device that went away unlinked its buffers: they are forgotten, not deleted through
// another device.
bool BuffersOfCurrentDevice()
{
    if (!IsGfxDevicePresent() || &GetGfxDevice() != s_BufferDevice)
        return false;
    return (s_BoxBuffer == nullptr || s_BoxBuffer->IsInList()) &&
           (s_SphereBuffer == nullptr || s_SphereBuffer->IsInList());
}

void ForgetBuffers()
{
    s_BoxBuffer = nullptr;
    s_SphereBuffer = nullptr;
    s_SphereVertexCount = 0;
    s_BufferDevice = nullptr;
}

VertexBuffer* MakeBuffer(GfxDevice& device, const void* data, size_t size)
{
    if ((s_BoxBuffer != nullptr || s_SphereBuffer != nullptr) && !BuffersOfCurrentDevice())
        ForgetBuffers();
    s_BufferDevice = &device;
    VertexBuffer* buffer = device.CreateVertexBuffer();
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, 0, 0, size, data, 0);
    return buffer;
}

VertexFormat* BoxFormat()
{
    if (s_BoxFormat.Get() != nullptr)
        return s_BoxFormat.Get();
    // Before graphics start-up resolved the static formats: the same default layout.
    VertexChannelsInfo layout;
    BuildChannelLayoutFromMask(kSkyboxChannels, kDefaultChannelFormats, layout.channels);
    return GetMeshVertexFormatManager().GetVertexFormat(layout);
}

VertexFormat* SphereFormat()
{
    if (s_SphereFormat == nullptr) {
        ChannelFormats formats = kDefaultChannelFormats;
        formats.channels[kShaderChannelTexCoord0].dimension = 3;
        VertexChannelsInfo layout;
        BuildChannelLayoutFromMask(kSkyboxChannels, formats, layout.channels);
        s_SphereFormat = GetMeshVertexFormatManager().GetVertexFormat(layout);
    }
    return s_SphereFormat;
}

void Draw(GfxDevice& device, VertexBuffer* buffer, uint32_t stride, VertexFormat* format,
          const ChannelAssigns& channels, uint32_t first, uint32_t count)
{
    if (buffer == nullptr || format == nullptr)
        return;
    VertexDeclaration* declaration = format->GetVertexDeclaration(channels.channelMask);
    const VertexStreamSource stream{buffer, stride};
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = first;
    range.vertexCount = count;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}

const ShaderDesc::SubShader* ActiveSubShader(const Material& material)
{
    const Shader* shader = material.GetShader();
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->activeSubShader < 0 ||
        static_cast<size_t>(runtime->activeSubShader) >= runtime->subShaders.size())
        return nullptr;
    return runtime->subShaders[static_cast<size_t>(runtime->activeSubShader)];
}

int ActiveSubShaderIndex(const Material& material)
{
    const Shader* shader = material.GetShader();
    return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
}

} // namespace

const SkyboxBoxVertex* GetSkyboxBoxVertices()
{
    static const BoxVertices box;
    return box.v;
}

const SkyboxSphereVertex* GetSkyboxSphereVertices(int32_t& outCount)
{
    outCount = static_cast<int32_t>(SkyboxSphere().v.size());
    return SkyboxSphere().v.data();
}

void SetupSkyboxLightParams(GfxDevice& device)
{
    const SkyboxConstants& c = Constants();
    RenderSettings* settings = GetRenderSettingsPtr();
    Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    Transform* transform = sun != nullptr ? sun->GetTransformPtr() : nullptr;
    Vector4f position(0.0f, 0.0f, -1.0f, 0.0f);
    Vector4f colour(0.0f, 0.0f, 0.0f, 0.0f);
    if (sun != nullptr && transform != nullptr) {
        const Vector3f d = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
        position = Vector4f(d.x, d.y, d.z, 0.0f);
        if (probeRenderDepth == 0) {
            const float* e = sun->GetLightData().evaluation.color;
            colour = Vector4f(e[0], e[1], e[2], e[3]);
        }
    }
    SetVector(device, c.worldSpaceLightPos, position);
    SetVector(device, c.lightColor, colour);
    ShaderPassState* state = GetGlobalShaderPassStatePtr();
    if (state != nullptr)
        SetupVertexLitLights(device, 0, nullptr, Matrix4x4f(), state->keywords);
    // The render settings' per-camera properties; the sheet is applied only when something
    // was put in it.
    DynamicPropertySheet sheet(device);
    if (settings != nullptr)
        SetupRenderSettingsCameraProperties(*settings, device, sheet);
    if (state != nullptr && sheet.IsDynamic())
        sheet.Apply(*state);
}

void SetupRenderSettingsCameraProperties(const RenderSettings& settings, GfxDevice& device, DynamicPropertySheet& sheet)
{
    const float* coefficients = settings.GetAmbientProbeInUse().sh;
    Vector4f vectors[kSphericalHarmonicsVectorCount];
    ComputeSphericalHarmonicsVectors(coefficients, vectors);
    ApplySphericalHarmonics(device.GetBuiltinParamValues(), coefficients);
    for (int i = 0; i < kSphericalHarmonicsVectorCount; ++i)
        sheet.SetDynamicVector(GetBuiltinShaderVectorID(static_cast<BuiltinShaderVectorParam>(kShaderVecSHAr + i)),
                               vectors[i]);
}

void DrawSixSidedSkyboxFace(Material& material, int face)
{
    const ShaderDesc::SubShader* subShader = ActiveSubShader(material);
    ShaderPassState* state = GetGlobalShaderPassStatePtr();
    if (subShader == nullptr || state == nullptr || face < 0 || face >= 6 ||
        static_cast<size_t>(face) >= subShader->passes.size())
        return;
    if (subShader->passes[static_cast<size_t>(face)]->kind != ShaderDesc::kPassNormal)
        return;
    GfxDevice& device = GetGfxDevice();
    const ChannelAssigns* channels = material.SetPass(face, *state, ActiveSubShaderIndex(material));
    if (channels == nullptr)
        return;
    if (s_BoxBuffer != nullptr && !BuffersOfCurrentDevice())
        ForgetBuffers();
    if (s_BoxBuffer == nullptr)
        s_BoxBuffer = MakeBuffer(device, GetSkyboxBoxVertices(), sizeof(SkyboxBoxVertex) * 36);
    Draw(device, s_BoxBuffer, sizeof(SkyboxBoxVertex), BoxFormat(), *channels, static_cast<uint32_t>(face) * 6, 6);
}

void DrawSkyboxSphere(Material& material)
{
    const ShaderDesc::SubShader* subShader = ActiveSubShader(material);
    ShaderPassState* state = GetGlobalShaderPassStatePtr();
    if (subShader == nullptr || state == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const int subShaderIndex = ActiveSubShaderIndex(material);
    for (size_t i = 0; i < subShader->passes.size(); ++i) {
        const ShaderDesc::Pass& pass = *subShader->passes[i];
        const int32_t mode = pass.setup.lightMode;
        if (pass.kind != ShaderDesc::kPassNormal ||
            (mode != ShaderDesc::kLightModeAlways && mode != ShaderDesc::kLightModeVertex &&
             mode != ShaderDesc::kLightModeForwardBase))
            continue;
        const ChannelAssigns* channels = material.SetPass(static_cast<int>(i), *state, subShaderIndex);
        if (channels == nullptr)
            continue;
        if (s_SphereBuffer != nullptr && !BuffersOfCurrentDevice())
            ForgetBuffers();
        if (s_SphereBuffer == nullptr) {
            int32_t count = 0;
            const SkyboxSphereVertex* vertices = GetSkyboxSphereVertices(count);
            s_SphereBuffer = MakeBuffer(device, vertices, sizeof(SkyboxSphereVertex) * static_cast<size_t>(count));
            s_SphereVertexCount = count;
        }
        Draw(device, s_SphereBuffer, sizeof(SkyboxSphereVertex), SphereFormat(), *channels, 0,
             static_cast<uint32_t>(s_SphereVertexCount));
    }
    if (IsRunningNativeTests())
        ReleaseSkyboxVertexBuffers();
}

void ReleaseSkyboxVertexBuffers()
{
    if (BuffersOfCurrentDevice()) {
        GfxDevice& device = GetGfxDevice();
        if (s_BoxBuffer != nullptr)
            device.DeleteBuffer(s_BoxBuffer);
        if (s_SphereBuffer != nullptr)
            device.DeleteBuffer(s_SphereBuffer);
    }
    ForgetBuffers();
}

void RenderSkybox(Material* material, Camera& camera)
{
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    Matrix4x4f world;
    world.SetTranslate(camera.GetPosition());
    const IVRModule* vr = GetVRModuleInterface();
    if (camera.IsRenderingStereo() && vr != nullptr && vr->WantsSkyboxInsideFarClip()) {
        // The eyes keep their projections: the box's corners (at the square root of 3 times
        // its half size) stay just inside the far clip.
        const float scale = camera.GetFar() * 0.99f * 0.57735026f;
        world.Scale(Vector3f(scale, scale, scale));
    } else {
        // Ten times the far clip around the camera, with a projection whose far plane is at
        // infinity, so that the far plane never clips the sky.
        const float nearClip = camera.GetNear() * 0.01f;
        const float scale = camera.GetFar() * 10.0f;
        world.Scale(Vector3f(scale, scale, scale));
        Matrix4x4f projection =
            camera.GetOrthographic() ? camera.GetProjectionMatrix() : camera.GetSkyboxProjectionMatrix(nearClip);
        uint32_t bits = 0xBF7FFFEFu;
        std::memcpy(&projection.Get(2, 2), &bits, sizeof(float));
        projection.Get(3, 2) = -1.0f;
        projection.Get(2, 3) = -1.999999f * nearClip;
        device.SetProjectionMatrix(projection);
    }
    device.SetWorldMatrix(world);

    SetupSkyboxLightParams(device);
    const Shader* shader = material->GetShader();
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const bool sixSided = runtime != nullptr && material->GetPassCount() == 6 && !runtime->hasPerLightPasses;
    if (sixSided) {
        for (int face = 0; face < 6; ++face)
            DrawSixSidedSkyboxFace(*material, face);
    } else {
        DrawSkyboxSphere(*material);
    }

    device.SetProjectionMatrix(savedProjection);
    device.SetWorldMatrix(savedWorld);
}
