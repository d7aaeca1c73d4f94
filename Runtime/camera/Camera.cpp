#include "Runtime/camera/Camera.h"


#include <cstring>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/camera/BitField.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/lod/LODGroupManager.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/lighting/shadows/CameraShadowMapCache.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"
#include "Runtime/textures/Texture.h"
#include "Runtime/textures/render/RenderTexture.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Camera)

namespace {

const ColorRGBA kDefaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);

// The stored forms of three camera fields: the viewport is a "Rectf" of version 2, the
// culling mask a BitField, the target a reference to a render texture.
struct StoredViewportRect
{
    Rectf& rect;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        rect.Transfer(transfer);
    }
};

struct StoredRenderTextureReference
{
    int32_t& instanceID;
    static const char* GetTypeString() { return "PPtr<RenderTexture>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

void OnTransformChanged(Object* receiver, int, MessagePayload*)
{
    static_cast<Camera*>(receiver)->ResetWorldToCameraMatrix();
}

} // namespace

VORLA_REGISTER_ENGINE_CLASS(Camera, &Camera::InitializeClass, nullptr, nullptr);

int Camera::s_ColorSpaceGammaKeyword = -1;

namespace {
// The textures a camera's render publishes to shaders, resolved once.
FastPropertyName gCameraDepthTextureName;
FastPropertyName gCameraDepthNormalsTextureName;
FastPropertyName gLastCameraDepthTextureName;
FastPropertyName gLastCameraDepthNormalsTextureName;
FastPropertyName gReflectionTextureName;
} // namespace

void Camera::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChanged, kOnTransformChanged.parameterClassID);
    GetShaderKeywordIndex("SOFTPARTICLES_ON");
    s_ColorSpaceGammaKeyword = GetShaderKeywordIndex("VORLA_COLORSPACE_GAMMA");
    gCameraDepthTextureName.Init("_CameraDepthTexture");
    gCameraDepthNormalsTextureName.Init("_CameraDepthNormalsTexture");
    gLastCameraDepthTextureName.Init("_LastCameraDepthTexture");
    gLastCameraDepthNormalsTextureName.Init("_LastCameraDepthNormalsTexture");
    gReflectionTextureName.Init("_Reflection");
}

Camera::Camera(MemoryLabel label, CreationMode mode) : Behaviour(label, mode)
{
    // A camera starts enabled; nothing joins while it has no GameObject.
    SetEnabled(true);
    m_RenderLoop = RenderLoop::Create();
    m_CommandBuffers = new CommandBufferEventLists(kCameraCommandBufferEventCount);
    m_ShadowCache = CameraShadowMapCache::Create();
}

Camera::~Camera()
{
    RenderLoop::Destroy(m_RenderLoop);
    delete m_CommandBuffers;
    CameraShadowMapCache::Destroy(m_ShadowCache);
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_FieldOfView = 60.0f;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_ClearFlags = kClearSkybox;
    m_BackGroundColor = kDefaultBackground;
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Depth = 0.0f;
    m_OrthographicSize = 5.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    m_Orthographic = false;
    m_HDR = false;
    SetAllDirty();
}

template <class TransferFunction> void Camera::TransferFields(TransferFunction& transfer)
{
    Behaviour::TransferFields(transfer);
    transfer.SetVersion(2);
    StoredRenderTextureReference target{m_TargetTexture};
    if constexpr (TransferFunction::IsRemapping()) {
        transfer.Transfer(target, "m_TargetTexture");
    } else {
        transfer.Transfer(m_ClearFlags, "m_ClearFlags");
        transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
        StoredViewportRect viewport{m_NormalizedViewPortRect};
        transfer.Transfer(viewport, "m_NormalizedViewPortRect");
        transfer.Transfer(m_NearClip, "near clip plane");
        transfer.Transfer(m_FarClip, "far clip plane");
        transfer.Transfer(m_FieldOfView, "field of view", 2048);
        transfer.Transfer(m_Orthographic, "orthographic");
        transfer.Align();
        transfer.Transfer(m_OrthographicSize, "orthographic size");
        transfer.Transfer(m_Depth, "m_Depth");
        BitField cullingMask{m_CullingMask};
        transfer.Transfer(cullingMask, "m_CullingMask");
        m_CullingMask = cullingMask.m_Bits;
        transfer.Transfer(m_RenderingPath, "m_RenderingPath");
        transfer.Transfer(target, "m_TargetTexture");
        transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
        transfer.Transfer(m_TargetEye, "m_TargetEye");
        transfer.Transfer(m_HDR, "m_HDR");
        transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
        transfer.Align();
        transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
        transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
        transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Camera)

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    else if (m_RenderingPath > 3)
        m_RenderingPath = 3;
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if ((mode & 1) == 0 && IsAddedToManager()) {
        if (RenderManager* manager = GetRenderManagerPtr()) {
            manager->RemoveCamera(*this);
            manager->AddCamera(*this);
        }
    }
    if ((mode & 4) != 0 && GetCameraRenderHooks().addImageEffects != nullptr)
        GetCameraRenderHooks().addImageEffects(*this);
    SetAllDirty();
    if (m_ImplicitAspect)
        ResetAspect();
}

