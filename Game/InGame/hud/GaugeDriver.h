// Game.GaugeDriver: the HUD's spinning dial with one shown sprite gauge per level (0-5) or
// a special one. A level change plays the shown gauge's disappearing, then the new one's
// appearing, while the spin speed eases toward the new level's speed.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game {
namespace InGame {
class SpriteGauge;
} // namespace InGame

class GaugeDriver : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(GaugeDriver, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kLevels = 6;
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kDisappearing = 1;
    static constexpr int32_t kAppearing = 2;
    static constexpr float kTransitionTime = 0.14f;
    static constexpr float kSmoothTime = 0.3f;

    struct Statics
    {
        Ref<Array<float>> speeds; // degrees per second, per level
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    GaugeDriver();

    void Init();
    void Reset();
    void SetLevel(int32_t level, bool special);
    // Called by the HUD with the frame time; kept out of the class record so that the
    // engine does not take it for the frame message.
    void Update(float dt);

    Ref<VorlaEngine::Transform> m_Dial;
    bool m_Clockwise;
    Ref<Array<Ref<InGame::SpriteGauge>>> m_LevelGauges;
    Ref<InGame::SpriteGauge> m_SpecialGauge;
    int32_t m_State;
    Ref<InGame::SpriteGauge> m_CurrentGauge;
    Ref<InGame::SpriteGauge> m_NextGauge;
    float m_Speed;
    float m_TargetSpeed;
    float m_SpeedVelocity;
    bool m_Special;

private:
    float SpeedOf(int32_t level);
};

} // namespace Game
