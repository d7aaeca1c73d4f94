#include "Game/InGame/effects/OrbitSatellite.h"

#include <cmath>

#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfTurn = 3.14159265f;

bool Boosting()
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    return players && players->m_Boosting;
}

} // namespace

OrbitSatellite::Statics& OrbitSatellite::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void OrbitSatellite::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.beamAxis = Vector3(1, 0, 0);
}

OrbitSatellite::OrbitSatellite()
    : m_Index(0), m_AngleStep(0), m_StepIndex(kOrbit), m_Settled(false), m_Timer(0), m_FromAngle(0), m_BeamWidth(1),
      m_Radius(1), m_StartSpeed(0), m_OrbitSpeed(0), m_Speed(0), m_Position(0, 0, 0), m_BeamScale(1, 1, 1), m_Angle(0),
      m_HomeAngle(0)
{
}

void OrbitSatellite::Init(int32_t index, Ref<VorlaEngine::Transform> target, float angleStep, float radius,
                          float speedFactor)
{
    m_Index = index;
    m_SatelliteTransform = get_transform();
    m_BeamTransform = m_SatelliteTransform->GetChild(0);
    m_TargetTransform = target;
    m_AngleStep = angleStep;

    const float sense = VorlaEngine::Random::Range(0, 2) == 0 ? 1.0f : -1.0f;
    m_OrbitSpeed = VorlaEngine::Random::Range(kMinSpeed, kMaxSpeed) * sense * speedFactor;
    m_StartSpeed = kStartFactor * m_OrbitSpeed;
    m_Speed = m_OrbitSpeed;

    m_Renderers = Array<Ref<SpriteRenderer>>::New(2);
    m_Renderers[0] = GetComponent<SpriteRenderer>();
    m_Renderers[1] = m_BeamTransform->GetComponent<SpriteRenderer>();
    if (m_Renderers[1]) {
        if (Ref<VorlaEngine::Sprite> beam = m_Renderers[1]->get_sprite())
            m_BeamWidth = beam->get_rect().width;
    }
    if (!(m_BeamWidth > 0))
        m_BeamWidth = 1;
    m_Radius = radius;

    m_Angle = m_HomeAngle = m_AngleStep * static_cast<float>(m_Index);
    PlaceAtAngle();

    m_StepIndex = kOrbit;
    m_Steps = Array<Ref<Step>>::New(2);
    m_Steps[kOrbit] = TarnicNewDelegate<Step, &OrbitSatellite::OrbitStep>(this);
    m_Steps[kConverge] = TarnicNewDelegate<Step, &OrbitSatellite::ConvergeStep>(this);
    m_CurrentStep = m_Steps[kOrbit];
}

void OrbitSatellite::PlaceAtAngle()
{
    m_Position = Vector3(m_Radius * std::sin(m_Angle), m_Radius * std::cos(m_Angle), 0);
    m_SatelliteTransform->set_localPosition(m_Position);
}

void OrbitSatellite::RunStep(float dt)
{
    if (m_CurrentStep)
        m_CurrentStep->Invoke(dt);
}

void OrbitSatellite::OrbitStep(float dt)
{
    if (!m_Settled) {
        m_Timer += dt;
        if (m_Timer < kSpinUpTime) {
            m_Speed = Easing::OutQuad(m_StartSpeed, m_OrbitSpeed, m_Timer);
        } else {
            m_Speed = m_OrbitSpeed;
            m_Settled = true;
        }
    }
    m_Angle += m_Speed * (Boosting() ? dt * kBoostFactor : dt);
    PlaceAtAngle();
}

void OrbitSatellite::ConvergeStep(float dt)
{
    if (m_Settled)
        return;
    m_Timer += dt;
    if (m_Timer < kConvergeTime) {
        m_Angle = Easing::OutQuad(m_FromAngle, m_HomeAngle, m_Timer / kConvergeTime);
    } else {
        m_Angle = m_HomeAngle;
        m_Settled = true;
    }
    PlaceAtAngle();
}

void OrbitSatellite::PointAtTarget()
{
    if (!m_BeamTransform || !m_TargetTransform)
        return;
    const Vector3 target = m_TargetTransform->get_localPosition();
    const float dx = target.x - m_Position.x;
    const float dy = target.y - m_Position.y;
    const float squared = dx * dx + dy * dy;
    if (squared < 1) {
        m_BeamScale.x = kCollapsedBeam;
    } else {
        const float length = std::sqrt(squared);
        m_BeamTransform->set_localRotation(
            Quaternion::FromToRotation(GetStatics().beamAxis, Vector3(dx / length, dy / length, target.z)));
        m_BeamScale.x = length / m_BeamWidth;
    }
    m_BeamTransform->set_localScale(m_BeamScale);
}

