#include "Game/InGame/enemies/parts/h/EnemyBehaviour029.h"

#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour029::Statics& EnemyBehaviour029::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void EnemyBehaviour029::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    static constexpr int32_t kCounts[kVolleys] = {1, 2, 3, 2, 1};
    s.FanCounts = Array<int32_t>::New(kVolleys);
    for (int32_t i = 0; i < kVolleys; ++i)
        s.FanCounts[i] = kCounts[i];
}

EnemyBehaviour029::EnemyBehaviour029()
{
    m_Interval = 0.75001496f;
}

void EnemyBehaviour029::Begin(float, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
}

void EnemyBehaviour029::Update(float dt)
{
    PartsEnemy* enemy = TarnicIsInst<PartsEnemy>(m_Enemy.Get());
    if (enemy != nullptr && enemy->HasFlag(PartsEnemy::kDestroyed))
        return;
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        Volley(advance);
        if (++m_VolleyCount >= kVolleys)
            m_Busy = false;
        return m_Interval;
    });
}

void EnemyBehaviour029::Volley(float advance)
{
    const int32_t v = m_VolleyCount;
    AimAtPlayer(false, true);
    if (!CanFire())
        return;
    Vector3& gun = m_GunPortScreenPositions[0];
    Vector3& aim = m_GunPortDirections[0];
    if (v % 2 == 0) {
        for (int32_t k = 0; k < 8; ++k)
            ShotUtil::FireFan(m_Enemy, kFanRow, gun, aim, 3, nullptr, 220.0f + 15.0f * k, 0, 45, advance);
    }
    Ref<Array<int32_t>> counts = GetStatics().FanCounts;
    const int32_t n = counts && v < counts->GetLength() ? counts[v] : 0;
    Vector3 d = PatternFire::Turned(-(n - 1) * 10.0f, aim);
    for (int32_t i = 0; i < n; ++i) {
        ShotUtil::FireFan(m_Enemy, kCountedRow, gun, d, 4, nullptr, 230, 0, 2, advance);
        d = PatternFire::Turned(20, d);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour029, "Game.InGame", "EnemyBehaviour029", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour029;
    TarnicAddConstructor<EnemyBehaviour029>(b);
    b.Statics<EnemyBehaviour029::Statics>();
    TARNIC_STATIC_FIELD(b, EnemyBehaviour029::Statics, FanCounts, kTarnicFieldPrivate);
    b.StaticConstructor(&EnemyBehaviour029::StaticConstructor);
    b.Field("interval", &EnemyBehaviour029::m_Interval);
    b.Field("volleyCount", &EnemyBehaviour029::m_VolleyCount);
    b.Field("timer", &EnemyBehaviour029::m_Timer);
})
