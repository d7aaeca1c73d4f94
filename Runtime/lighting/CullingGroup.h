// CullingGroup: a script's set of bounding spheres that each camera's cull evaluates. Every
// sphere has a state byte (bit 7 visible, bits 0-6 its distance band); after a cull the
// group's target camera sends the changes to the managed object as events.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/objects/references/PPtr.h"

class Transform;

constexpr uint8_t kCullingGroupVisible = 0x80;
constexpr uint8_t kCullingGroupBandMask = 0x7F;

// What the managed side receives: 8 bytes an event.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "culling group events are 8 bytes");

class CullingGroup
{
public:
    CullingGroup();
    // Disposes the group when that has not been done.
    virtual ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // The managed object the events go to (a collector handle the group frees on dispose).
    void SetManagedHandle(uintptr_t handle) { m_ManagedHandle = handle; }
    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    // The spheres stay the caller's (centre xyz, radius w); every state starts at 0.
    void SetBoundingSpheres(Vector4f* spheres, int32_t count);
    // Ascending distance thresholds, compared with |centre - reference|^2 - radius^2.
    void SetBoundingDistances(const float* thresholds, int32_t count);
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    void SetReferenceTransform(PPtr<Transform> transform) { m_ReferenceTransform = transform; }
    // Whether a sphere beyond the last threshold may still be visible.
    void SetAllowBeyondLastBand(bool allow) { m_AllowBeyondLastBand = allow; }

    int32_t GetSphereCount() const { return m_SphereCount; }
    const uint8_t* GetStates() const { return m_States.data(); }
    const uint8_t* GetPreviousStates() const { return m_PreviousStates.data(); }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    // Leaves the manager, frees the handles and the state arrays; a second call does nothing.
    void Dispose();
    // Hands a batch of events to the managed object's "SendEvents" (events, count).
    virtual void SendEvents(CullingGroupEvent* events, int32_t count);

private:
    friend class CullingGroupManager;

    uintptr_t m_ManagedHandle = 0; // a ScriptingGCHandle
    int32_t m_ManagerIndex = -1;
    int32_t m_TargetCamera = 0;
    Vector4f* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint;
    PPtr<Transform> m_ReferenceTransform;
    dynamic_array<float> m_Bands;
    bool m_AllowBeyondLastBand = false;
    bool m_Disposed = false;
};

// The native sides of "VorlaEngine.CullingGroup::Dispose" and "::FinalizerFailure", given the
// managed object's native pointer slot. Dispose (main thread) disposes and frees the record
// and clears the slot; a null slot does nothing. FinalizerFailure (the finaliser's thread)
// logs the error, clears the slot and leaves the dispose to the main thread's next cull.
void CullingGroupDisposeNative(CullingGroup*& nativePointer);
void CullingGroupFinalizerFailure(CullingGroup*& nativePointer);
