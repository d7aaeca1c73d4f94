// Light (class 108): the scene component that lights the world. Everything rendering and
// shadow code reads lives in a reference-counted SharedLightData that jobs may hold while
// the main thread edits the light: every change first makes the light's record private
// (copy on write), so a holder keeps an unchanged snapshot. An enabled light on an active
// GameObject is in the active-light list (oldest first) and keeps its halo registered.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/references/PPtr.h"

class CommandBufferEventLists;
class Texture;
class Transform;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightmappingMode : int32_t
{
    kLightmappingMixed = 1,
    kLightmappingBaked = 2,
    kLightmappingRealtime = 4,
};

struct ShadowSettings
{
    int32_t m_Type = 0;
    int32_t m_Resolution = -1;
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Per-light values for probe and vertex lighting: 16 four-byte words.
struct LightEvaluation
{
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float spotDirection[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float range = 0.0f;
    float attenuation = 0.0f;
    float spotAngle = 0.0f;
    int32_t type = kLightDirectional;
};
static_assert(sizeof(LightEvaluation) == 64);

class SharedLightData : public ThreadSharedObject
{
public:
    SharedLightData();
    // Copies every setting and derived value; the command buffers are referenced again.
    explicit SharedLightData(const SharedLightData& other);
    ~SharedLightData() override;

    // The Reset values and the shadow defaults; owner, baked index, cookie, evaluation,
    // command buffers and matrices are kept.
    void Reset();
    // Clamps every setting into its range (cookie kind and size, type, lightmapping,
    // range, area size, spot angle, cookie size, shadow values).
    void Validate();
    // hasCookie, linear colour, spot-cone factors, evaluation record, area range.
    void Precalc();
    // Matrices from the transform's world rotation and position (no scale).
    void SetTransform(const Transform& transform);
    float GetRange() const { return m_Type == kLightArea ? areaLightRange : m_Range; }
    Vector3f GetPosition() const { return localToWorld.GetPosition(); }

    int32_t ownerInstanceID = 0;
    ColorRGBA m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    Vector2f m_AreaSize{1.0f, 1.0f};
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float cotanHalfSpotAngle = 3.7320508f;
    float invCosHalfSpotAngle = 1.0352762f;
    int32_t m_RenderMode = 0;
    int32_t m_Lightmapping = kLightmappingRealtime;
    bool hasCookie = false;
    bool m_DrawHalo = false;
    int32_t m_BakedIndex = -1;
    PPtr<Texture> m_Cookie;
    ShadowSettings m_Shadows;
    LightEvaluation evaluation;
    ColorRGBA linearColor{1.0f, 1.0f, 1.0f, 1.0f};
    float areaLightRange = 7.0533686f;
    CommandBufferEventLists* commandBuffers;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
};

class Light : public Behaviour
{
    VORLA_OBJECT_CLASS(Light, Behaviour, 108)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Light(MemoryLabel label, CreationMode mode);
    ~Light() override;

    static void InitializeClass();
    static void CleanupClass();

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // The record rendering reads; never null between construction and clean-up.
    const SharedLightData& GetLightData() const { return *m_Data; }
    SharedLightData* GetSharedLightData() const { return m_Data; }
    // Copy on write: a record another holder references is copied before a change.
    void UnshareLightData();
    // The record, made private, for a direct store by scripts and bindings.
    SharedLightData& GetWritableLightData();

    void Precalc();
    // A point light needs a range of at least 1e-8, a spot light a range and spot angle of
    // at least 0.001; other lights always draw.
    bool IsValidToRender() const;
    void SetColor(const ColorRGBA& color);
    // Clamped to [0, 8].
    void SetIntensity(float intensity);
    void SetShadows(int32_t type);
    void SetType(int32_t type);
    void SetRange(float range);
    void SetSpotAngle(float angle);
    void SetDrawHalo(bool drawHalo);
    void SetBakedIndex(int32_t index);
    void SetLightmapping(int32_t mode);
    void SetRenderMode(int32_t mode);
    void SetCullingMask(uint32_t mask);
    void SetShadowNearPlane(float nearPlane);
    // Keep the halo and flare registrations in step with the settings.
    void UpdateHalo();
    void UpdateFlare();
    // Frees the flare slot when there is one.
    void RemoveFlare();
    // The transform moved: only while added.
    void TransformChanged();

    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float intensity) { m_BounceIntensity = intensity; }
    int32_t GetFlare() const { return m_Flare; }
    // The flare asset's instance id (0 for none); the flare registration follows.
    void SetFlare(int32_t flareID);

    // The active-light list's links: previous and next, both null when not listed.
    Light* m_ListPrevious = nullptr;
    Light* m_ListNext = nullptr;

protected:
    void JoinUpdateManager() override { AddToManager(); }
    void LeaveUpdateManager() override { RemoveFromManager(); }

private:
    void AddToManager();
    void RemoveFromManager();
    bool IsShownInScene();

    SharedLightData* m_Data;
    int32_t m_Flare = 0;
    float m_BounceIntensity = 1.0f;
    int32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
};

// The shadow resolution of the light: its own when not -1, else the current quality
// level's.
int32_t GetLightShadowResolution(const SharedLightData& light);
// Intensity times the colour's luminance (0.3 r + 0.59 g + 0.11 b).
float GetLightLuminance(const SharedLightData& light);
