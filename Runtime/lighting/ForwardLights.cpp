#include "Runtime/lighting/ForwardLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/textures/Texture.h"

namespace {

const uint16_t kNoLightmap = 0xFFFE;
const uint32_t kRendererFlagExplicitProbe = 1u << 12;
const int kMaxVertexLights = 4;
const int kMaxVertexLitLights = 8;

// The built-in constants the light set-up writes, looked up by name once.
struct LightConstants
{
    int32_t lightColor = -1;    // vorla_LightColor0..7
    int32_t lightPosition = -1; // vorla_LightPosition0..7
    int32_t spotDirection = -1; // vorla_SpotDirection0..7
    int32_t lightAtten = -1;    // vorla_LightAtten0..7
    int32_t vertexLightParams = -1;
    int32_t worldSpaceLightPos = -1;
    int32_t mainLightColor = -1;
    int32_t lightPosX = -1; // vorla_4LightPosX0, Y0, Z0, Atten0 in a row
    int32_t worldToLight = -1;
    int vertexLightKeyword = -1;
    int32_t lightTexture = -1;

    LightConstants()
    {
        FindBuiltinVectorParam("vorla_LightColor0", &lightColor);
        FindBuiltinVectorParam("vorla_LightPosition0", &lightPosition);
        FindBuiltinVectorParam("vorla_SpotDirection0", &spotDirection);
        FindBuiltinVectorParam("vorla_LightAtten0", &lightAtten);
        FindBuiltinVectorParam("vorla_VertexLightParams", &vertexLightParams);
        FindBuiltinVectorParam("_WorldSpaceLightPos0", &worldSpaceLightPos);
        FindBuiltinVectorParam("_LightColor0", &mainLightColor);
        FindBuiltinVectorParam("vorla_4LightPosX0", &lightPosX);
        FindBuiltinMatrixParam("vorla_WorldToLight", &worldToLight);
        vertexLightKeyword = GetShaderKeywordIndex("VERTEXLIGHT_ON");
        lightTexture = FastPropertyName("_LightTexture0").GetIndex();
    }
};

const LightConstants& Constants()
{
    static const LightConstants constants;
    return constants;
}

void SetVector(GfxDevice& device, int32_t index, const Vector4f& value)
{
    if (index >= 0)
        device.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(index), value);
}

Vector4f ColorOf(const float* c, float factor)
{
    return Vector4f(c[0] * factor, c[1] * factor, c[2] * factor, c[3] * factor);
}

// The light position of a pass: directional lights give the direction towards the light.
Vector4f PassLightPosition(const SharedLightData& light)
{
    if (light.m_Type == kLightDirectional) {
        const Vector3f z = light.localToWorld.GetAxisZ();
        return Vector4f(-z.x, -z.y, -z.z, 0.0f);
    }
    const Vector3f p = light.GetPosition();
    return Vector4f(p.x, p.y, p.z, 1.0f);
}

ForwardObjectLights& BlockAt(dynamic_array<uint8_t>& out, uint32_t offset)
{
    return *reinterpret_cast<ForwardObjectLights*>(out.data() + offset);
}

} // namespace

bool AreRealtimeShadowsEnabled()
{
    return IsShadowRenderingEnabled(true);
}

const LightProbes* GetLightProbes()
{
    return GetSceneLightProbes();
}

void TakeLightProbeContext(ForwardLightProbeContext& context, const SphericalHarmonicsL2& ambientInUse,
                           float indirectScale)
{
    std::memcpy(context.ambientSH, ambientInUse.sh, sizeof(context.ambientSH));
    context.indirectScale = indirectScale;
    const LightProbes* probes = GetLightProbes();
    context.probes = probes != nullptr && probes->GetProbeCount() > 0 ? probes : nullptr;
    context.flags = 0;
    if (context.probes != nullptr) {
        context.flags |= 1;
        if (probes->GetTetrahedronCount() > 0)
            context.flags |= 2;
    }
}