bool Camera::IsAlive(const Camera* camera, int32_t instanceID)
{
    return instanceID != 0 && Object::IDToPointer(instanceID) == camera;
}

void Camera::CleanupOnMainThread()
{
    // Destroyed by a script during its own render: the frame's temporaries and command-buffer
    // resources go back now; the render loop stays with the render that uses it, which ends
    // it. Otherwise what the last frame held goes back as its end would have returned it.
    if (m_FrameOpen) {
        m_CommandBuffers->ReleaseFrameResources();
        ReturnFrameTemporaries();
        m_RenderLoop->orphaned = true;
        m_RenderLoop = nullptr;
    } else {
        AfterRender(nullptr);
    }
    // The render texture's surfaces are released by the render texture code; the rest of
    // a camera's render state belongs to the render loop; the LOD managers drop its results.
    if (GetCameraRenderHooks().cleanupCamera != nullptr)
        GetCameraRenderHooks().cleanupCamera(*this);
    m_ShadowCache->Clear();
    m_CommandBuffers->RemoveAll();
    dynamic_array<LODGroupManager*> managers(kMemLabelTempAlloc);
    CollectLODGroupManagers(*this, managers, false);
    for (LODGroupManager* manager : managers)
        if (manager != nullptr)
            manager->RemoveCamera(this);
    Behaviour::CleanupOnMainThread();
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_PreviousViewProjectionMatrix = CalculateDeviceViewProjection();
    m_UseNonJitteredProjection = false;
}

void Camera::RemoveFromManager()
{
    if (GetCameraRenderHooks().clearCameraIntermediateRenderers != nullptr)
        GetCameraRenderHooks().clearCameraIntermediateRenderers(*this);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(*this);
}

void Camera::SetProjectionDirty()
{
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    m_DirtySkyboxProjectionMatrix = true;
}

void Camera::SetAllDirty()
{
    m_DirtyWorldToCameraMatrix = true;
    SetProjectionDirty();
}

void Camera::SetFieldOfView(float degrees)
{
    m_FieldOfView = degrees;
    m_ImplicitFieldOfView = false;
    SetProjectionDirty();
}

void Camera::SetNear(float distance)
{
    m_NearClip = distance;
    SetProjectionDirty();
}

void Camera::SetFar(float distance)
{
    m_FarClip = distance;
    SetProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    SetProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    SetProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    SetProjectionDirty();
}

