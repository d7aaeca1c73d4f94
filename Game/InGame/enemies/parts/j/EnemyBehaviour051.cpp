#include "Game/InGame/enemies/parts/j/EnemyBehaviour051.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

namespace {
const float kCorner051 = 12.0f / 1.4142135f;
const Vector3 kCornerOffsets051[4] = {Vector3(-kCorner051, 0, kCorner051), Vector3(kCorner051, 0, kCorner051),
                                      Vector3(-kCorner051, 0, -kCorner051), Vector3(kCorner051, 0, -kCorner051)};
} // namespace

void EnemyBehaviour051::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.050000995f;
    m_BurstPause = 0.66668f;
}

void EnemyBehaviour051::Setup(int32_t burstLimit, bool delayFirst, bool spread)
{
    m_BurstLimit = burstLimit;
    m_StartDelay = delayFirst ? m_BurstPause : 0.0f;
    m_Spread = spread;
}

void EnemyBehaviour051::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_ShotCount = 0;
    m_BurstCount = 0;
    m_Timer = m_StartDelay + 0.016667f + delay;
    m_ShotsPerBurst = m_Spread ? 20 : 5;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour051::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        float next = m_Interval;
        if (m_Spread)
            FireSpread(advance);
        else
            FireAimed(advance);
        m_ShotCount += 1;
        if (m_ShotCount >= m_ShotsPerBurst) {
            m_BurstCount += 1;
            if (m_BurstCount > m_BurstLimit)
                m_Busy = false;
            else {
                m_ShotCount = 0;
                next += m_BurstPause + 5 * m_Interval;
            }
        }
        return next;
    });
}

void EnemyBehaviour051::FireFour(int32_t port, Vector3 direction, float advance)
{
    for (const Vector3& corner : kCornerOffsets051) {
        const VorlaEngine::Vector2 r = VorlaEngine::Random::get_insideUnitCircle() * 12;
        Vector3 p = m_GunPortScreenPositions[port] + corner + Vector3(r.x, r.y, 0);
        ShotUtil::FireOne(m_Enemy, 23, p, direction, nullptr, 700, 0, advance);
    }
}

void EnemyBehaviour051::FireAimed(float advance)
{
    AimAtPlayer(false, true);
    if (CanFire())
        FireFour(0, m_GunPortDirections[0], advance);
}

void EnemyBehaviour051::FireSpread(float advance)
{
    AimAtPlayer(false, true);
    if (!CanFire())
        return;
    int32_t port = 1;
    if (m_GunPortCount < 2 || m_GunPortScreenPositions->GetLength() < 2) {
        port = 0;
        if (!m_OnePortReported) {
            m_OnePortReported = true;
            VorlaEngine::Debug::LogWarning(
                tarnic_string_new("EnemyBehaviour051: the spread volley has one gun port; it fires from gun port 0"),
                get_gameObject());
        }
    }
    Vector3 direction = m_DownDirection;
    Vector3 p;
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && players->TryGetPlayerScrolledPosition(0, p, true))
        MathUtil::DirectionTo(m_GunPortScreenPositions[port], p, direction);
    FireFour(port, direction, advance);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour051, "Game.InGame", "EnemyBehaviour051", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour051;
    TarnicAddConstructor<EnemyBehaviour051>(b);
    b.Field("shotCount", &EnemyBehaviour051::m_ShotCount);
    b.Field("shotsPerBurst", &EnemyBehaviour051::m_ShotsPerBurst);
    b.Field("timer", &EnemyBehaviour051::m_Timer);
    b.Field("startDelay", &EnemyBehaviour051::m_StartDelay);
    b.Field("interval", &EnemyBehaviour051::m_Interval);
    b.Field("burstCount", &EnemyBehaviour051::m_BurstCount);
    b.Field("burstLimit", &EnemyBehaviour051::m_BurstLimit);
    b.Field("burstPause", &EnemyBehaviour051::m_BurstPause);
    b.Field("spread", &EnemyBehaviour051::m_Spread);
    b.Field("onePortReported", &EnemyBehaviour051::m_OnePortReported, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour051, Setup);
})
