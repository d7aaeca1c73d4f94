#include "Game/InGame/enemies/bosses/j/BossJPieces.h"

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

Vector3 BossJPieces::FieldPosition(Actor* actor)
{
    return actor != nullptr ? actor->m_LocalPosition : Vector3(0, 0, 0);
}

SpritePart* BossJPieces::TakePiece(Actor* owner, Vector3 at, Ref<VorlaEngine::Sprite> sprite, VorlaEngine::Color color)
{
    Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool;
    Ref<VorlaEngine::Transform> parent = owner != nullptr ? owner->m_CachedTransform->get_parent() : nullptr;
    Ref<Actor> item;
    const bool taken = parent ? pool && pool->SpawnWithParent(kPieceRow, parent, item, at.x, at.y, at.z)
                              : pool && pool->Spawn(kPieceRow, item, at.x, at.y, at.z);
    if (!taken)
        return nullptr;
    SpritePart* piece = TarnicIsInst<SpritePart>(item.Get());
    if (piece == nullptr) {
        // Another class in the row is content's fault: give the object back, draw nothing.
        item->Release();
        return nullptr;
    }
    piece->SetSprite(sprite, color);
    // Flat in the field plane, facing the camera that looks down on it.
    piece->SetLocalRotation(VorlaEngine::Quaternion::Euler(90, 0, 0));
    return piece;
}

Bullet* BossJPieces::Fire(Ref<Actor> enemy, int32_t row, Vector3 from, Vector3 direction, float speed, float advance,
                          bool muzzleFlash, bool pieceLayer)
{
    Bullet* bullet = PatternFire::TakeBullet(from);
    if (bullet == nullptr)
        return nullptr;
    if (!bullet->Init(enemy, row, direction, muzzleFlash, true, speed, 0, advance))
        return nullptr;
    if (pieceLayer)
        bullet->SetSortingLayer(kPieceBulletLayer);
    return bullet;
}

Shot* BossJPieces::FireShot(Ref<Actor> enemy, int32_t row, Vector3 from, Vector3 direction, float speed, float advance,
                            Ref<System::Object> mover)
{
    Shot* shot = PatternFire::TakeShot(from);
    if (shot == nullptr)
        return nullptr;
    if (mover)
        shot->SetHandlers(mover, nullptr);
    if (!shot->Init(enemy, row, direction, speed, 0, advance))
        return nullptr;
    return shot;
}

void BossJPieces::PlayOpening()
{
    FrameworkServices::PlaySoundOnChannel(0, kOpeningCue, kOpeningChannel);
}

void BossJPieces::PlayShotSound()
{
    PatternFire::PlayCue(kShotCue);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossJPieces, "Game.InGame", "BossJPieces", [](TarnicClassBuilder&) {})
