// Camera: the component that turns the scene into an image from its Transform's eye. It
// holds the view settings and derives the view, projection and clip matrices lazily behind
// dirty flags (each can also be set explicitly), converts between world, screen and
// viewport coordinates, and joins the render manager's lists while it is enabled on an
// active GameObject. Culling and rendering one camera run through CameraRenderHooks.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/behaviour/Behaviour.h"

class Texture;
class CameraShadowMapCache;
class CommandBufferEventLists;
class GameObject;
class CullResults;
class Material;
class RenderTexture;
class Shader;
class ShaderPassState;
struct RenderLoop;
struct CameraCullingParameters;
struct CullingParameters;
struct Plane;
typedef void (*ImageFilterCallback)(Component* target, RenderTexture* source, RenderTexture* destination);

// What a render loop borrows and gives back: three matrices and their implicit flags.
struct CameraMatrixState
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f skyboxProjection;
    bool implicitWorldToCamera = true;
    bool implicitProjection = true;
    bool implicitSkyboxProjection = true;
};

// The matrices and position a render loads: world-to-camera, projection, camera position.
struct CameraRenderParams
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
};

// Bits of the flags a render is given.
enum CameraRenderFlags : int
{
    // Stand-alone: the post-render steps run even when the camera is disabled.
    kRenderFlagStandalone = 1,
    // Choose the target and set the viewport.
    kRenderFlagSetTarget = 4,
    // Prepare the image effects' temporary targets.
    kRenderFlagPrepareImageEffects = 8,
    // Take the image effects' alternative target.
    kRenderFlagAlternativeTarget = 32,
    // A replacement-shader render: no render messages, managed callbacks or GUI layer.
    kRenderFlagReplacement = 64,
    // The target texture is not copied into the intermediate target.
    kRenderFlagNoTargetCopy = 128,
};

// A culling job's custom test (the same type as in CullingParameters.h).
typedef int32_t (*CustomCullCallback)(void* userData, const CullingParameters& parameters, int32_t list,
                                      int32_t* indices, int32_t count);

class Camera : public Behaviour
{
    VORLA_OBJECT_CLASS(Camera, Behaviour, 20)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    enum ClearFlags : uint32_t
    {
        kClearSkybox = 1,
        kClearSolidColor = 2,
        kClearDepthOnly = 3,
        kClearNothing = 4,
    };
    enum DepthTextureModeBits : uint32_t
    {
        kDepthTextureDepth = 1,
        kDepthTextureDepthNormals = 2,
        kDepthTextureMotionVectors = 4,
    };
    // The flags of a render in the camera loops: choose the target and viewport.
    static const int kRenderFlagSetRenderTarget = 4;

    Camera(MemoryLabel label, CreationMode mode);
    ~Camera() override;

    // Class set-up: the transform message, the keywords and the property names.
    static void InitializeClass();
    // The index of "VORLA_COLORSPACE_GAMMA" in the keyword registry, set by the class set-up.
    static int GetColorSpaceGammaKeyword() { return s_ColorSpaceGammaKeyword; }

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupOnMainThread() override;

