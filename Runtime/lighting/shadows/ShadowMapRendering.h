// Shadow maps: the record that carries one light's map from its set-up on the main thread
// (caster nodes, size, format, memory budget, the light matrices job) through its drawing,
// split over device jobs, to the receivers' values (shadow keywords, cascade parameters and
// the shadow fade). The render loops call, per shadowed light: PrepareShadowMap, then
// SetShadowKeywords, RenderShadowMap, SetCascadeShadowParams and the fade values, and
// release the header when the light is done.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceAsyncCommandArg.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/lighting/shadows/ShadowMatrices.h"

class Camera;
class CullResults;
class RenderTexture;
struct ActiveLight;
struct ShadowedLight;

// Render texture formats of shadow maps.
constexpr int32_t kShadowFormatARGB32 = 0;
constexpr int32_t kShadowFormatDepth = 1;
constexpr int32_t kShadowFormatShadowmap = 3;
constexpr int32_t kShadowFormatRGFloat = 12;
constexpr int32_t kShadowFormatRFloat = 14;
constexpr int32_t kShadowFormatRHalf = 15;

// Light command buffer events.
constexpr int kLightEventBeforeShadowMap = 0;
constexpr int kLightEventAfterShadowMap = 1;
constexpr int kLightEventBeforeScreenspaceMask = 2;
constexpr int kLightEventAfterScreenspaceMask = 3;

class ShadowMapJobHeader : public GfxDeviceAsyncCommand::Arg
{
public:
    // Takes one reference on the light, released by the destructor.
    ShadowMapJobHeader(SharedLightData& light, const MinMaxAABB& receivers);
    ~ShadowMapJobHeader() override;

    // From temporary job memory.
    static void* operator new(size_t size);
    static void operator delete(void* ptr) noexcept;

    SharedLightData& GetLight() const { return *const_cast<SharedLightData*>(matrices.light); }

    // The light matrices job's record: light, receivers, cull data, casters, cascades, faces.
    ShadowMatricesData matrices;
    MinMaxAABB receiverBounds;
    bool isCube = false;
    // 3 - the resolution level.
    int32_t resolutionShift = 0;
    int32_t customResolution = -1;
    int32_t format = kShadowFormatShadowmap;
    RenderNodeQueue casterNodes;
    JobGroupHandle matricesFence;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    // The quality level's shadows (0 none, 1 hard only, 2 all) and shadow distance.
    int32_t qualityShadows = 0;
    float qualityShadowDistance = 0.0f;
};

// One draw job of a shadow map.
class ShadowMapJobHeaderScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    ShadowMapJobHeaderScratch() : passState(kMemLabelTempJobAlloc), casters(kMemLabelTempJobAlloc) {}

    RenderTexture* target = nullptr;
    ShaderPassState passState;
    // The job's share of the casters (their cascade masks are the job's to write).
    dynamic_array<ShadowCasterEntry> casters;
    bool dynamicBatching = true;
    int32_t firstFace = 0;
    int32_t lastFace = 5;
    // Sort records the job drew (each job counts its own; summed after the jobs).
    int64_t drawnRecords = 0;
};

// What shadow maps read of the device and the settings, gathered once per map so that tests
// can set each.
struct ShadowMapSettings
{
    int32_t shaderLevel = 0;
    float videoMemoryMB = 0.0f;
    int32_t maxRenderTextureSize = 0;
    int32_t maxCubeMapSize = 0;
    bool nativeShadowMaps = false;
    bool cubeShadowMaps = false;
    bool encodedPointShadows = false;
    const bool* supportsRenderTextureFormat = nullptr;
    bool shadowFilterConditionsOff = false;
    bool noShadowFiltering = false;
    bool noSoftShadows = false;
    bool doubleShadowBias = false;
};
ShadowMapSettings GetShadowMapSettings();

