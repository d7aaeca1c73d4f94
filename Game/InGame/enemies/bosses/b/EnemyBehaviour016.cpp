#include "Game/InGame/enemies/bosses/b/EnemyBehaviour016.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour016::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.10000199f;
    m_Pause = 0.16667f;
}

void EnemyBehaviour016::Setup(int32_t bursts)
{
    m_BurstLimit = bursts;
}

void EnemyBehaviour016::Begin(float elapsed, float)
{
    m_Busy = true;
    m_ShotCount = 0;
    m_Accumulator = 0;
    m_BurstCount = 0;
    m_Turn = m_BodyTransform->get_localPosition().x > 0 ? -18.0f : 18.0f;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour016::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float advance) {
        AimAlongBody();
        if (CanFire()) {
            const VorlaEngine::Quaternion turn = PatternFire::Turn(m_Turn);
            Vector3 d = m_GunPortDirections[0];
            for (int32_t k = 0; k < 4; ++k, d = turn * d)
                ShotUtil::FireOne(m_Enemy, 2, m_GunPortScreenPositions[0], d, nullptr, 400, 400, advance);
        }
        if (++m_ShotCount >= 3) {
            m_ShotCount = 0;
            m_Accumulator -= m_Pause;
            if (++m_BurstCount >= m_BurstLimit)
                m_Busy = false;
        }
    });
}

Vector3 EnemyBehaviour016::GetDirectionToPlayer()
{
    const Vector3 local = m_BodyTransform->get_localPosition();
    const Vector3 point = m_BaseTransform->get_position() + Vector3(0, local.y, local.z);
    auto* owner = TarnicIsInst<IEnemyBehaviourOwner>(m_OwnerPart.Get());
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 p;
    if (owner == nullptr || !players || !players->TryGetPlayerPosition(0, p, true))
        return m_FrontDirection;
    const Vector3 s = InGameControl::WorldToScreen(owner->GetScreenCamera(), point);
    Vector3 direction(p.x - s.x, 0, p.y - s.y);
    if (MathUtil::NormalizeXZ(direction) < BossBFire::kMinimumStep)
        return m_FrontDirection;
    return direction;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour016, "Game.InGame", "EnemyBehaviour016", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour016;
    TarnicAddConstructor<EnemyBehaviour016>(b);
    b.Field("shotCount", &EnemyBehaviour016::m_ShotCount);
    b.Field("accumulator", &EnemyBehaviour016::m_Accumulator);
    b.Field("interval", &EnemyBehaviour016::m_Interval);
    b.Field("pause", &EnemyBehaviour016::m_Pause);
    b.Field("burstLimit", &EnemyBehaviour016::m_BurstLimit);
    b.Field("burstCount", &EnemyBehaviour016::m_BurstCount);
    b.Field("turn", &EnemyBehaviour016::m_Turn);
    TARNIC_METHOD(b, EnemyBehaviour016, Setup);
    TARNIC_METHOD(b, EnemyBehaviour016, GetDirectionToPlayer);
})
