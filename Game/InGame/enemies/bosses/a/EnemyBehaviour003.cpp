#include "Game/InGame/enemies/bosses/a/EnemyBehaviour003.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour003::Begin(float elapsed, float)
{
    if (IsOwnerDisabled())
        return;
    m_BodyTransform->set_localRotation(VorlaEngine::Quaternion::get_identity());
    AimAtPlayer(false, true);
    if (!CanFire())
        return;
    const VorlaEngine::Quaternion step = PatternFire::Turn(25);
    for (int32_t i = 0; i < kRings; ++i) {
        Vector3 d = m_GunPortDirections[0];
        if (i > 0)
            d = PatternFire::Turned(2 * VorlaEngine::Random::get_value(), d);
        d = PatternFire::Turned(-50, d);
        for (int32_t j = 0; j < 5; ++j) {
            Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
            if (bullet == nullptr)
                break;
            if (bullet->Init(m_Enemy, kRow, d, i == 0, true, 200.0f + 18.0f * i, 0, elapsed))
                bullet->SetFrame(bullet->GetFrame() + i);
            d = step * d;
        }
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour003, "Game.InGame", "EnemyBehaviour003",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<Game::InGame::EnemyBehaviour003>(b); })
