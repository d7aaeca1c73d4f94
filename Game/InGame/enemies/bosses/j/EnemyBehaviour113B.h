// Game.InGame.EnemyBehaviour113B: boss J's sliding walls across the top and bottom edges:
// fast pieces (every 0.10000199 s, 90 units per second) and slow pieces (every 0.73334795 s,
// 24 units per second) from effect-pool row 19 slide across in opposite senses; every
// 1.3000259 s the slow pieces fire fans down (top) or up (bottom); the boss fires four aimed
// 13-way volleys of row 12, after which the attack ends. Pieces on the screen keep sliding
// (also after the attack) until they leave the field; HasPieces watches the bottom slow
// stream; ClearPieces forgets every piece and leaves it where it is. A full list skips the
// new piece; the fast start points cycle within one spacing left of the edge.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/framework/actors/FixedList.h"

namespace VorlaEngine {
class Sprite;
} // namespace VorlaEngine

namespace Game::InGame {

class SpritePart;

class EnemyBehaviour113B final : public EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyBehaviour113B, EnemyBehaviour)

    typedef FixedList<Ref<SpritePart>> PieceList;
    static constexpr int32_t kCapacity = 20;
    static constexpr int32_t kVolleys = 4;
    static constexpr int32_t kVolleyRow = 12;
    static constexpr int32_t kPieceRow = 19;
    static constexpr float kVolleySpeed = 150.0f;
    static constexpr float kFirstVolley = 3.0167267f;
    static constexpr float kVolleyInterval = 3.0000598f;
    static constexpr float kFastInterval = 0.10000199f;
    static constexpr float kSlowInterval = 0.73334795f;
    static constexpr float kLaunchDelay = 1.9000379f;
    static constexpr float kLaunchInterval = 1.3000259f;
    static constexpr float kFastSpeed = 90.0f;
    static constexpr float kSlowSpeed = 24.0f;
    static constexpr float kEdge = 46.0f;
    static constexpr float kFastStartX = -46.0f;
    static constexpr float kFastZ = 38.0f;
    static constexpr float kSlowStartX = 46.0f;
    static constexpr float kSlowZ = 45.5f;
    // The distance a fast piece travels in one spawn interval, and the start points' drift.
    static constexpr float kFastSpacing = 9.000179f;
    static constexpr float kShiftRate = 2.0f;
    static constexpr int32_t kOpeningPlays = 2;

    EnemyBehaviour113B();
    void Init(Ref<System::Object> owner) override;
    void Begin(float elapsed, float delay) override;
    void Update(float dt) override;
    void Stop() override { m_Busy = false; }
    bool HasPieces() { return slowBottom->get_Count() > 0; }
    void ClearPieces();

    bool MoveFastTop(Ref<SpritePart> piece, int32_t index);
    bool MoveFastBottom(Ref<SpritePart> piece, int32_t index);
    bool MoveSlowTop(Ref<SpritePart> piece, int32_t index);
    bool MoveSlowBottom(Ref<SpritePart> piece, int32_t index);
    void TopVolley(Ref<SpritePart> piece);
    void BottomVolley(Ref<SpritePart> piece);
    void FadePiece(Ref<SpritePart> piece);

    Ref<VorlaEngine::Sprite> pieceSpriteFast;
    Ref<VorlaEngine::Sprite> pieceSpriteSlow;
    int32_t volleyCount;
    float fireTimer;
    float fastSpawnTimer;
    float slowSpawnTimer;
    float launchTimer;
    float fastShift;
    bool spawning;
    Ref<PieceList> fastTop;
    Ref<PieceList> fastBottom;
    Ref<PieceList> slowTop;
    Ref<PieceList> slowBottom;
    float frameDt;
    int32_t soundCount;
    float soundTimer;
    Ref<System::Object> moveFastTop;
    Ref<System::Object> moveFastBottom;
    Ref<System::Object> moveSlowTop;
    Ref<System::Object> moveSlowBottom;
    Ref<System::Object> topVolley;
    Ref<System::Object> bottomVolley;
    Ref<System::Object> fadePiece;

private:
    void SpawnFast(float dt);
    void SpawnSlow(float dt);
    void LaunchSlow(float dt);
    void FireVolley(float dt);
    // Moves a piece along x; false (and the piece released) once it passes `past`.
    bool Slide(SpritePart* piece, float speed);
};

} // namespace Game::InGame