void OrbitSatellite::StartOrbit(bool pointNow)
{
    m_StepIndex = kOrbit;
    if (m_Steps)
        m_CurrentStep = m_Steps[kOrbit];
    m_Settled = false;
    m_Timer = 0;
    if (pointNow)
        PointAtTarget();
    m_Speed = m_StartSpeed;
}

void OrbitSatellite::StartConverge()
{
    m_StepIndex = kConverge;
    if (m_Steps)
        m_CurrentStep = m_Steps[kConverge];
    m_Settled = false;
    m_Timer = 0;
    float a = std::fmod(m_Angle, kTwoPi);
    if (a > kHalfTurn)
        a = kTwoPi - a;
    m_Angle = m_FromAngle = a;
}

Color OrbitSatellite::GetColor()
{
    return m_Renderers && m_Renderers[0] ? m_Renderers[0]->get_color() : Color(1, 1, 1, 1);
}

void OrbitSatellite::SetColor(Color color)
{
    if (!m_Renderers)
        return;
    for (int32_t i = 0; i < 2; ++i) {
        if (m_Renderers[i])
            m_Renderers[i]->set_color(color);
    }
}

} // namespace Game::InGame

using Game::InGame::OrbitSatellite;

TARNIC_DEFINE_CLASS(Game::InGame::OrbitSatellite::Step, "Game.InGame", "Step", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&Game::InGame::OrbitSatellite::StaticClass);
    TarnicDelegateMembers<Game::InGame::OrbitSatellite::Step>(b);
})
TARNIC_DEFINE_CLASS(Game::InGame::OrbitSatellite, "Game.InGame", "OrbitSatellite", [](TarnicClassBuilder& b) {
    typedef OrbitSatellite::Statics S;
    typedef OrbitSatellite O;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, beamAxis);
    b.StaticConstructor(&OrbitSatellite::StaticConstructor);
    b.Field("index", &O::m_Index, kTarnicFieldPrivate);
    b.Field("angleStep", &O::m_AngleStep, kTarnicFieldPrivate);
    b.Field("satelliteTransform", &O::m_SatelliteTransform, kTarnicFieldPrivate);
    b.Field("beamTransform", &O::m_BeamTransform, kTarnicFieldPrivate);
    b.Field("targetTransform", &O::m_TargetTransform, kTarnicFieldPrivate);
    b.Field("renderers", &O::m_Renderers, kTarnicFieldPrivate);
    b.Field("stepIndex", &O::m_StepIndex, kTarnicFieldPrivate);
    b.Field("settled", &O::m_Settled, kTarnicFieldPrivate);
    b.Field("timer", &O::m_Timer, kTarnicFieldPrivate);
    b.Field("fromAngle", &O::m_FromAngle, kTarnicFieldPrivate);
    b.Field("beamWidth", &O::m_BeamWidth, kTarnicFieldPrivate);
    b.Field("radius", &O::m_Radius, kTarnicFieldPrivate);
    b.Field("startSpeed", &O::m_StartSpeed, kTarnicFieldPrivate);
    b.Field("orbitSpeed", &O::m_OrbitSpeed, kTarnicFieldPrivate);
    b.Field("speed", &O::m_Speed, kTarnicFieldPrivate);
    b.Field("position", &O::m_Position, kTarnicFieldPrivate);
    b.Field("beamScale", &O::m_BeamScale, kTarnicFieldPrivate);
    b.Field("angle", &O::m_Angle, kTarnicFieldPrivate);
    b.Field("homeAngle", &O::m_HomeAngle, kTarnicFieldPrivate);
    b.Field("currentStep", &O::m_CurrentStep, kTarnicFieldPrivate);
    b.Field("steps", &O::m_Steps, kTarnicFieldPrivate);
    TarnicAddConstructor<O>(b);
    TARNIC_METHOD(b, O, Init);
    TARNIC_METHOD(b, O, RunStep);
    TARNIC_METHOD(b, O, PointAtTarget);
    TARNIC_METHOD(b, O, StartOrbit);
    TARNIC_METHOD(b, O, StartConverge);
    TARNIC_METHOD(b, O, GetColor);
    TARNIC_METHOD(b, O, SetColor);
})
