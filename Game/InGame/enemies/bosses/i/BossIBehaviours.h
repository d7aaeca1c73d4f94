// Game.InGame.EnemyBehaviour102 to 108: boss I's seven attacks, each a fixed number of volleys
// on an accumulator ticker (`BossIVolleys`): Begin(elapsed, delay) lets the first volley come
// `delay` after it and runs `elapsed` at once; the last volley clears busy.
//   102 fans along the gun port's current direction      105 single shootable shots along
//   103 fans at the player, turned up to 30, two speeds       the body, spreading ever wider
//   104 fans at the player, turned up to 10              106, 107 fans in a random direction
//   108 four close fans at the player, turned up to 10
// Begin on a part that is disabled (destroyed) does nothing, so a boss waiting on such a gun
// sees it idle instead of busy for ever. Randomness through the engine's Random. Main thread.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"

namespace Game::InGame {

class BossIVolleys : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(BossIVolleys, EnemyBehaviour)
    BossIVolleys() : m_VolleyCount(0), m_Interval(0), m_Accumulator(0) {}

    // Base Init, then the class's interval.
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Stop() override { m_Busy = false; }
    void Update(float dt) override;

    int32_t m_VolleyCount;
    float m_Interval;
    float m_Accumulator;

protected:
    virtual void OnBegin() {}
    virtual void FireVolley(float) {}
    virtual int32_t Volleys() const { return 1; }
    virtual float Interval() const { return 1; }
    // The shot geometry of gun port 0, for the fire steps (valid after CanFire).
    VorlaEngine::Vector3& Port() { return m_GunPortScreenPositions[0]; }
    VorlaEngine::Vector3& Direction() { return m_GunPortDirections[0]; }
    // dir[0] turned about the screen's back axis by a random angle in [-limit, limit], kept.
    void TurnAtRandom(float limit);
    void Fan(int32_t row, VorlaEngine::Vector3 direction, int32_t count, float step, float speed, float advance);
};

// One attack: its number, interval in seconds and volleys per attack.
#define VORLA_BOSS_I_VOLLEYS(N, INTERVAL, VOLLEYS)                                                                     \
    class EnemyBehaviour##N final : public BossIVolleys                                                                \
    {                                                                                                                  \
        TARNIC_CLASS_WITH_CTORS(EnemyBehaviour##N, BossIVolleys)                                                       \
        EnemyBehaviour##N() {}                                                                                         \
                                                                                                                       \
    protected:                                                                                                         \
        void FireVolley(float advance) override;                                                                       \
        int32_t Volleys() const override { return VOLLEYS; }                                                           \
        float Interval() const override { return INTERVAL; }                                                           \
    };

VORLA_BOSS_I_VOLLEYS(102, 0.50000995f, 12)
VORLA_BOSS_I_VOLLEYS(103, 0.25000498f, 27)
VORLA_BOSS_I_VOLLEYS(104, 0.30000597f, 24)
VORLA_BOSS_I_VOLLEYS(106, 0.133336f, 26)
VORLA_BOSS_I_VOLLEYS(107, 0.133336f, 34)
VORLA_BOSS_I_VOLLEYS(108, 0.50000995f, 13)
#undef VORLA_BOSS_I_VOLLEYS

// 105 keeps its spread, the half-width of its random stray, growing 0.8 degrees a volley.
class EnemyBehaviour105 final : public BossIVolleys
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour105, BossIVolleys)
    EnemyBehaviour105() : m_Spread(0) {}

    float m_Spread;

protected:
    void OnBegin() override { m_Spread = 0; }
    void FireVolley(float advance) override;
    int32_t Volleys() const override { return 23; }
    float Interval() const override { return 0.33334f; }
};

} // namespace Game::InGame