bool NodeUsesProbeLighting(const RenderNode& node, const ForwardLightProbeContext& probes)
{
    const uint32_t usage = (node.rendererFlags & kRendererFlagLightProbeMask) >> kRendererFlagLightProbeShift;
    const bool present = (probes.flags & 1) != 0;
    return present && (usage != kLightProbeUsageOff || (node.rendererFlags & kRendererFlagExplicitProbe) != 0) &&
           node.lightmapIndex >= kNoLightmap && node.lightmapIndexDynamic >= kNoLightmap;
}

float LightAttenuation(float x)
{
    float value = 1.0f / (1.0f + 25.0f * x);
    if (x >= 0.64f)
        value *= 1.0f - (x - 0.64f) / 0.36f;
    return x > 1.0f ? 0.0f : value;
}

void LightAttenuation4(const float* sqrDistances, const float* ranges, float* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = ranges[i] > 0.0f ? 1.0f / (1.0f + (25.0f / (ranges[i] * ranges[i])) * sqrDistances[i]) : 0.0f;
}

float RenderModeImportanceBias(int32_t renderMode)
{
    return renderMode == 1 ? 1000.0f : (renderMode == 2 ? -1000.0f : 0.0f);
}

void AddLightToSH(const RenderNode& node, const ActiveLight& active, ForwardObjectLights& block, float weight)
{
    const SharedLightData& light = *active.light;
    Vector3f direction;
    ColorRGBA colour = light.linearColor * weight;
    if (light.m_Type == kLightDirectional) {
        direction = -light.localToWorld.GetAxisZ();
    } else {
        const Vector3f d = light.GetPosition() - node.worldAABB.m_Center;
        const float sqrDistance = SqrMagnitude(d);
        direction = sqrDistance > 1e-5f ? d / std::sqrt(sqrDistance) : Vector3f(0.0f, 0.0f, 0.0f);
        const float range = light.GetRange();
        const float sqrRange = range * range;
        const float sqrExtents = SqrMagnitude(node.worldAABB.m_Extent);
        float attenuation = 1.0f / (1.0f + std::max(sqrDistance, sqrExtents) * 25.0f / sqrRange);
        if (sqrRange < sqrExtents)
            attenuation *= sqrRange / sqrExtents;
        colour = colour * attenuation;
    }
    SphericalHarmonicsL2 sh;
    std::memcpy(sh.sh, block.sh, sizeof(sh.sh));
    sh.AddDirectionalTerm(direction, colour);
    std::memcpy(block.sh, sh.sh, sizeof(sh.sh));
}

