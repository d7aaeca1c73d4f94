#include "Game/InGame/stage/EnemyBehaviour031.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour031::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_SplitMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour031::Split>(this);
}

void EnemyBehaviour031::Setup(int32_t count, bool flag)
{
    m_TurnStep = flag ? 5.0f : -5.0f;
    m_VolleyLimit = count;
}

void EnemyBehaviour031::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = delay + 0.016667f;
    AimAtPlayer(false, true);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour031::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        Volley(advance);
        return kInterval;
    });
}

void EnemyBehaviour031::Volley(float advance)
{
    const int32_t k = m_VolleyCount;
    if (++m_VolleyCount >= m_VolleyLimit)
        m_Busy = false;
    if (!CanFire())
        return;
    const Vector3 gun = m_GunPortScreenPositions[0];
    Vector3 d = PatternFire::Turned(m_TurnStep * k - 154.2857f, m_GunPortDirections[0]);
    const VorlaEngine::Quaternion side = PatternFire::Turn(m_TurnStep < 0 ? 90.0f : -90.0f);
    // The split's turn, kept on each bullet so that its mover reads only the bullet.
    const int32_t splitTurn = m_TurnStep < 0 ? -45 : 45;
    for (int32_t i = 0; i < 7; ++i) {
        if (Bullet* bullet = PatternFire::TakeBullet(gun)) {
            bullet->m_ScratchFloats[0] = kSpeed;
            bullet->m_ScratchInts[0] = splitTurn;
            bullet->m_ScratchVector = side * d;
            bullet->SetMover(m_SplitMover);
            if (bullet->Init(m_Enemy, kRow, d, false, true, kSpeed, 0, advance)) {
                bullet->SetSortingLayer(kSortingLayer);
                if (k % 2 == 1)
                    PatternFire::Burst(2, gun, d);
            }
        }
        d = PatternFire::Turned(51.42857f, d);
    }
}

void EnemyBehaviour031::Split(Ref<Bullet> bullet, float)
{
    const float age = bullet->m_Age;
    bullet->m_Speed =
        bullet->m_ScratchFloats[0] * std::cos(static_cast<float>(M_PI) * VorlaEngine::Mathf::Clamp01(age));
    if (!(age > 0.5f) || bullet->m_ScratchCount != 0)
        return;
    Vector3 position = bullet->m_FieldPosition;
    Vector3 across = bullet->m_ScratchVector;
    ShotUtil::FireOne(bullet->m_Owner, kSideRow, position, across, nullptr, 300, 0, age - 1);
    const float turn = static_cast<float>(bullet->m_ScratchInts[0]);
    bullet->ChangeRow(kSplitRow);
    bullet->SetSortingLayer(Bullet::kHostileLayer);
    bullet->m_Speed = 300;
    bullet->m_Direction = PatternFire::Turned(turn, bullet->m_Direction);
    bullet->SetAngle(bullet->GetAngle() + turn);
    bullet->SetMover(nullptr);
    PatternFire::Burst(3, bullet->m_FieldPosition, bullet->m_Direction);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour031, "Game.InGame", "EnemyBehaviour031", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour031;
    TarnicAddConstructor<EnemyBehaviour031>(b);
    b.Field("volleyLimit", &EnemyBehaviour031::m_VolleyLimit);
    b.Field("volleyCount", &EnemyBehaviour031::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour031::m_Timer);
    b.Field("turnStep", &EnemyBehaviour031::m_TurnStep);
    b.Field("splitMover", &EnemyBehaviour031::m_SplitMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour031, Setup);
    TARNIC_METHOD(b, EnemyBehaviour031, Split);
})
