#include "Game/InGame/enemies/parts/j/EnemyBehaviour057.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/parts/j/EarlyCountdown.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {
const Vector3 kTriangleOffsets057[3] = {Vector3(-17, 0, 0), Vector3(17, 0, 0), Vector3(0, -13, 0)};
const Vector3 kUp057(0, 1, 0);

// The craft's screen point, or (scrolled) its point in the shots' frame.
bool PlayerAt(Vector3& p, bool scrolled)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (!players)
        return false;
    return scrolled ? players->TryGetPlayerScrolledPosition(0, p, true) : players->TryGetPlayerPosition(0, p, true);
}
} // namespace

void EnemyBehaviour057::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour057::UpdateSplitShot>(this);
}

void EnemyBehaviour057::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_ShotCount = 0;
    m_Timer = delay + 0.016667f;
    if (elapsed > EarlyCountdown::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour057::Update(float dt)
{
    EarlyCountdown::Run(m_Timer, dt, m_Busy, [this](float advance) {
        AimNearPlayer();
        if (CanFire()) {
            if (Shot* shot = PatternFire::TakeShot(m_GunPortScreenPositions[0])) {
                shot->SetHandlers(m_ShotMover, nullptr);
                if (shot->Init(m_Enemy, 12, m_GunPortDirections[0], 350, 0, advance))
                    PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
            }
        }
        m_ShotCount += 1;
        if (m_ShotCount >= kShots)
            m_Busy = false;
        return 0.533344f;
    });
}

void EnemyBehaviour057::AimNearPlayer()
{
    IEnemyBehaviourOwner* owner = TarnicIsInst<IEnemyBehaviourOwner>(m_OwnerPart.Get());
    if (owner == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    const Vector3 own = m_OwnTransform->get_position();
    const Vector3 s = InGameControl::WorldToScreen(owner->GetScreenCamera(), own);
    Vector3 p;
    if (!PlayerAt(p, false)) {
        UpdateGunPorts(m_FrontDirection, own, Quaternion::get_identity());
        return;
    }
    Vector3 d(p.x - s.x, 0, p.y - s.y);
    MathUtil::NormalizeXZ(d);
    d = Quaternion::AngleAxis(VorlaEngine::Random::Range(-30.0f, 30.0f), kUp057) * d;
    float a = MathUtil::AngleBetween(m_FrontDirection, d);
    if (d.x > 0)
        a = -a;
    UpdateGunPorts(d, own, Quaternion::AngleAxis(a, kUp057));
}

void EnemyBehaviour057::UpdateSplitShot(Ref<Shot> projectile, float)
{
    Shot& s = *projectile;
    if (s.m_Age < kSplitAge)
        return;
    const Vector3 at = s.m_FieldPosition;
    Vector3 direction = s.m_Direction;
    int32_t row = 16;
    Vector3 p;
    if (m_SplitAtPlayer && PlayerAt(p, true)) {
        direction = Vector3(p.x - at.x, p.y - at.y, 0);
        MathUtil::NormalizeXY(direction);
        row = 17;
    }
    const float advance = s.m_Age - kSplitAge;
    const Quaternion split = PatternFire::Turn(72);
    for (int32_t k = 0; k < 5; ++k) {
        const Quaternion rot = Quaternion::FromToRotation(m_DownDirection, direction);
        for (const Vector3& t : kTriangleOffsets057)
            if (Bullet* bullet = PatternFire::TakeBullet(at + rot * t))
                bullet->Init(m_Enemy, row, direction, false, true, 250, 0, advance);
        direction = split * direction;
    }
    s.Cancel(true, 3, 0);
    PatternFire::PlayCue(97);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour057, "Game.InGame", "EnemyBehaviour057", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour057;
    TarnicAddConstructor<EnemyBehaviour057>(b);
    b.Field("shotCount", &EnemyBehaviour057::m_ShotCount);
    b.Field("timer", &EnemyBehaviour057::m_Timer);
    b.Field("splitAtPlayer", &EnemyBehaviour057::m_SplitAtPlayer);
    b.Field("shotMover", &EnemyBehaviour057::m_ShotMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour057, Setup);
    TARNIC_METHOD(b, EnemyBehaviour057, UpdateSplitShot);
})
