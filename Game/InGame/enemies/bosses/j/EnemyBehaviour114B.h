// Game.InGame.EnemyBehaviour114B: boss J's side walls: pairs of pieces from effect-pool row 19
// fall down both sides (x = +-26, 100 units per second) and rise up them (x = +-34, 120),
// spawned every 0.133336 s a little further out each time (the start points cycle over 13.33
// and 16 units); every 1.3000259 s each rising piece fires six bullets sideways and one up and
// one down; the boss fires 25 aimed three-way volleys of row 14 (every 0.50000995 s from
// 2.5167167 s), the last of which ends the attack. Pieces keep moving until they leave the
// field; HasPieces watches the falling stream; ClearPieces forgets every piece where it is.
// A full list skips the new piece.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/framework/actors/FixedList.h"

namespace VorlaEngine {
class Sprite;
} // namespace VorlaEngine

namespace Game::InGame {

class SpritePart;

class EnemyBehaviour114B final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour114B, EnemyBehaviour)

    typedef FixedList<Ref<SpritePart>> PieceList;
    static constexpr int32_t kCapacity = 40;
    static constexpr int32_t kVolleys = 25;
    static constexpr int32_t kVolleyRow = 14;
    static constexpr int32_t kPieceRow = 19;
    static constexpr float kVolleySpeed = 500.0f;
    static constexpr float kFirstVolley = 2.5167167f;
    static constexpr float kVolleyInterval = 0.50000995f;
    static constexpr float kSpawnInterval = 0.133336f;
    static constexpr float kRiseDelay = 0.50000995f;
    static constexpr float kLaunchDelay = 1.5000299f;
    static constexpr float kLaunchInterval = 1.3000259f;
    static constexpr float kFallSpeed = -100.0f;
    static constexpr float kRiseSpeed = 120.0f;
    static constexpr float kEdge = 60.0f;
    static constexpr float kFallX = 26.0f;
    static constexpr float kRiseX = 34.0f;
    static constexpr float kFallCycle = 13.333599f;
    static constexpr float kRiseCycle = 16.000319f;

    EnemyBehaviour114B();
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Update(float dt) override;
    void Stop() override { m_Busy = false; }
    bool HasPieces() { return fallingPieces->get_Count() > 0; }
    void ClearPieces();

    bool MoveFalling(Ref<SpritePart> piece, int32_t index);
    bool MoveRising(Ref<SpritePart> piece, int32_t index);
    void RisingVolley(Ref<SpritePart> piece);

    Ref<VorlaEngine::Sprite> pieceSpriteA;
    Ref<VorlaEngine::Sprite> pieceSpriteB;
    int32_t volleyCount;
    float fallSpawnTimer;
    float riseSpawnTimer;
    float launchTimer;
    float fireTimer;
    Ref<PieceList> fallingPieces;
    Ref<PieceList> risingPieces;
    float frameDt;
    float fallShift;
    float riseShift;
    int32_t soundCount;
    float soundTimer;
    Ref<System::Object> moveFalling;
    Ref<System::Object> moveRising;
    Ref<System::Object> risingVolley;

private:
    void SpawnFalling(float dt);
    void SpawnRising(float dt);
    void FireVolley(float dt);
    void LaunchRising(float dt);
    bool Slide(SpritePart* piece, float speed);
};

} // namespace Game::InGame
