// Game.CameraShaker: zoom and shake of an orthographic camera's object. The zoom eases the
// orthographic size and the base position to new values; the shake adds a random offset,
// renewed at a fixed interval, for a given time. Each step writes base + offset while
// either runs.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Camera;
class Transform;
} // namespace VorlaEngine

namespace Game {

class CameraShaker : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(CameraShaker, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kZoomEase = 6;
    static constexpr float kShakeRadius = 4.0f;

    CameraShaker();

    void Setup();
    Ref<VorlaEngine::Camera> GetCamera();
    void StartZoom(float duration, float zoom, float x, float y, float z);
    void StartShake(float duration, float interval);
    void Step(float dt);
    bool IsZooming() const { return m_Zooming; }
    bool IsShaking() const { return m_Shaking; }
    bool IsBusy() const { return m_Zooming || m_Shaking; }
    float GetZoomScale() const { return m_ZoomScale; }

    Ref<VorlaEngine::Transform> m_CachedTransform;
    float m_ZoomScale;
    float m_StartSize;
    float m_EndSize;
    VorlaEngine::Vector3 m_ZoomFrom;
    VorlaEngine::Vector3 m_ZoomTo;
    VorlaEngine::Vector3 m_BasePosition;
    float m_ZoomDuration;
    float m_ZoomElapsed;
    Ref<VorlaEngine::Camera> m_Camera;
    int32_t m_EaseIndex;
    bool m_Zooming;
    bool m_Shaking;
    float m_ShakeElapsed;
    float m_ShakeDuration;
    float m_ShakeTimer;
    float m_ShakeInterval;
    VorlaEngine::Vector3 m_ShakeOffset;
};

} // namespace Game
