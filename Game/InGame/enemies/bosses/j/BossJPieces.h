// Game.InGame.BossJPieces: what boss J's attack behaviours share: sprite pieces (satellites,
// drones, wall pieces) taken from the effect pool's row 19 with a picture and colour, their
// field-to-screen point (x, z times 10), single bullets and shootable projectiles fired from
// a point, the attacks' opening sound. A pool that has nothing to give returns null and the
// caller skips that piece or bullet. Main thread only; nothing allocates.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Sprite;
} // namespace VorlaEngine

namespace Game {
class Actor;
} // namespace Game

namespace Game::InGame {

class Bullet;
class Shot;
class SpritePart;

class BossJPieces final : public System::Object
{
    TARNIC_CLASS(BossJPieces, System::Object)

    static constexpr int32_t kPieceRow = 19;
    // The sorting layer the satellite and wall bullets are drawn on.
    static constexpr int32_t kPieceBulletLayer = 1256348835;
    static constexpr int32_t kOpeningCue = 255;
    static constexpr int32_t kOpeningChannel = 4;
    static constexpr int32_t kShotCue = 261;
    // Pieces are drawn translucent white over the picture (alpha 164 of 255).
    static VorlaEngine::Color PieceColor() { return VorlaEngine::Color(1, 1, 1, 164.0f / 255.0f); }
    static VorlaEngine::Vector3 ScreenPoint(VorlaEngine::Vector3 world)
    {
        return VorlaEngine::Vector3(world.x * 10, world.z * 10, 0);
    }

    // A piece in the field of `owner` (under the owner's parent, so that field positions are
    // local to the moving view), lying flat in the field plane.
    static SpritePart* TakePiece(Actor* owner, VorlaEngine::Vector3 at, Ref<VorlaEngine::Sprite> sprite,
                                 VorlaEngine::Color color);
    // The actor's position in its parent's space: the field position of boss J's world.
    static VorlaEngine::Vector3 FieldPosition(Actor* actor);
    // A bullet of `row` from `from`; on the piece layer when `pieceLayer`. Null when none.
    static Bullet* Fire(Ref<Actor> enemy, int32_t row, VorlaEngine::Vector3 from, VorlaEngine::Vector3 direction,
                        float speed, float advance, bool muzzleFlash, bool pieceLayer);
    static Shot* FireShot(Ref<Actor> enemy, int32_t row, VorlaEngine::Vector3 from, VorlaEngine::Vector3 direction,
                          float speed, float advance, Ref<System::Object> mover = nullptr);
    // The opening sound: cue 255 on effect channel 4.
    static void PlayOpening();
    static void PlayShotSound();
};

} // namespace Game::InGame