uint32_t BuildForwardLightsBlock(dynamic_array<uint8_t>& out, const ObjectLightEntry* list, int32_t count,
                                 const ActiveLights& lights, const RenderNode& node, bool dropOffscreen,
                                 const ForwardLightInput& input)
{
    const bool lightmapped = (input.state & kForwardLightLightmapped) != 0;
    const bool vertexLit = (input.state & kForwardLightVertexLit) != 0;
    const bool noPixelLights = (input.state & kForwardLightNoAddPass) != 0;
    const bool mainLightOnly = (input.state & kForwardLightOnlyDirectional) != 0;
    const bool useProbes = NodeUsesProbeLighting(node, input.probes);

    // Off-screen lights dropped into a copy of the list.
    dynamic_array<ObjectLightEntry> kept(kMemLabelTempAlloc);
    if (dropOffscreen && !vertexLit && count > 0) {
        for (int32_t i = 0; i < count; ++i) {
            const size_t index = static_cast<size_t>(list[i].lightIndex);
            if (index < lights.lights.size() && !lights.lights[index].offscreen)
                kept.push_back(list[i]);
        }
        list = kept.data();
        count = static_cast<int32_t>(kept.size());
    }

    // Room for the block and every light of the list (at most eight on the vertex-lit path).
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const int32_t room = std::max(count, kMaxVertexLitLights) + 1;
    out.resize_uninitialized(offset + sizeof(ForwardObjectLights) + sizeof(void*) * static_cast<size_t>(room));
    ForwardObjectLights& block = BlockAt(out, offset);
    std::memset(block.sh, 0, sizeof(block.sh));
    block.mainLight = nullptr;
    block.pixelLightCount = 0;
    block.vertexLightCount = 0;
    block.lastPixelLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;
    block.mainLightOcclusion = 1.0f;
    const ActiveLight** pointers = const_cast<const ActiveLight**>(block.Lights());
    const auto lightAt = [&](int32_t i) -> const ActiveLight* {
        const size_t index = static_cast<size_t>(list[i].lightIndex);
        return index < lights.lights.size() && lights.lights[index].light != nullptr ? &lights.lights[index] : nullptr;
    };

    if (vertexLit) {
        int32_t n = 0;
        for (int32_t i = 0; i < count && n < kMaxVertexLitLights; ++i) {
            if (const ActiveLight* light = lightAt(i))
                pointers[n++] = light;
        }
        block.vertexLightCount = n;
        out.resize_uninitialized(offset + block.Size());
        return offset;
    }

    const uint32_t layerBit = 1u << (static_cast<uint32_t>(node.layer) & 31u);
    if (lights.hasMainLight && !lights.lights.empty()) {
        const ActiveLight& main = lights.lights[0];
        if (main.light != nullptr && (main.cullingMask & layerBit) != 0 && !main.hasCookie)
            block.mainLight = &main;
    }
    if (!useProbes)
        std::memcpy(block.sh, input.probes.ambientSH, sizeof(block.sh));

    // Pixel lights go first in the pointer array; vertex lights are collected apart and
    // placed after them.
    const ActiveLight* vertexLights[kMaxVertexLights + 1];
    int32_t vertexCount = 0;
    int32_t lastPixelPosition = -1;
    if (!mainLightOnly) {
        for (int32_t i = 0; i < count; ++i) {
            const ActiveLight* light = lightAt(i);
            if (light == nullptr)
                continue;
            const bool realtimeOnLightmapped = lightmapped && light->lightmapBakeType == 0;
            if (light == &lights.lights[0] && lights.hasMainLight && block.mainLight != nullptr &&
                !realtimeOnLightmapped)
                continue;
            if (block.mainLight == nullptr && light->lightType == kLightDirectional && light->renderMode != 2 &&
                !light->hasCookie && !realtimeOnLightmapped) {
                block.mainLight = light;
                continue;
            }
            const bool important = light->renderMode == 1;
            const bool automatic = light->renderMode != 1 && light->renderMode != 2;
            if (!noPixelLights && (important || (automatic && block.pixelLightCount < input.pixelLightCount))) {
                pointers[block.pixelLightCount++] = light;
                if (!important && block.pixelLightCount == input.pixelLightCount)
                    lastPixelPosition = i;
                continue;
            }
            if (lightmapped)
                continue;
            if (light->lightType == kLightDirectional || vertexCount >= kMaxVertexLights)
                AddLightToSH(node, *light, block, 1.0f);
            else
                vertexLights[vertexCount++] = light;
        }

        // Fades of the last pixel and the last vertex light over the importances.
        const auto importance = [&](int32_t i) { return list[i].score; };
        int32_t i0 = block.pixelLightCount + vertexCount - 1;
        const int32_t h = lastPixelPosition;
        if (h > 0 && h < count - 1) {
            const float diff = importance(h - 1) - importance(h + 1);
            if (diff < 1000.0f) {
                block.lastPixelLightFade =
                    std::clamp((importance(h) - importance(h + 1)) / (diff + 0.001f), 0.0f, 1.0f);
                const ActiveLight* light = lightAt(h);
                if (!lightmapped && light != nullptr) {
                    const float weight = 1.0f - block.lastPixelLightFade;
                    if (light->lightType == kLightDirectional) {
                        AddLightToSH(node, *light, block, weight);
                    } else {
                        const int32_t moved = std::min(vertexCount, kMaxVertexLights - 1);
                        for (int32_t k = moved; k > 0; --k)
                            vertexLights[k] = vertexLights[k - 1];
                        vertexLights[0] = light;
                        if (vertexCount < kMaxVertexLights)
                            ++vertexCount;
                        else
                            --i0;
                    }
                }
            }
        }
        if (vertexCount > 0) {
            block.lastVertexLightFade = 1.0f;
            if (i0 > 0 && i0 < count - 1) {
                const float diff = importance(i0 - 1) - importance(i0 + 1);
                if (diff < 1000.0f)
                    block.lastVertexLightFade =
                        std::clamp((importance(i0) - importance(i0 + 1)) / (diff + 0.001f), 0.0f, 1.0f);
            }
        }
        for (int32_t k = 0; k < vertexCount; ++k)
            pointers[block.pixelLightCount + k] = vertexLights[k];
        block.vertexLightCount = vertexCount;
    }

    // Probe lighting: the interpolated coefficients at the node's tetrahedron, and the main
    // light's occlusion there.
    const uint32_t usage = (node.rendererFlags & kRendererFlagLightProbeMask) >> kRendererFlagLightProbeShift;
    if (useProbes && usage == kLightProbeUsageBlendProbes && input.probes.probes != nullptr) {
        SphericalHarmonicsL2 probe;
        input.probes.probes->InterpolateCoefficients(node.lightProbeCoords.tetIndex, node.lightProbeCoords.weights,
                                                     input.probes.indirectScale, probe);
        for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
            block.sh[k] += probe.sh[k];
        if (block.mainLight != nullptr)
            block.mainLightOcclusion = input.probes.probes->InterpolateOcclusion(
                node.lightProbeCoords.tetIndex, node.lightProbeCoords.weights, block.mainLight->light->m_BakedIndex);
    }
    out.resize_uninitialized(offset + block.Size());
    return offset;
}

