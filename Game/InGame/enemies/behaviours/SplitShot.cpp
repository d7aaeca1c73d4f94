#include "Game/InGame/enemies/behaviours/SplitShot.h"

#include <cmath>
#include <limits>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

bool SplitShot::FireParent(Ref<Actor> enemy, Vector3 gun, Vector3 direction, Ref<System::Object> mover, float speed,
                           float advance)
{
    Bullet* bullet = PatternFire::TakeBullet(gun);
    if (bullet == nullptr)
        return false;
    bullet->SetMover(mover);
    bullet->m_ScratchInts[0] = 0;
    bullet->StartFade(std::numeric_limits<float>::infinity(), 0.5f);
    return bullet->Init(enemy, kParentRow, direction, true, true, speed, 0, advance);
}

float SplitShot::StepBack(Bullet& bullet, int32_t axis, float bound)
{
    const float along = (axis == 0 ? bullet.m_Direction.x : bullet.m_Direction.y) * bullet.m_Speed;
    if (!(std::fabs(along) >= kParentSpeedFloor))
        return 0;
    const float past = axis == 0 ? bullet.m_FieldPosition.x : bullet.m_FieldPosition.y;
    const float back = (past - bound) / along;
    bullet.m_FieldPosition = bullet.m_FieldPosition - bullet.m_Direction * (bullet.m_Speed * back);
    return back;
}

void SplitShot::Split(Bullet& bullet, Vector3 direction, VorlaEngine::Quaternion turn, int32_t count,
                      Ref<System::Object> mover, int32_t moverRow, int32_t lastRow, float back)
{
    const int32_t generation = bullet.m_ScratchInts[0];
    const bool carries = generation <= 0;
    const Vector3 at = bullet.m_FieldPosition;
    Vector3 d = direction;
    for (int32_t i = 0; i < count; ++i) {
        if (Bullet* child = PatternFire::TakeBullet(at)) {
            if (carries) {
                child->SetMover(mover);
                child->m_ScratchInts[0] = generation + 1;
            }
            child->Init(bullet.m_Owner, carries ? moverRow : lastRow, d, true, true, bullet.m_Speed, 0, back);
        }
        d = turn * d;
    }
    bullet.Cancel(false, Bullet::kNoItem, 0);
}

} // namespace Game::InGame
