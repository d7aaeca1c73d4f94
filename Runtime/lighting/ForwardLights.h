// What the forward render loop asks of lighting: per object the block of its lights (main
// light, pixel lights for the add passes, up to four vertex lights and the rest folded into
// the SH with the ambient and probe lighting), and the shader constants, keywords and
// textures of those lights for a pass.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/SphericalHarmonicsL2.h"
// Whether realtime shadows are drawn at all: IsShadowRenderingEnabled.
#include "Runtime/lighting/shadows/ShadowCulling.h"

class ActiveLights;
class GfxDevice;
class LightProbes;
class Matrix4x4f;
struct ShaderKeywordSet;
class ShaderPassState;
class Texture;
struct ActiveLight;
struct ObjectLightEntry;
struct RectInt;
struct Rectf;
struct RenderNode;
struct Vector4f;

// Realtime shadows are drawn (IsShadowRenderingEnabled with a shadow distance).
bool AreRealtimeShadowsEnabled();

// The probes of the scene's lightmap settings, null when there are none.
const LightProbes* GetLightProbes();

// What a render loop reads of the ambient and the probes, taken once per loop: the ambient
// SH in use, the indirect scale and the probes (null when there are none).
struct ForwardLightProbeContext
{
    float ambientSH[SphericalHarmonicsL2::kFloatCount] = {};
    float indirectScale = 1.0f;
    const LightProbes* probes = nullptr;
    uint8_t flags = 0; // bit 0 probes present, bit 1 and tetrahedra
};
void TakeLightProbeContext(ForwardLightProbeContext& context, const SphericalHarmonicsL2& ambientInUse,
                           float indirectScale);

// One object's lights; the light pointers (pixel lights, then vertex lights) follow the
// block in the loop's byte array.
struct ForwardObjectLights
{
    float sh[SphericalHarmonicsL2::kFloatCount];
    const ActiveLight* mainLight;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;
    float mainLightOcclusion;

    const ActiveLight* const* Lights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* VertexLights() const { return Lights() + pixelLightCount; }
    // The bytes of the block with its light pointers.
    size_t Size() const { return sizeof(ForwardObjectLights) + sizeof(void*) * (pixelLightCount + vertexLightCount); }
};

// State bits of ForwardLightInput.
enum ForwardLightInputState : uint8_t
{
    kForwardLightLightmapped = 1,
    kForwardLightVertexLit = 2,
    // The shader has no pass for additional lights.
    kForwardLightNoAddPass = 4,
    // The pass takes the main light only.
    kForwardLightOnlyDirectional = 8,
};

struct ForwardLightInput
{
    uint8_t state = 0;
    // The pixel light limit of the quality level.
    int32_t pixelLightCount = 0;
    ForwardLightProbeContext probes;
};

// The object uses light probes: probe usage set (or an explicit probe, bit 12 of the
// renderer flags) with probes present, and neither a baked nor a realtime lightmap.
bool NodeUsesProbeLighting(const RenderNode& node, const ForwardLightProbeContext& probes);

// Appends the node's block for its light list (most important first) to out and returns
// its offset. dropOffscreen leaves off-screen lights out (not on the vertex-lit path).
uint32_t BuildForwardLightsBlock(dynamic_array<uint8_t>& out, const ObjectLightEntry* list, int32_t count,
                                 const ActiveLights& lights, const RenderNode& node, bool dropOffscreen,
                                 const ForwardLightInput& input);
// Folds the light into the block's SH as a directional light of its colour (attenuated by
// distance to the bounds for point and spot lights) times weight.
void AddLightToSH(const RenderNode& node, const ActiveLight& light, ForwardObjectLights& block, float weight);

// 1 / (1 + 25x), faded out over [0.64, 1], 0 beyond.
float LightAttenuation(float normalizedSqrDistance);
// 1 / (1 + 25 d^2 / range^2) for four lights at once (0 for a light without range).
void LightAttenuation4(const float* sqrDistances, const float* ranges, float* out);
// The importance a render mode adds when an object's lights are ordered.
float RenderModeImportanceBias(int32_t renderMode);

// Clears the light keywords, then sets the light type's (with or without cookie).
void SetLightKeywords(const ActiveLight& light, ShaderKeywordSet& keywords);
// World to the light's cookie and attenuation space; false when the light has none.
bool CalculateLightMatrix(const ActiveLight& light, Matrix4x4f& out);
// "_LightColor0" = evaluation colour x multiplier, and "_LightTexture0" from the cookie or
// the default textures.
void SetLightColorAndCookie(GfxDevice& device, const ActiveLight& light, ShaderPassState& state,
                            const Texture* defaultSpot, const Texture* defaultPoint, float multiplier);
// The four vertex lights, "VERTEXLIGHT_ON" and the main light of the base pass.
void SetupForwardBaseLights(GfxDevice& device, const ForwardObjectLights& block, ShaderPassState& state,
                            const Texture* defaultSpot, const Texture* defaultPoint);
// One additional pixel light of an add pass.
void SetupPixelLight(GfxDevice& device, const ActiveLight& light, ShaderPassState& state, const Texture* defaultSpot,
                     const Texture* defaultPoint, float colorMultiplier);
// The vertex-lit path's eight lights, in view space of the view matrix given.
void SetupVertexLitLights(GfxDevice& device, int32_t count, const ActiveLight* const* lights,
                          const Matrix4x4f& viewMatrix, ShaderKeywordSet& keywords);

// The light's screen rectangle of the eye (viewport units) scaled to the viewport and, unless
// the whole viewport is the target, moved to its origin, as the device scissor.
void SetLightScissorRect(const Rectf* rects, int eye, const Rectf& viewport, bool wholeViewport, GfxDevice& device);
// Sets the rectangle as the scissor, or turns the scissor off.
void ApplyLightScissor(bool enable, const RectInt& rect, GfxDevice& device);

// The keyword "VERTEXLIGHT_ON".
int GetVertexLightKeyword();