int GetVertexLightKeyword()
{
    return Constants().vertexLightKeyword;
}

void SetLightKeywords(const ActiveLight& light, ShaderKeywordSet& keywords)
{
    for (int k = kShaderKeywordSpot; k <= kShaderKeywordPointCookie; ++k)
        keywords.Disable(k);
    switch (light.lightType) {
    case kLightPoint:
        keywords.Enable(light.hasCookie ? kShaderKeywordPointCookie : kShaderKeywordPoint);
        break;
    case kLightDirectional:
        keywords.Enable(light.hasCookie ? kShaderKeywordDirectionalCookie : kShaderKeywordDirectional);
        break;
    case kLightSpot:
        keywords.Enable(kShaderKeywordSpot);
        break;
    default:
        break;
    }
}

bool CalculateLightMatrix(const ActiveLight& active, Matrix4x4f& out)
{
    const SharedLightData& light = *active.light;
    Matrix4x4f first;
    switch (light.m_Type) {
    case kLightPoint: {
        const float s = light.m_Range > 0.0f ? 1.0f / light.m_Range : 0.0f;
        first.SetScale(Vector3f(s, s, s));
        break;
    }
    case kLightDirectional: {
        if (!active.hasCookie)
            return false;
        const float s = light.m_CookieSize > 0.0f ? 1.0f / light.m_CookieSize : 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(s, s, 0.0f));
        first.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        first = first * scale;
        break;
    }
    case kLightSpot: {
        Matrix4x4f projection;
        projection.Get(3, 2) = 2.0f / light.cotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        const float s = light.m_Range > 0.0f ? 1.0f / light.m_Range : 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(s, s, s));
        first = projection * scale;
        break;
    }
    default:
        return false;
    }
    out = first * light.worldToLocal;
    return true;
}

