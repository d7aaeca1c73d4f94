// Game.InGame.RotatingGaugeRing: the HUD's slowly spinning ring carrying two pairs of sprite
// gauges. Pausing folds the playing pair in and unfolds the paused pair, turns the pointer
// by 45 degrees and reverses the spin; resuming does the opposite. Switched inactive it stops
// spinning and greys out. Every rotation is about the view axis (0, 0, -1). Driven by the HUD.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class SpriteGauge;

class RotatingGaugeRing : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(RotatingGaugeRing, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kFolding = 1;
    static constexpr int32_t kUnfolding = 2;
    static constexpr float kSpinSpeed = 20.0f;
    static constexpr float kSwitchTime = 0.14f;
    static constexpr float kPausedAngle = 45.0f;

    RotatingGaugeRing();

    void Init();
    void Reset();
    // One step with the real frame time; called by the HUD, not the engine's frame message.
    void Update(float dt);
    void SwitchSet(bool toPaused);
    void SetActive(bool active);

    Ref<VorlaEngine::Transform> m_Rotor;
    Ref<VorlaEngine::Transform> m_Pointer;
    Ref<Array<Ref<SpriteGauge>>> m_PlayingSet;
    Ref<Array<Ref<SpriteGauge>>> m_PausedSet;
    int32_t m_State;
    Ref<Array<Ref<Array<Ref<SpriteGauge>>>>> m_Sets;
    Ref<Array<Ref<SpriteGauge>>> m_Current;
    Ref<Array<Ref<SpriteGauge>>> m_Next;
    float m_SpinSpeed;
    bool m_IsPaused;
    float m_SwitchTimer;
    float m_FromAngle;
    float m_ToAngle;
    float m_SpinAngle;

private:
    // Steps both gauges of the pair (both, always); true while either still runs.
    static bool StepPair(const Ref<Array<Ref<SpriteGauge>>>& pair, float dt);
    void BeginSwitch(const Ref<Array<Ref<SpriteGauge>>>& from, const Ref<Array<Ref<SpriteGauge>>>& to, float fromAngle,
                     float toAngle);
};

} // namespace Game::InGame