void Camera::ResetAspect()
{
    const Rectf rect = GetScreenViewportRect();
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    SetProjectionDirty();
    m_ImplicitAspect = true;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    if (m_GameObject != nullptr && m_GameObject->IsActive() && GetEnabled()) {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetDepthTextureMode(uint32_t bits)
{
    if ((bits & kDepthTextureMotionVectors) != 0 && (bits & kDepthTextureDepth) == 0) {
        WarningStringObject("Motion vectors require depth texture. Adding this flag to depthTexureMode",
                            GetInstanceID());
        bits |= kDepthTextureDepth;
    }
    m_DepthTextureMode = bits;
}

Texture* Camera::GetTargetTexture() const
{
    Object* object = PPtrToObject(m_TargetTexture);
    if (object == nullptr || !IsDerivedFrom(object, RenderTexture::kClassID))
        return nullptr;
    return static_cast<Texture*>(object);
}

bool Camera::RendersToScreen() const
{
    return GetTargetTexture() == nullptr && m_TargetBuffersOriginatedFrom[0] == nullptr;
}

void Camera::SetTargetTexture(Texture* texture)
{
    RenderSurfaceHandle color = nullptr;
    RenderSurfaceHandle depth = nullptr;
    // A render texture's own surfaces (none until it is created), else the device's back
    // buffer.
    if (texture != nullptr && IsDerivedFrom(texture, RenderTexture::kClassID)) {
        const RenderTexture* target = static_cast<const RenderTexture*>(texture);
        color = target->GetColorSurface();
        depth = target->GetDepthSurface();
    } else if (texture == nullptr && IsGfxDevicePresent()) {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    Texture* origin = texture;
    SetTargetBuffers(texture, 1, &color, depth, &origin);
}

void Camera::SetTargetBuffers(Texture* texture, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                              Texture* const* originatedFrom)
{
    if (count < 0)
        count = 0;
    else if (count > kMaxColorRenderTargets)
        count = kMaxColorRenderTargets;
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (textureID == m_TargetTexture &&
        (texture != nullptr || (count == m_TargetColorBufferCount &&
                                std::memcmp(colors, m_TargetColorBuffers, sizeof(RenderSurfaceHandle) * count) == 0 &&
                                depth == m_TargetDepthBuffer)))
        return;

    RenderManager* manager = GetRenderManagerPtr();
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCamera() == this;
    const bool wasOnScreen = RendersToScreen();

    m_TargetTexture = textureID;
    for (int i = 0; i < kMaxColorRenderTargets; ++i) {
        m_TargetColorBuffers[i] = i < count ? colors[i] : nullptr;
        m_TargetBuffersOriginatedFrom[i] = i < count && originatedFrom != nullptr ? originatedFrom[i] : nullptr;
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;

    if (m_ImplicitAspect)
        ResetAspect();
    if (manager != nullptr && IsAddedToManager()) {
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
        if (wasCurrent && !wasOnScreen && (texture != nullptr || m_TargetBuffersOriginatedFrom[0] != nullptr))
            manager->SetCurrentCamera(this);
    }
}

void Camera::OnTargetTextureReleased(Texture* texture)
{
    if (texture == nullptr || texture->GetInstanceID() != m_TargetTexture)
        return;
    SetTargetTexture(nullptr);
    ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
}

void Camera::OnTargetSurfaceReleased(RenderSurfaceHandle surface, Texture* texture)
{
    bool surfaceMatched = surface != nullptr && surface == m_TargetDepthBuffer;
    for (int i = 0; i < m_TargetColorBufferCount && !surfaceMatched; ++i)
        surfaceMatched = surface != nullptr && m_TargetColorBuffers[i] == surface;
    const bool textureMatched = texture != nullptr && texture->GetInstanceID() == m_TargetTexture;
    if (!surfaceMatched && !textureMatched)
        return;
    for (int i = 0; i < kMaxColorRenderTargets; ++i) {
        m_TargetColorBuffers[i] = nullptr;
        m_TargetBuffersOriginatedFrom[i] = nullptr;
    }
    m_TargetColorBufferCount = 1;
    m_TargetDepthBuffer = nullptr;
    if (surfaceMatched && m_TargetTexture == 0)
        ErrorStringObject("Releasing render texture whose render buffer is set as Camera's target buffer with "
                          "Camera.SetTargetBuffers!",
                          GetInstanceID());
}

namespace {
typedef bool (*CameraRaycastFunction)(const Ray& ray, float distance, uint32_t layerMask, int triggerSetting,
                                      GameObject** hit);

GameObject* CameraRaycast(CameraRaycastFunction query, const Ray& ray, float distance, uint32_t mask,
                          int triggerSetting)
{
    if (distance < 1.1920929e-7f || query == nullptr)
        return nullptr;
    const float length = Magnitude(ray.m_Direction);
    if (length <= 1e-5f)
        return nullptr;
    GameObject* hit = nullptr;
    if (!query(Ray(ray.m_Origin, ray.m_Direction / length), distance, mask, triggerSetting, &hit))
        return nullptr;
    return hit;
}
} // namespace

// Layer 2 never takes part in camera rays.
GameObject* Camera::RaycastTry(const Ray& ray, float distance, int triggerSetting)
{
    return CameraRaycast(GetCameraRenderHooks().raycast, ray, distance, m_CullingMask & m_EventMask & ~4u,
                         triggerSetting);
}

GameObject* Camera::RaycastTry2D(const Ray& ray, float distance, int triggerSetting)
{
    return CameraRaycast(GetCameraRenderHooks().raycast2D, ray, distance, m_CullingMask & m_EventMask & ~4u,
                         triggerSetting);
}

float Camera::GetFarPlaneWorldWidth()
{
    const RectInt rect = GetPixelRect();
    const float bottom = static_cast<float>(rect.y);
    const Vector3f left = ScreenToWorldPoint(Vector3f(static_cast<float>(rect.x), bottom, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(static_cast<float>(rect.x + rect.width), bottom, m_FarClip));
    return Magnitude(right - left);
}
