#include "Runtime/shaders/cubemaps/CubemapGPUUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/render/RenderTexture.h"

namespace {
const int kCubemapMaterialHideFlags = 61;
const int kFaceCount = 6;
const float kDepthStep = 1.0f / 65536.0f;

struct CubeProperties
{
    int32_t mainTex = FastPropertyName("_MainTex").GetIndex();
    int32_t texel = FastPropertyName("_Texel").GetIndex();
    int32_t level = FastPropertyName("_Level").GetIndex();
    int32_t scale = FastPropertyName("_Scale").GetIndex();
    int32_t radius = FastPropertyName("_Radius").GetIndex();
    int32_t texA = FastPropertyName("_TexA").GetIndex();
    int32_t texB = FastPropertyName("_TexB").GetIndex();
    int32_t value = FastPropertyName("_value").GetIndex();
};

const CubeProperties& Ids()
{
    static const CubeProperties ids;
    return ids;
}

// Corner directions c0..c3 of each face, +X, -X, +Y, -Y, +Z, -Z.
const float kCubeFaceCorners[kFaceCount][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// The engine materials of the hidden shaders, made on first successful use.
PPtr<Material> s_BlendMaterial;
PPtr<Material> s_CopyMaterial;
PPtr<Material> s_BlurMaterial;

// The material kept in the slot, made when its shader is found; null (nothing kept) when
// the shader is missing.
Material* EngineMaterial(PPtr<Material>& slot, Shader* shader)
{
    if (Material* material = slot.Get())
        return material;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kCubemapMaterialHideFlags);
    slot = PPtr<Material>(material->GetInstanceID());
    return material;
}

Shader* FindHiddenShader(PPtr<Material>& slot, const char* name)
{
    return slot.Get() != nullptr ? nullptr : FindShaderThroughScriptMapper(name);
}

struct CubemapDrawState
{
    explicit CubemapDrawState(GfxDevice& gfx) : device(gfx) {}

