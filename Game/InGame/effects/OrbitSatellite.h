// Game.InGame.OrbitSatellite: one of the orbit ring's 24 satellites. It runs one of two steps
// each frame: the free orbit (starting 20 times faster and easing to its own speed within a
// second, four times faster while the player boosts) or the 0.4 s glide to its home place on
// the formed ring. Its beam sprite (child 0) points at the satellite eight places ahead.
// Main thread only, inside the frame; driven by its OrbitRing.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class OrbitSatellite final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(OrbitSatellite, VorlaEngine::ScriptBehaviour)

    // The step run each frame, bound to one method of one satellite.
    class Step : public System::DelegateOf<void(float)>
    {
        TARNIC_DELEGATE(Step, void(float))
    };

    static constexpr int32_t kOrbit = 0;
    static constexpr int32_t kConverge = 1;
    static constexpr float kStartFactor = 20.0f;
    static constexpr float kSpinUpTime = 1.0f;
    static constexpr float kConvergeTime = 0.4f;
    static constexpr float kBoostFactor = 4.0f;
    static constexpr float kMinSpeed = 0.47123894f; // 0.15 pi radians per second
    static constexpr float kMaxSpeed = 0.7853982f;  // 0.25 pi
    static constexpr float kCollapsedBeam = 0.00001f;

    struct Statics
    {
        VorlaEngine::Vector3 beamAxis; // the beam sprite's direction unrotated
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    OrbitSatellite();

    // Takes its place, a random orbit speed and sense, and its sprites; starts orbiting.
    void Init(int32_t index, Ref<VorlaEngine::Transform> target, float angleStep, float radius, float speedFactor);
    void RunStep(float dt);
    void PointAtTarget();
    void StartOrbit(bool pointNow);
    void StartConverge();
    VorlaEngine::Color GetColor();
    void SetColor(VorlaEngine::Color color);

    int32_t m_Index;
    float m_AngleStep;
    Ref<VorlaEngine::Transform> m_SatelliteTransform;
    Ref<VorlaEngine::Transform> m_BeamTransform;
    Ref<VorlaEngine::Transform> m_TargetTransform;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Renderers;
    int32_t m_StepIndex;
    bool m_Settled;
    float m_Timer;
    float m_FromAngle;
    float m_BeamWidth;
    float m_Radius;
    float m_StartSpeed;
    float m_OrbitSpeed;
    float m_Speed;
    VorlaEngine::Vector3 m_Position;
    VorlaEngine::Vector3 m_BeamScale;
    float m_Angle;
    float m_HomeAngle;
    Ref<Step> m_CurrentStep;
    Ref<Array<Ref<Step>>> m_Steps;

private:
    void OrbitStep(float dt);
    void ConvergeStep(float dt);
    void PlaceAtAngle();
};

} // namespace Game::InGame
