// The render loop of one camera render: the visible render nodes become draw records,
// split at render queue 2500 into an opaque and a transparent list; the opaque part runs
// through the loop of the camera's rendering path, then the skybox, motion vectors and the
// image effects after the opaque objects, then the transparent part through the forward
// loop. RenderLoop is the camera's long-lived part (texture slots, image effects);
// RenderLoopContext the per-render snapshot every loop and its jobs read.
#pragma once

#include <cstdint>

#include "Runtime/camera/renderloops/RenderNodeSetup.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

class Camera;
class CameraShadowMapCache;
class ImageFilters;
class CullResults;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class ShaderPassState;
class SharedRendererScene;
struct RenderLoop;

class SharedMaterialData;

// One draw record: a visible node with one of its material slots, and that slot's shared
// material data (the draw reads it from here, not through the node's material array).
struct RenderObjectEntry
{
    Shader* shader;
    const SharedMaterialData* material;
    int32_t materialSortKey;
    uint32_t nodeIndex;
    int16_t renderQueue;
    uint16_t subsetIndex;
    int16_t subShaderIndex;
    uint16_t materialSlot;
    float distanceKey;
    float viewDepth;
    uint32_t batchKey;
};
static_assert(sizeof(RenderObjectEntry) == 48, "draw records are 48 bytes");

typedef dynamic_array<RenderObjectEntry> RenderObjectList;

// Queues up to this one draw with the opaque objects.
constexpr int kLastOpaqueRenderQueue = 2500;
constexpr int kRenderLoopTextureSlotCount = 16;

class RenderLoopContext : public ThreadSharedObject
{
public:
    // Stores the new context (one reference) in the render loop; takes a reference on the scene.
    static RenderLoopContext* Create(Camera& camera, SharedRendererScene& scene, RenderLoop& loop);
    ~RenderLoopContext() override;

    static void* operator new(size_t size);
    static void operator delete(void* ptr) noexcept;

    Camera* camera = nullptr;
    const void* shadowCullingData = nullptr;
    // The cull the render draws (its shadowed lights' casters), for the loops' shadow maps.
    CullResults* cullResults = nullptr;
    // The camera's shadow maps of this render.
    CameraShadowMapCache* shadowCache = nullptr;
    Matrix4x4f worldToCamera;
    Rectf viewport;
    Vector3f cameraPosition;
    bool sortByViewDepth = false;
    bool skipRenderQueueCallbacks = false;
    bool hasReplacementShader = false;
    SharedRendererScene* scene = nullptr;
    const RenderNodeQueue* renderNodeQueue = nullptr;
    const RenderNodeQueue* secondaryRenderNodeQueue = nullptr;
    RenderObjectList opaqueObjects;
    RenderObjectList transparentObjects;
    ReplacementShaderInfo noReplacement;
    RenderLoop* renderLoop = nullptr;

private:
    RenderLoopContext();
};

struct RenderLoop
{
    RenderLoopContext* context = nullptr;
    RenderTexture* textures[kRenderLoopTextureSlotCount] = {};
    // The camera's image filters after the opaque objects and at the end.
    ImageFilters* imageFilters = nullptr;
    // Its camera was destroyed by a script during the render that uses the loop: the render
    // stops at its next check and destroys the loop (DestroyOrphaned).
    bool orphaned = false;

    static RenderLoop* Create();
    static void Destroy(RenderLoop* loop);
    // Returns the frame's temporaries and destroys the loop.
    static void DestroyOrphaned(RenderLoop* loop);

    // Context values of the camera; every texture slot cleared.
    void Prepare(bool skipRenderQueueCallbacks, bool hasReplacementShader);
    void SetTexture(int index, RenderTexture* texture) { textures[index] = texture; }
    // Index 1 is the active render texture.
    RenderTexture* GetTexture(int index) const;
    // Slots back to the pool, the frame's grab textures released, the context released.
    void Cleanup();
};

// The steps of other loops that a render runs; each is skipped while empty.
struct RenderLoopSteps
{
    // The forward loop over a list of records (opaque: opaque list; then three options).
    void (*forwardShaderRenderLoop)(RenderLoopContext& context, RenderObjectList& list, bool opaque,
                                    bool disableDynamicBatching, bool clearFrameBuffer, int flags);
    // Motion vectors of the camera.
    void (*renderMotionVectors)(RenderLoopContext& context, CullResults& results);
    // The camera's command buffers of an event: prepare pass, then execute pass.
    void (*cameraCommandBuffers)(Camera& camera, int event);
    // The depth pass over the cull's nodes with its replacement shader.
    void (*depthPass)(Camera& camera, CullResults& results, ShaderPassState& state);
    // The depth (or, with a replacement, the replacement) pass over a list of records.
    void (*depthListPass)(RenderLoopContext& context, RenderObjectList& list, const ReplacementShaderInfo& replacement,
                          ShaderPassState& state);
    // A replacement pass over the cull's nodes with the shader and tag.
    void (*replacementPass)(Camera& camera, CullResults& results, Shader* shader, const char* tag,
                            ShaderPassState& state);
    // The opaque part of paths 3 (deferred shading) and 2 (light pre-pass): the records left
    // to the forward loop, the depth source, the depth-normals texture, the separate-depth flag.
    void (*deferredRenderLoop)(RenderLoopContext& context, RenderObjectList& opaque, RenderObjectList& forwardList,
                               CullResults& results, RenderTexture*& depthSource, RenderTexture*& depthNormals,
                               bool& separateDepth);
    void (*legacyDeferredRenderLoop)(RenderLoopContext& context, RenderObjectList& opaque,
                                     RenderObjectList& forwardList, CullResults& results,
                                     RenderTexture*& depthSource, RenderTexture*& depthNormals, bool& separateDepth);
};

RenderLoopSteps& GetRenderLoopSteps();

// Records of every visible node of the context's queue into the two lists.
void BuildRenderObjectLists(RenderLoopContext& context, const CullResults& results);
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, CameraShadowMapCache* shadowCache,
                  bool skipRenderQueueCallbacks);
void ResolveImageEffects(RenderLoop& loop, RenderTexture* target, bool afterOpaque);
void RenderDeferredForwardObjects(int renderingPath, RenderLoopContext& context, CullResults& results,
                                  bool separateDepth, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                  RenderObjectList& forwardList);
void AddForwardObjectsToDepthTextures(RenderLoopContext& context, RenderTexture* depthTexture,
                                      RenderTexture* depthNormalsTexture, RenderObjectList& list, bool separateDepth,
                                      bool skipDepth, bool fromDeferred, ShaderPassState& state);