    Material* material = nullptr;
    const ChannelAssigns* channels = nullptr;
    // The per-draw values (its property sheet), emptied after every draw.
    ShaderPassState perDraw;
    // The pass state of the material's pass when the engine has no global one (tools).
    ShaderPassState passState;
    GfxDevice& device;
};

void SetUnitProjection(GfxDevice& device)
{
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
}

void SetDrawMaterial(CubemapDrawState& state, Material& material)
{
    if (state.material == &material)
        return;
    state.material = &material;
    ShaderPassState* global = GetGlobalShaderPassStatePtr();
    state.channels = material.SetPass(0, global != nullptr ? *global : state.passState, 0);
}

// The device sends the per-draw sheet alone with the draw: it starts from the material's
// values, so that those the draw does not set (the blend's textures and weight) go too.
void StartDrawValues(CubemapDrawState& state)
{
    const SharedMaterialData* data = state.material != nullptr ? state.material->GetSharedMaterialData() : nullptr;
    if (data != nullptr)
        state.perDraw.properties = data->properties;
}

void SetTextureValue(CubemapDrawState& state, int32_t id, const Texture& texture)
{
    state.perDraw.properties.SetTextureID(id, texture.GetTextureID(), texture.GetDimension());
}

void DrawCubeFace(CubemapDrawState& state, RenderTexture* target, int level, int face, float z)
{
    GfxDevice& device = state.device;
    RenderTexture::SetActive(target, level, face);
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (caps.clearRenderTargetsOnBind || caps.clearRenderTargetsBeforeDrawing)
        device.Clear(kGfxClearColor, ColorRGBA(1.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    if (caps.needsHalfTexelOffset)
        SetUnitProjection(device);
    device.SetShaders(state.perDraw);
    state.perDraw.properties.Clear(true);
    const float(&c)[4][3] = kCubeFaceCorners[face];
    device.ImmediateBegin(kPrimitiveQuads, state.channels);
    device.ImmediateTexCoordAll(c[0][0], c[0][1], c[0][2]);
    device.ImmediateVertex(0.0f, 0.0f, z);
    device.ImmediateTexCoordAll(c[3][0], c[3][1], c[3][2]);
    device.ImmediateVertex(0.0f, 1.0f, z);
    device.ImmediateTexCoordAll(c[2][0], c[2][1], c[2][2]);
    device.ImmediateVertex(1.0f, 1.0f, z);
    device.ImmediateTexCoordAll(c[1][0], c[1][1], c[1][2]);
    device.ImmediateVertex(1.0f, 0.0f, z);
    device.ImmediateEnd();
}

// The index of the 1x1 level of a width (0 for widths below 2).
uint32_t SmallestLevel(int width)
{
    uint32_t level = 0;
    while (width >> (level + 1) >= 1)
        ++level;
    return level;
}

// The level of detail the rebuild reads level i of a width at.
float RebuildLevelOfDetail(uint32_t level, int width)
{
    if ((width >> level) == 1)
        return 7.0f;
    const float t = static_cast<float>(level) / 6.0f;
    const float r = std::pow(t, 1.9f) * 2.0f * static_cast<float>(width);
    if (r < 1.0f)
        return -1.0f;
    int k = 8;
    while (k > 0 && std::ldexp(1.0f, k) > r)
        --k;
    const float power = std::ldexp(1.0f, k);
    return static_cast<float>(k - 1) + (r - power) / power;
}

// Keeps the frame open while the routine draws (begun here when the device was outside one).
class FrameScope
{
public:
    explicit FrameScope(GfxDevice& device) : m_Device(device), m_Began(!device.IsInsideFrame())
    {
        if (m_Began)
            m_Device.BeginFrame();
    }
    ~FrameScope()
    {
        if (m_Began)
            m_Device.EndFrame();
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Began;
};
} // namespace

bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* target, float weight)
{
    if (target == nullptr || !IsGfxDevicePresent())
        return false;
    Material* blend = EngineMaterial(s_BlendMaterial, FindHiddenShader(s_BlendMaterial, "Hidden/CubeBlend"));
    if (blend == nullptr)
        return false;
    const CubeProperties& ids = Ids();
    blend->SetTexture(ids.texA, a);
    blend->SetTexture(ids.texB, b);
    blend->SetFloat(ids.value, std::clamp(weight, 0.0f, 1.0f));

    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(target, 0, 0);
    {
        DeviceMatrixScope matrices(device);
        SetUnitProjection(device);
        CubemapDrawState state(device);
        SetDrawMaterial(state, *blend);
        const int width = target->GetDataWidth();
        const float z = 1.0f - kDepthStep;
        for (int level = 0;; ++level) {
            for (int face = 0; face < kFaceCount; ++face) {
                StartDrawValues(state);
                state.perDraw.properties.SetFloat(ids.level, 0, static_cast<float>(level));
                DrawCubeFace(state, target, level, face, z);
            }
            if (target->GetGenerateMips() || (width >> (level + 1)) < 1)
                break;
        }
        RenderTexture::SetActive(nullptr);
    }
    return true;
}

int CopyAndBlurCubemap(RenderTexture* source, RenderTexture* scratch, int options, uint32_t faceMask,
                       uint32_t firstLevel, uint32_t lastLevel, bool gloss)
{
    if (source == nullptr || scratch == nullptr || !IsGfxDevicePresent())
        return -1;
    // Both shaders or nothing: a missing one keeps no material of the other either.
    Shader* copyShader = FindHiddenShader(s_CopyMaterial, "Hidden/CubeCopy");
    Shader* blurShader = FindHiddenShader(s_BlurMaterial, "Hidden/CubeBlur");
    if ((s_CopyMaterial.Get() == nullptr && copyShader == nullptr) ||
        (s_BlurMaterial.Get() == nullptr && blurShader == nullptr))
        return -1;
    Material* copy = EngineMaterial(s_CopyMaterial, copyShader);
    Material* blur = EngineMaterial(s_BlurMaterial, blurShader);
    const CubeProperties& ids = Ids();

    source->SetFilterMode(0);
    scratch->SetFilterMode(0);
    GfxDevice& device = GetGfxDevice();
    int result = 0;
    {
        FrameScope frame(device);
        RenderTexture::SetActive(source, 0, 0);
        DeviceMatrixScope matrices(device);
        SetUnitProjection(device);
        CubemapDrawState state(device);
        float z = 1.0f - kDepthStep;
        // Draws every face of the mask into the target level with the material, after the
        // per-draw values of `values`.
        const auto drawFaces = [&](Material& material, RenderTexture* target, uint32_t level, auto&& values) {
            for (int face = 0; face < kFaceCount; ++face) {
                if ((faceMask & (1u << face)) == 0)
                    continue;
                SetDrawMaterial(state, material);
                StartDrawValues(state);
                values();
                DrawCubeFace(state, target, static_cast<int>(level), face, z);
                z -= kDepthStep;
            }
        };
        const auto copyValues = [&](const RenderTexture& from, float level) {
            return [&state, &ids, &from, level] {
                SetTextureValue(state, ids.mainTex, from);
                state.perDraw.properties.SetFloat(ids.level, 0, level);
            };
        };

        const int width = source->GetDataWidth();
        const uint32_t smallest = SmallestLevel(width);
        // Blur chain: odd levels into the scratch, even ones into the source, each from the
        // level above.
        float texel = width >= 2 ? 1.0f / static_cast<float>(width >> 1) : 0.0f;
        for (uint32_t i = 1; width >= 2 && i <= smallest; ++i, texel *= 2.0f) {
            if (i > lastLevel)
                continue;
            const bool even = (i & 1) == 0;
            if (i >= firstLevel) {
                RenderTexture* from = even ? scratch : source;
                drawFaces(*blur, even ? source : scratch, i, [&] {
                    state.perDraw.properties.SetFloat(ids.texel, 0, texel);
                    state.perDraw.properties.SetFloat(ids.scale, 0, 1.0f);
                    state.perDraw.properties.SetFloat(ids.radius, 0, 3.0f);
                    state.perDraw.properties.SetFloat(ids.level, 0, static_cast<float>(i - 1));
                    SetTextureValue(state, ids.mainTex, *from);
                });
            } else if (i + 1 == firstLevel && !even && (options & 1) == 0 && scratch != source) {
                drawFaces(*copy, scratch, i, copyValues(*source, static_cast<float>(i)));
            }
        }
        const bool complete = lastLevel >= smallest;
        if (complete && gloss) {
            for (uint32_t j = 0; j <= smallest; ++j) {
                if (j < firstLevel || (j & 1) == 0)
                    drawFaces(*copy, scratch, j, copyValues(*source, static_cast<float>(j)));
            }
            scratch->SetFilterMode(2);
            for (uint32_t i = 1; i <= smallest; ++i)
                drawFaces(*copy, source, i, copyValues(*scratch, RebuildLevelOfDetail(i, width)));
            result = (faceMask >> 5) & 1;
        } else if (scratch != source && width >= 2) {
            for (uint32_t i = 1; i <= smallest; i += 2) {
                if (i < firstLevel || i > lastLevel)
                    continue;
                drawFaces(*copy, source, i, copyValues(*scratch, static_cast<float>(i)));
                // Set after each face drawn: the last one decides.
                if ((faceMask & 63u) != 0)
                    result = i == smallest && (faceMask & (1u << 5)) != 0 ? 1 : 0;
            }
        }
        RenderTexture::SetActive(nullptr);
        if (result == 1)
            source->SetFilterMode(2);
    }
    return result;
}
