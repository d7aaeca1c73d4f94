#include "Game/InGame/enemies/bosses/a/EnemyBehaviour001.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour001::EnemyBehaviour001()
{
    m_Speed = 160;
    m_TrailTurn = PatternFire::Turn(6);
}

void EnemyBehaviour001::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.016667f;
}

void EnemyBehaviour001::Setup(bool turnLeft, bool mirrored)
{
    m_Mirrored = mirrored;
    if (mirrored) {
        m_Speed = 160;
        m_TrailTurn = PatternFire::Turn(turnLeft ? 6.0f : -6.0f);
    } else {
        m_Speed = 380;
        m_TrailTurn = PatternFire::Turn(turnLeft ? -3.0f : 3.0f);
    }
}

void EnemyBehaviour001::Begin(float elapsed, float)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = 0.016667f;
    RefreshGunPorts(false, false);
    if (CanFire())
        m_LastGunPosition = m_GunPortScreenPositions[0];
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour001::Update(float dt)
{
    if (!m_Busy)
        return;
    m_Timer -= dt;
    if (m_Timer < 0) {
        const float advance = -m_Timer;
        m_Timer += m_Interval;
        Volley(advance);
    }
}

void EnemyBehaviour001::Volley(float advance)
{
    AimAlongBody();
    if (CanFire()) {
        Vector3 d = m_GunPortDirections[0];
        const Vector3 gun = m_GunPortScreenPositions[0];
        // The way back along the path; none when the gun has not moved (first volley, or
        // standing still), so the line starts on the gun port.
        Vector3 back(0, 0, 0);
        if (MathUtil::Distance(gun, m_LastGunPosition) >= PatternFire::kMinimumStep)
            MathUtil::DirectionTo(gun, m_LastGunPosition, back);
        for (int32_t k = 0; k < 5; ++k) {
            const float along = 10.0f * static_cast<float>(m_Mirrored ? 4 - k : k);
            Bullet* bullet = PatternFire::TakeBullet(gun + back * along);
            if (bullet == nullptr)
                break;
            if (bullet->Init(m_Enemy, kRow, d, k == 0, true, m_Speed + 15.0f * k, 0, advance))
                bullet->SetAngle(k * 22.5f);
            d = m_TrailTurn * d;
        }
        m_LastGunPosition = m_GunPortScreenPositions[0];
    }
    if (++m_VolleyCount >= kVolleys)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour001, "Game.InGame", "EnemyBehaviour001", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour001;
    TarnicAddConstructor<EnemyBehaviour001>(b);
    b.Field("volleyCount", &EnemyBehaviour001::m_VolleyCount);
    b.Field("interval", &EnemyBehaviour001::m_Interval);
    b.Field("timer", &EnemyBehaviour001::m_Timer);
    b.Field("speed", &EnemyBehaviour001::m_Speed);
    b.Field("trailTurn", &EnemyBehaviour001::m_TrailTurn);
    b.Field("lastGunPosition", &EnemyBehaviour001::m_LastGunPosition);
    b.Field("mirrored", &EnemyBehaviour001::m_Mirrored);
    TARNIC_METHOD(b, EnemyBehaviour001, Setup);
})