// The smallest power of two at or above trunc(x) (1 for x below 1).
int32_t ShadowNextPowerOfTwo(float x);
// The map size of a light (before the memory budget): rectangle (w, h) in viewport units,
// viewport (vw, vh) in pixels; with two cascades the height is halved.
void CalculateShadowMapSize(int32_t lightType, int32_t customResolution, int32_t resolutionShift, float w, float h,
                            float vw, float vh, int32_t cascadeCount, const ShadowMapSettings& settings,
                            int32_t& outWidth, int32_t& outHeight);
// The render texture format of a light's map (isCube set for point lights); false: no map.
bool ChooseShadowMapFormat(int32_t lightType, const ShadowMapSettings& settings, int32_t& outFormat, bool& outCube);
// Bytes of a map with a 16-bit depth buffer.
int64_t EstimateShadowMapMemory(int32_t width, int32_t height, int32_t format, bool cube);
// Halves the map while it does not fit 30% of the video memory left (KB, the used bytes).
void FitShadowMapToMemoryBudget(int32_t& width, int32_t& height, int32_t format, bool cube, float videoMemoryMB,
                                int64_t usedBytes);
// Number of draw jobs for the casters.
int32_t CalculateShadowMapJobCount(bool pointLight, int32_t workers, int32_t casterCount);
// Job j's share: for point lights every caster and the faces [first, last]; for other
// lights the casters [first, last), the last job taking the remainder.
void GetShadowMapJobShare(bool pointLight, int32_t jobs, int32_t job, int32_t casterCount, int32_t& outFirst,
                          int32_t& outLast);

// The map's header with its matrices job scheduled, or null (no map for this light).
ShadowMapJobHeader* PrepareShadowMap(CullResults& results, const ActiveLight& light, const MinMaxAABB& receivers);
// The rendered map (a pool temporary), or null.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassState& passState);
// One draw job (device job function; user data: the header).
void RenderShadowMapJob(GfxDeviceAsyncCommand::ArgScratch* scratch, const void* header);
// Draws the casters whose mask has the cascade's bit; the number of draw records.
int32_t RenderShadowCasters(GfxDevice& device, int32_t cascade, const ShadowCullData& cullData,
                            ShaderPassState& passState, dynamic_array<ShadowCasterEntry>& casters,
                            const dynamic_array<ShadowDrawEntry>& entries, const RenderNodeQueue& nodes,
                            bool dynamicBatching);
// The per-renderer-type hooks of the light's casters, before the caster queue is built.
void PrepareShadowCasterRenderNodes(const ShadowedLight& shadowed, const SharedLightData& light);

// Keywords of the receivers.
void SetShadowKeywords(ShaderPassState& state, int32_t lightType, int32_t shadowType, bool stableFit, bool screenSpace,
                       bool softAllowed);
void ClearShadowKeywords(ShaderPassState& state);
bool AreSoftShadowsAllowed(bool hasShadows, bool hasSoftShadows, int32_t qualityShadows, float shadowDistance);
// The cascade built-ins of the receivers (vorla_WorldToShadow0 is the loop's).
void SetCascadeShadowParams(GfxDevice& device, const Matrix4x4f* worldToShadow, const float* splitDistances,
                            const Vector4f* splitSpheres, int32_t cascadeCount, ShaderPassState& state);
// The fade of the shadows towards the shadow distance: the centre and kind, then the values.
void CalculateShadowFadeCenterAndType(Camera& camera, Vector4f& out, float& outDistance, float& outRadius);
void CalculateShadowFadeParams(Camera& camera, Vector4f& out, float strength, float distance, float radius);

// Figures of the last drawn shadow map, for tests and statistics.
struct ShadowMapStats
{
    int32_t jobs = 0;
    int32_t jobCasters[8] = {};
    int32_t jobFirstFace[8] = {};
    int32_t jobLastFace[8] = {};
    // Sort records drawn, over every map.
    int64_t drawnCasters = 0;
};
ShadowMapStats& GetShadowMapStats();
