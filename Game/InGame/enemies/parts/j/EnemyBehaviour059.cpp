#include "Game/InGame/enemies/parts/j/EnemyBehaviour059.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/parts/j/EarlyCountdown.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

namespace {
// Per volley of a set: the angles from the aim, the middle one last (row 17), the others row 3.
struct Diamond059
{
    int32_t count;
    float angles[7];
};
const Diamond059 kDiamond059[5] = {
    {1, {0}}, {7, {-24, -16, -8, 24, 16, 8, 0}}, {5, {-16, -8, 16, 8, 0}}, {3, {-8, 8, 0}}, {1, {0}},
};
} // namespace

void EnemyBehaviour059::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_SetCount = 0;
    m_VolleyCount = 0;
    m_Timer = delay + 0.016667f;
    m_BaseEuler = m_BaseTransform->get_localEulerAngles();
    if (elapsed > EarlyCountdown::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour059::Update(float dt)
{
    while (m_Busy) {
        if (m_VolleyCount == 0) {
            TurnTowardPlayer(false, true, dt);
            float z = MathUtil::AngleBetween(m_AimDirection, m_FrontDirection);
            if (m_AimDirection.x > 0)
                z = -z;
            m_BaseEuler.z = z;
            m_BaseTransform->set_localEulerAngles(m_BaseEuler);
        }
        m_Timer -= dt;
        if (m_Timer > EarlyCountdown::kThreshold)
            return;
        const float advance = -m_Timer;
        FireVolley(advance);
        m_VolleyCount += 1;
        if (m_VolleyCount >= 5) {
            m_VolleyCount = 0;
            m_Timer = 3.0667279f;
            m_SetCount += 1;
            if (m_SetCount >= 2)
                m_Busy = false;
        } else {
            m_Timer = 0.15000299f;
        }
        if (!(advance > EarlyCountdown::kMinimumStep))
            return;
        dt = advance;
    }
}

void EnemyBehaviour059::FireVolley(float advance)
{
    if (!CanFire())
        return;
    const Diamond059& v = kDiamond059[m_VolleyCount];
    for (int32_t k = 0; k < v.count; ++k) {
        Vector3 d = PatternFire::Turned(v.angles[k], m_GunPortDirections[0]);
        if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]))
            bullet->Init(m_Enemy, k == v.count - 1 ? 17 : 3, d, true, true, 230, 0, advance);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour059, "Game.InGame", "EnemyBehaviour059", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour059;
    TarnicAddConstructor<EnemyBehaviour059>(b);
    b.Field("setCount", &EnemyBehaviour059::m_SetCount);
    b.Field("volleyCount", &EnemyBehaviour059::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour059::m_Timer);
    b.Field("baseEuler", &EnemyBehaviour059::m_BaseEuler);
})