    // ---- settings ------------------------------------------------------------------------
    float GetFieldOfView() const { return m_FieldOfView; }
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetAspect() const { return m_Aspect; }
    float GetDepth() const { return m_Depth; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    const ColorRGBA& GetBackgroundColor() const { return m_BackGroundColor; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    int32_t GetRenderingPathSetting() const { return m_RenderingPath; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    // 0: the device's default, 1: front to back, 2: no distance sort.
    int32_t GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    int32_t GetTargetEye() const { return m_TargetEye; }
    bool GetHDR() const { return m_HDR; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    int32_t GetCameraType() const { return m_CameraType; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }

    void SetFieldOfView(float degrees);
    void SetNear(float distance);
    void SetFar(float distance);
    void SetOrthographicSize(float size);
    void SetOrthographic(bool orthographic);
    void SetAspect(float aspect);
    // Aspect = pixel width / height of the screen viewport (1 when the height is 0).
    void ResetAspect();
    void SetNormalizedViewportRect(const Rectf& rect);
    // Re-sorts the camera among the others when it is in the render manager.
    void SetDepth(float depth);
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    void SetBackgroundColor(const ColorRGBA& color) { m_BackGroundColor = color; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    void SetOpaqueSortMode(int32_t mode) { m_OpaqueSortMode = mode; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = display; }
    // Motion vectors without depth get depth added, with a warning.
    void SetDepthTextureMode(uint32_t bits);

    // ---- targets -------------------------------------------------------------------------
    // The target texture's instance id (0 = the screen) and the texture when it resolves.
    int32_t GetTargetTextureID() const { return m_TargetTexture; }
    Texture* GetTargetTexture() const;
    // One colour buffer: the texture's surfaces, or the device's back buffer for none.
    void SetTargetTexture(Texture* texture);
    void SetTargetBuffers(Texture* texture, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                          Texture* const* originatedFrom);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    // A released render texture that is the target sends the camera back to the screen.
    void OnTargetTextureReleased(Texture* texture);
    void OnTargetSurfaceReleased(RenderSurfaceHandle surface, Texture* texture);

    // ---- matrices ------------------------------------------------------------------------
    const Matrix4x4f& GetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    // The skybox projection with its near plane at the given distance and the camera's far.
    Matrix4x4f GetSkyboxProjectionMatrix(float nearDistance);
    const Matrix4x4f& GetCullingMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void ResetProjectionMatrix();
    void CalculateProjectionMatrix(Matrix4x4f& out, float nearDistance, float farDistance, float fieldOfView,
                                   float aspect) const;
    void SaveMatrices(CameraMatrixState& state) const;
    void RestoreMatrices(const CameraMatrixState& state);
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    bool IsImplicitSkyboxProjectionMatrix() const { return m_ImplicitSkyboxProjectionMatrix; }
    float GetProjectionNear();
    float GetProjectionFar();
    Vector3f GetPosition() const;
    const Matrix4x4f& GetPreviousViewProjectionMatrix() const { return m_PreviousViewProjectionMatrix; }
    Matrix4x4f GetNonJitteredProjectionMatrix();
    void UpdatePreviousViewProjection();
    void UpdateVelocity();

    // ---- viewport and conversions --------------------------------------------------------
    Rectf GetScreenViewportRect() const;
    RectInt GetPixelRect() const;
    bool IsValidToRender() const;
    // Whether the camera of that id is still the one at camera: a script's callback during a
    // cull or render may destroy it (camera is then not read).
    static bool IsAlive(const Camera* camera, int32_t instanceID);
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* success = nullptr);
    Vector3f ScreenToWorldPoint(const Vector3f& point, bool* success = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& point);
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point);
    Vector3f ViewportToCameraPoint(const Vector3f& point);
    Ray ScreenPointToRay(float x, float y);
    float GetFarPlaneWidth();
    // The distance, at the far-plane depth, between the world positions of the two ends of
    // the bottom edge of the pixel viewport.
    float GetFarPlaneWorldWidth();

    // The GameObject hit by a ray through the culling and event masks (layer 2 never
    // takes part); null without a physics query or for a degenerate ray or distance.
    GameObject* RaycastTry(const Ray& ray, float distance, int triggerSetting);
    GameObject* RaycastTry2D(const Ray& ray, float distance, int triggerSetting);

    // ---- culling (Runtime/camera/culling) -------------------------------------------------
    // The render loops' cull: shadow casters, occlusion when set, the camera's replacement.
    void Cull(CullResults& results, bool stereo = false);
    // A stand-alone render's cull: also when disabled, with the given replacement shader.
    void CullWithReplacement(Shader* replacementShader, const char* replacementTag, CullResults& results);
    // The common body: pre-cull callbacks, culling parameters, culling input, FinishCull.
    void CullCustom(const CameraCullingParameters& parameters, CullResults& results);
    void CalculateCullingParameters(CullingParameters& out);
    // The six planes of the culling matrix, with near and far rebuilt from the transform
    // for an implicit view; base is the constant the layer distances are added to.
    void CalculateFrustumPlanes(Plane* planes, const Matrix4x4f& cullingMatrix, float& outBase, float farDistance);
    void FillCullingInput(const CameraCullingParameters& parameters, CullResults& results);
    void PrepareLODData(CullResults& results);
    // min(far clip, the current quality level's shadow distance).
    float GetShadowDistance() const;
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    void SetOcclusionCulling(bool occlusion) { m_OcclusionCulling = occlusion; }

    // ---- rendering (Runtime/camera/renderloops) --------------------------------------------
    // Draws one culled camera: callbacks, target, matrices, the render loop, the post steps.
    void Render(CullResults& results, ShaderPassState& state, const CameraRenderParams* params, int renderFlags);
    void SetupRender(ShaderPassState& state, const CameraRenderParams& params, int renderFlags);
    CameraRenderParams GetRenderParams();
    // The path this camera renders with (1 wherever the deferred paths cannot run).
    int32_t GetRenderingPath();
    bool UsesHDR();
    bool GetUsingHDR() const { return m_UsingHDR; }
    bool NeedsIntermediateTexture();
    int GetAntiAliasingSamples();
    bool RendersDirectlyToScreen(bool needsIntermediate);
    // True when the first colour target is a back-buffer surface.
    bool SetActiveTargets();
    Rectf GetRenderTargetViewport();
    void SetCameraShaderProps(ShaderPassState& state, const CameraRenderParams& params);
    // The billboard vectors and keyword from the params' view and the quality level.
    void SetBillboardParameters(ShaderPassState& state, const CameraRenderParams& params);
    void Clear(bool colorOnly);
    void RenderSkybox();
    // The skybox material the camera clears with, or null.
    Material* GetSkyboxMaterial() const;
    void RenderDepthTextures(CullResults& results, ShaderPassState& state);
    // False when a script's callback destroyed the camera (nothing of it may be read then).
    bool DoRender(CullResults& results, int renderFlags);
    void RenderHalosFlaresAndRenderObjects(CullResults& results, ShaderPassState& state);
    void AfterRender(CullResults* results);
    // The depth and depth-normals temporaries back to the pool.
    void ReturnFrameTemporaries();
    bool CanUseScreenSpaceShadows();
    // Renders outside the camera loop (scripts' render-with-shader, probe faces).
    void StandaloneRender(int renderFlags, Shader* replacementShader, const char* replacementTag);
    // Renders the faces of the mask into a Cubemap or a cube RenderTexture.
    bool RenderToCubemap(Texture* target, int faceMask, CustomCullCallback cullCallback, void* userData);
    // 2: the current target texture; other indices: the render loop's texture slots.
    RenderTexture* GetCameraTexture(int index) const;
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // The image filters of the camera's render loop (Runtime/camera/renderloops/ImageFilters).
    void AddImageEffect(Component* target, ImageFilterCallback callback, bool afterOpaque, bool transformsToLDR);
    void RemoveImageEffect(Component* target, ImageFilterCallback callback);
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // The command buffers of the camera's 23 events.
    CommandBufferEventLists& GetCommandBuffers() { return *m_CommandBuffers; }
    // The shadow maps rendered for the lights during the current render.
    CameraShadowMapCache& GetShadowCache() { return *m_ShadowCache; }
    bool IsRenderingStereo() const { return m_IsRenderingStereo; }
    void SetIsRenderingStereo(bool stereo) { m_IsRenderingStereo = stereo; }

    // Re-entrance guards of culling and rendering.
    bool IsRendering() const { return m_IsRendering; }
    bool IsCulling() const { return m_IsCulling; }
    void SetIsRendering(bool rendering) { m_IsRendering = rendering; }
    void SetIsCulling(bool culling) { m_IsCulling = culling; }

protected:
    void JoinUpdateManager() override { AddToManager(); }
    void LeaveUpdateManager() override { RemoveFromManager(); }

private:
    static int s_ColorSpaceGammaKeyword;

    void AddToManager();
    void RemoveFromManager();
    void SetProjectionDirty();
    void SetAllDirty();
    // Width and height the viewport is a fraction of.
    void GetTargetSize(float& width, float& height) const;
    bool RendersToScreen() const;
    void BuildImplicitProjection(Matrix4x4f& out) const;
    Matrix4x4f CalculateDeviceViewProjection();

    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_SkyboxProjectionMatrix;
    float m_FieldOfView = 60.0f;
    Matrix4x4f m_StereoViewMatrices[2];
    Matrix4x4f m_StereoProjectionMatrices[2];
    Matrix4x4f m_StereoWorldToClipMatrices[2];
    Matrix4x4f m_CullingMatrix;
    int32_t m_TargetTexture = 0;
    RenderSurfaceHandle m_TargetColorBuffers[kMaxColorRenderTargets] = {};
    int32_t m_TargetColorBufferCount = 1;
    RenderSurfaceHandle m_TargetDepthBuffer = nullptr;
    Texture* m_TargetBuffersOriginatedFrom[kMaxColorRenderTargets] = {};
    int32_t m_TargetDisplay = 0;
    int32_t m_TargetEye = 3;
    EngineString m_ReplacementTag;
    uint32_t m_ClearFlags = kClearSkybox;
    ColorRGBA m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0.0f;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize = 5.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    int32_t m_RenderingPath = -1;
    float m_LayerCullDistances[32] = {};
    float m_Aspect = 1.0f;
    int32_t m_OpaqueSortMode = 0;
    int32_t m_TransparencySortMode = 0;
    uint32_t m_DepthTextureMode = 0;
    bool m_DirtyWorldToCameraMatrix = true;
    bool m_DirtyProjectionMatrix = true;
    bool m_DirtyWorldToClipMatrix = true;
    bool m_DirtySkyboxProjectionMatrix = true;
    bool m_ImplicitWorldToCameraMatrix = true;
    bool m_ImplicitProjectionMatrix = true;
    bool m_ImplicitSkyboxProjectionMatrix = true;
    bool m_ImplicitStereoViewMatrices = true;
    bool m_ImplicitStereoProjectionMatrices = true;
    bool m_ImplicitCullingMatrix = true;
    bool m_ImplicitAspect = true;
    bool m_ImplicitFieldOfView = true;
    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;
    bool m_UsingHDR = false;
    bool m_ClearStencilAfterLightingPass = false;
    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10.0f;
    int32_t m_CameraType = 1;
    bool m_StereoMirrorMode = false;
    bool m_IsRendering = false;
    bool m_IsRenderingStereo = false;
    bool m_IsCulling = false;
    // Set for the whole of Render: a camera torn down meanwhile leaves its render loop to
    // the render under way (RenderLoop::orphaned), which ends it.
    bool m_FrameOpen = false;
    bool m_UseNonJitteredProjection = false;
    Matrix4x4f m_PreviousViewProjectionMatrix;
    Matrix4x4f m_NonJitteredProjectionMatrix;
    RenderLoop* m_RenderLoop = nullptr;
    CommandBufferEventLists* m_CommandBuffers = nullptr;
    CameraShadowMapCache* m_ShadowCache = nullptr;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
};