void SetLightColorAndCookie(GfxDevice& device, const ActiveLight& active, ShaderPassState& state,
                            const Texture* defaultSpot, const Texture* defaultPoint, float multiplier)
{
    const LightConstants& c = Constants();
    SetVector(device, c.mainLightColor, ColorOf(active.light->evaluation.color, multiplier));
    const Texture* fallback = nullptr;
    switch (active.lightType) {
    case kLightPoint:
        fallback = defaultPoint;
        break;
    case kLightSpot:
        fallback = defaultSpot;
        break;
    case kLightDirectional:
        break;
    default:
        return;
    }
    if (active.hasCookie && active.cookie.textureID != 0)
        state.properties.SetTextureID(c.lightTexture, active.cookie.textureID, active.cookie.dimension);
    else if (fallback != nullptr)
        state.properties.SetTextureID(c.lightTexture, fallback->GetTextureID(), fallback->GetDimension());
}

void SetupPixelLight(GfxDevice& device, const ActiveLight& light, ShaderPassState& state, const Texture* defaultSpot,
                     const Texture* defaultPoint, float colorMultiplier)
{
    const LightConstants& c = Constants();
    SetVector(device, c.worldSpaceLightPos, PassLightPosition(*light.light));
    Matrix4x4f matrix;
    if (c.worldToLight >= 0 && CalculateLightMatrix(light, matrix))
        device.GetBuiltinParamValues().SetMatrixParam(static_cast<BuiltinShaderMatrixParam>(c.worldToLight), matrix);
    SetLightKeywords(light, state.keywords);
    SetLightColorAndCookie(device, light, state, defaultSpot, defaultPoint, colorMultiplier);
}

void SetupForwardBaseLights(GfxDevice& device, const ForwardObjectLights& block, ShaderPassState& state,
                            const Texture* defaultSpot, const Texture* defaultPoint)
{
    const LightConstants& c = Constants();
    float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, attenuation[4] = {1, 1, 1, 1};
    Vector4f colours[4] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    const int32_t count = std::min(block.vertexLightCount, kMaxVertexLights);
    const ActiveLight* const* vertex = block.VertexLights();
    for (int32_t i = 0; i < count; ++i) {
        const SharedLightData& light = *vertex[i]->light;
        const Vector3f p = light.GetPosition();
        x[i] = p.x;
        y[i] = p.y;
        z[i] = p.z;
        const float range = light.GetRange();
        attenuation[i] = range > 0.0f ? 25.0f / (range * range) : 1.0f;
        float factor = 1.0f;
        if (i == 0 && block.lastPixelLightFade < 1.0f)
            factor = 1.0f - block.lastPixelLightFade;
        else if (i == count - 1)
            factor = block.lastVertexLightFade;
        colours[i] = ColorOf(light.evaluation.color, factor);
    }
    if (count > 0) {
        if (c.lightPosX >= 0) {
            SetVector(device, c.lightPosX, Vector4f(x[0], x[1], x[2], x[3]));
            SetVector(device, c.lightPosX + 1, Vector4f(y[0], y[1], y[2], y[3]));
            SetVector(device, c.lightPosX + 2, Vector4f(z[0], z[1], z[2], z[3]));
            SetVector(device, c.lightPosX + 3,
                      Vector4f(attenuation[0], attenuation[1], attenuation[2], attenuation[3]));
        }
        for (int i = 0; i < kMaxVertexLights; ++i)
            SetVector(device, c.lightColor >= 0 ? c.lightColor + i : -1, colours[i]);
        state.keywords.Enable(c.vertexLightKeyword);
    } else {
        state.keywords.Disable(c.vertexLightKeyword);
    }

    if (block.mainLight != nullptr) {
        SetupPixelLight(device, *block.mainLight, state, defaultSpot, defaultPoint, block.mainLightOcclusion);
    } else {
        SetVector(device, c.worldSpaceLightPos, Vector4f(0, 0, 0, 0));
        SetVector(device, c.mainLightColor, Vector4f(0, 0, 0, 0));
        // An add pass before may have left its light's keywords on.
        for (int k = kShaderKeywordSpot; k <= kShaderKeywordPointCookie; ++k)
            state.keywords.Disable(k);
    }
}

