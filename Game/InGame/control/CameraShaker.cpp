#include "Game/InGame/control/CameraShaker.h"

#include <cmath>

#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace Game {

using VorlaEngine::Vector3;

CameraShaker::CameraShaker()
{
    m_ZoomScale = 1;
    m_StartSize = 1;
    m_EndSize = 1;
    m_EaseIndex = 17;
}

void CameraShaker::Setup()
{
    m_CachedTransform = get_transform();
    m_ZoomFrom = m_ZoomTo = m_BasePosition = m_CachedTransform->get_localPosition();
}

Ref<VorlaEngine::Camera> CameraShaker::GetCamera()
{
    if (!m_Camera)
        m_Camera = GetComponent<VorlaEngine::Camera>();
    return m_Camera;
}

void CameraShaker::StartZoom(float duration, float zoom, float x, float y, float z)
{
    const Vector3 target(x, y, z);
    // A running zoom is compared by where it goes, so that asking for it again does not
    // restart it.
    const Vector3 current = m_Zooming ? m_ZoomTo : m_BasePosition;
    if (current == target && m_ZoomScale == zoom)
        return;
    m_EaseIndex = kZoomEase;
    m_ZoomScale = zoom;
    m_ZoomDuration = duration;
    m_StartSize = m_Camera->get_orthographicSize();
    m_EndSize = 1.0f / zoom;
    m_ZoomFrom = m_CachedTransform->get_localPosition();
    m_ZoomTo = target;
    m_ZoomElapsed = 0;
    m_Zooming = true;
}

void CameraShaker::StartShake(float duration, float interval)
{
    m_ShakeDuration = duration;
    m_ShakeInterval = interval;
    m_ShakeElapsed = 0;
    m_ShakeTimer = 0;
    m_ShakeOffset = Vector3(0, 0, 0);
    m_Shaking = true;
}

void CameraShaker::Step(float dt)
{
    const bool running = m_Zooming || m_Shaking;
    if (m_Zooming) {
        m_ZoomElapsed += dt;
        if (m_ZoomElapsed >= m_ZoomDuration) {
            m_Zooming = false;
            m_Camera->set_orthographicSize(m_EndSize);
            m_BasePosition = m_ZoomTo;
        } else {
            const float p = m_ZoomElapsed / m_ZoomDuration;
            m_Camera->set_orthographicSize(Easing::Evaluate(m_EaseIndex, m_StartSize, m_EndSize, p));
            m_BasePosition = Easing::EvaluateVector3(m_EaseIndex, m_ZoomFrom, m_ZoomTo, p);
        }
    }
    if (m_Shaking) {
        m_ShakeElapsed += dt;
        m_ShakeTimer += dt;
        if (m_ShakeElapsed >= m_ShakeDuration) {
            m_Shaking = false;
            m_ShakeOffset = Vector3(0, 0, 0);
        } else if (m_ShakeTimer >= m_ShakeInterval) {
            // No interval renews the offset every step.
            m_ShakeTimer = m_ShakeInterval > 0 ? std::fmod(m_ShakeTimer, m_ShakeInterval) : 0.0f;
            const VorlaEngine::Vector2 offset = VorlaEngine::Random::get_insideUnitCircle();
            m_ShakeOffset = Vector3(offset.x * kShakeRadius, offset.y * kShakeRadius, 0);
        }
    }
    if (running)
        m_CachedTransform->set_localPosition(m_BasePosition + m_ShakeOffset);
}

} // namespace Game

using Game::CameraShaker;

TARNIC_DEFINE_CLASS(Game::CameraShaker, "Game", "CameraShaker", [](TarnicClassBuilder& b) {
    b.Field("CachedTransform", &CameraShaker::m_CachedTransform);
    b.Field("ZoomScale", &CameraShaker::m_ZoomScale);
    b.Field("StartSize", &CameraShaker::m_StartSize);
    b.Field("EndSize", &CameraShaker::m_EndSize);
    b.Field("ZoomFrom", &CameraShaker::m_ZoomFrom);
    b.Field("ZoomTo", &CameraShaker::m_ZoomTo);
    b.Field("BasePosition", &CameraShaker::m_BasePosition);
    b.Field("ZoomDuration", &CameraShaker::m_ZoomDuration);
    b.Field("ZoomElapsed", &CameraShaker::m_ZoomElapsed);
    b.Field("Camera", &CameraShaker::m_Camera);
    b.Field("EaseIndex", &CameraShaker::m_EaseIndex);
    b.Field("Zooming", &CameraShaker::m_Zooming);
    b.Field("Shaking", &CameraShaker::m_Shaking);
    b.Field("ShakeElapsed", &CameraShaker::m_ShakeElapsed);
    b.Field("ShakeDuration", &CameraShaker::m_ShakeDuration);
    b.Field("ShakeTimer", &CameraShaker::m_ShakeTimer);
    b.Field("ShakeInterval", &CameraShaker::m_ShakeInterval);
    b.Field("ShakeOffset", &CameraShaker::m_ShakeOffset);
    TarnicAddConstructor<CameraShaker>(b);
    TARNIC_METHOD(b, CameraShaker, Setup);
    TARNIC_METHOD(b, CameraShaker, GetCamera);
    TARNIC_METHOD(b, CameraShaker, StartZoom);
    TARNIC_METHOD(b, CameraShaker, StartShake);
    TARNIC_METHOD(b, CameraShaker, Step);
    TARNIC_METHOD(b, CameraShaker, IsZooming);
    TARNIC_METHOD(b, CameraShaker, IsShaking);
    TARNIC_METHOD(b, CameraShaker, IsBusy);
    TARNIC_METHOD(b, CameraShaker, GetZoomScale);
})