void SetupVertexLitLights(GfxDevice& device, int32_t count, const ActiveLight* const* lights,
                          const Matrix4x4f& viewMatrix, ShaderKeywordSet& keywords)
{
    const LightConstants& c = Constants();
    count = std::clamp(count, 0, kMaxVertexLitLights);
    bool anySpot = false, anyLocal = false;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const auto at = [&](int32_t base, int32_t i) { return static_cast<BuiltinShaderVectorParam>(base + i); };
    for (int32_t i = 0; i < count; ++i) {
        const LightEvaluation& e = lights[i]->light->evaluation;
        const float fade = lights[i]->fade;
        values.SetVectorParam(at(c.lightColor, i),
                              Vector4f(e.color[0] * fade, e.color[1] * fade, e.color[2] * fade, 1.0f));
        Vector4f position;
        if (e.type == kLightDirectional) {
            const Vector3f d = viewMatrix.MultiplyVector3(Vector3f(e.position[0], e.position[1], e.position[2]));
            position = Vector4f(-d.x, -d.y, -d.z, 0.0f);
        } else {
            const Vector3f p = viewMatrix.MultiplyPoint3(Vector3f(e.position[0], e.position[1], e.position[2]));
            position = Vector4f(p.x, p.y, p.z, 1.0f);
            anyLocal = true;
        }
        values.SetVectorParam(at(c.lightPosition, i), position);
        Vector4f spot(0.0f, 0.0f, 1.0f, 0.0f);
        float cosHalf = -1.0f, invDiff = 1.0f;
        if (e.type == kLightSpot && e.spotAngle > 0.0f) {
            anySpot = true;
            const Vector3f d =
                viewMatrix.MultiplyVector3(Vector3f(e.spotDirection[0], e.spotDirection[1], e.spotDirection[2]));
            spot = Vector4f(-d.x, -d.y, -d.z, 0.0f);
            const float radians = e.spotAngle * 3.14159265358979f / 180.0f;
            cosHalf = std::cos(radians * 0.5f);
            const float difference = std::cos(radians * 0.25f) - cosHalf;
            invDiff = difference != 0.0f ? 1.0f / difference : 1.0f;
        }
        values.SetVectorParam(at(c.spotDirection, i), spot);
        values.SetVectorParam(at(c.lightAtten, i), Vector4f(cosHalf, invDiff, e.attenuation, e.range * e.range));
    }
    for (int32_t i = count; i < kMaxVertexLitLights; ++i) {
        values.SetVectorParam(at(c.lightColor, i), Vector4f(0, 0, 0, 0));
        values.SetVectorParam(at(c.lightPosition, i), Vector4f(0, 0, 1, 0));
    }
    values.SetVectorParam(static_cast<BuiltinShaderVectorParam>(c.vertexLightParams),
                          Vector4f(static_cast<float>(count), 0.0f, 1.0f, 0.0f));
    for (int k = kShaderKeywordSpot; k <= kShaderKeywordPointCookie; ++k)
        keywords.Disable(k);
    if (anySpot)
        keywords.Enable(kShaderKeywordSpot);
    else if (anyLocal)
        keywords.Enable(kShaderKeywordPoint);
}

void SetLightScissorRect(const Rectf* rects, int eye, const Rectf& viewport, bool wholeViewport, GfxDevice& device)
{
    const Rectf& r = rects[eye == 1 ? 1 : 0];
    Rectf pixels(r.x * viewport.width, r.y * viewport.height, r.width * viewport.width, r.height * viewport.height);
    if (!wholeViewport) {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    ApplyLightScissor(true, RoundRectToPixels(pixels), device);
}

void ApplyLightScissor(bool enable, const RectInt& rect, GfxDevice& device)
{
    if (enable)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
