#include "Game/InGame/enemies/bosses/j/EnemyBehaviour114B.h"

#include <cmath>

#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/j/BossJPieces.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;
typedef IndexedPredicate<Ref<SpritePart>> PieceMove;
typedef ItemAction<Ref<SpritePart>> PieceVisit;

namespace {

void AddSidePiece(Actor* owner, FixedList<Ref<SpritePart>>& list, Vector3 at, Ref<VorlaEngine::Sprite> sprite,
                  float yaw)
{
    if (list.get_Count() >= list.m_Capacity)
        return;
    if (SpritePart* piece = BossJPieces::TakePiece(owner, at, sprite, BossJPieces::PieceColor())) {
        piece->SetLocalRotation(Quaternion::Euler(90, yaw, 0));
        list.Add(piece);
    }
}

} // namespace

EnemyBehaviour114B::EnemyBehaviour114B()
    : volleyCount(0), fallSpawnTimer(0), riseSpawnTimer(0), launchTimer(0), fireTimer(0), frameDt(0), fallShift(0),
      riseShift(0), soundCount(0), soundTimer(0)
{
    fallingPieces = TarnicNew<PieceList>(kCapacity);
    risingPieces = TarnicNew<PieceList>(kCapacity);
}

void EnemyBehaviour114B::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    moveFalling = TarnicNewDelegate<PieceMove, &EnemyBehaviour114B::MoveFalling>(this);
    moveRising = TarnicNewDelegate<PieceMove, &EnemyBehaviour114B::MoveRising>(this);
    risingVolley = TarnicNewDelegate<PieceVisit, &EnemyBehaviour114B::RisingVolley>(this);
}

void EnemyBehaviour114B::Begin(float elapsed, float delay)
{
    m_Busy = true;
    volleyCount = 0;
    const float t0 = delay + 0.016667f;
    fallSpawnTimer = t0;
    riseSpawnTimer = t0 + kRiseDelay;
    launchTimer = t0 + kLaunchDelay;
    fireTimer = kFirstVolley;
    fallShift = riseShift = 0;
    soundCount = 0;
    soundTimer = 0.16667f;
    if (elapsed > 1e-5f)
        Update(elapsed);
}

void EnemyBehaviour114B::Update(float dt)
{
    frameDt = dt;
    if (!moveFalling)
        return;
    fallingPieces->RemoveUnless(Ref<PieceMove>(static_cast<PieceMove*>(moveFalling.Get())));
    risingPieces->RemoveUnless(Ref<PieceMove>(static_cast<PieceMove*>(moveRising.Get())));
    if (!m_Busy)
        return;
    if (soundCount < 1) {
        soundTimer -= dt;
        if (soundTimer < 1e-5f) {
            BossJPieces::PlayOpening();
            ++soundCount;
        }
    }
    SpawnFalling(dt);
    SpawnRising(dt);
    FireVolley(dt);
    LaunchRising(dt);
}

void EnemyBehaviour114B::SpawnFalling(float dt)
{
    fallShift = std::fmod(fallShift + dt, kFallCycle);
    bool on = true;
    PatternFire::Countdown(fallSpawnTimer, dt, on, [this](float) {
        AddSidePiece(m_Enemy.Get(), *fallingPieces, Vector3(kFallX, 0, kEdge + fallShift), pieceSpriteA, 90);
        AddSidePiece(m_Enemy.Get(), *fallingPieces, Vector3(-kFallX, 0, kEdge + fallShift), pieceSpriteB, -90);
        return kSpawnInterval;
    });
}

void EnemyBehaviour114B::SpawnRising(float dt)
{
    riseShift = std::fmod(riseShift - dt, kRiseCycle);
    bool on = true;
    PatternFire::Countdown(riseSpawnTimer, dt, on, [this](float) {
        AddSidePiece(m_Enemy.Get(), *risingPieces, Vector3(kRiseX, 0, -kEdge + riseShift), pieceSpriteB, 90);
        AddSidePiece(m_Enemy.Get(), *risingPieces, Vector3(-kRiseX, 0, -kEdge + riseShift), pieceSpriteA, -90);
        return kSpawnInterval;
    });
}

void EnemyBehaviour114B::FireVolley(float dt)
{
    PatternFire::Countdown(fireTimer, dt, m_Busy, [this](float advance) {
        AimAtPlayer(false, true);
        if (CanFire()) {
            Vector3 d = PatternFire::Turned(-15, m_GunPortDirections[0]);
            for (int32_t i = 0; i < 3; ++i) {
                BossJPieces::FireShot(m_Enemy, kVolleyRow, m_GunPortScreenPositions[0], d, kVolleySpeed, advance);
                d = PatternFire::Turned(15, d);
            }
        }
        BossJPieces::PlayShotSound();
        if (++volleyCount >= kVolleys)
            m_Busy = false;
        return kVolleyInterval;
    });
}

void EnemyBehaviour114B::LaunchRising(float dt)
{
    PatternFire::Countdown(launchTimer, dt, m_Busy, [this](float) {
        risingPieces->ForEach(Ref<PieceVisit>(static_cast<PieceVisit*>(risingVolley.Get())));
        return kLaunchInterval;
    });
}

bool EnemyBehaviour114B::Slide(SpritePart* piece, float speed)
{
    Vector3 p = piece->GetPosition();
    p.z += frameDt * speed;
    if (speed > 0 ? p.z > kEdge : p.z < -kEdge) {
        piece->Release();
        return false;
    }
    piece->SetPosition(p.x, p.y, p.z);
    return true;
}

bool EnemyBehaviour114B::MoveFalling(Ref<SpritePart> piece, int32_t)
{
    return Slide(piece.Get(), kFallSpeed);
}

bool EnemyBehaviour114B::MoveRising(Ref<SpritePart> piece, int32_t)
{
    return Slide(piece.Get(), kRiseSpeed);
}

void EnemyBehaviour114B::RisingVolley(Ref<SpritePart> piece)
{
    Vector3 from = BossJPieces::ScreenPoint(piece->GetPosition());
    const bool left = piece->GetPosition().x < 0;
    Vector3 right(1, 0, 0);
    const Vector3 base = PatternFire::Turned(left ? 40.0f : 140.0f, right);
    Vector3 d = PatternFire::Turned(left ? -4.0f : 4.0f, base);
    const Quaternion step = PatternFire::Turn(left ? 1.0f : -1.0f);
    for (int32_t i = 0; i < 9; ++i) {
        if (i >= 3)
            BossJPieces::Fire(m_Enemy, kPieceRow, from, d, 120.0f + 4.0f * (i - 3), 0, true, true);
        d = step * d;
    }
    ShotUtil::FireFan(m_Enemy, kPieceRow, from, right, 2, nullptr, 120, 0, 180, 0);
}

void EnemyBehaviour114B::ClearPieces()
{
    fallingPieces->Clear();
    risingPieces->Clear();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour114B, "Game.InGame", "EnemyBehaviour114B", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour114B;
    TarnicAddConstructor<EnemyBehaviour114B>(b);
    b.Field("pieceSpriteA", &EnemyBehaviour114B::pieceSpriteA);
    b.Field("pieceSpriteB", &EnemyBehaviour114B::pieceSpriteB);
    b.Field("volleyCount", &EnemyBehaviour114B::volleyCount);
    b.Field("fallSpawnTimer", &EnemyBehaviour114B::fallSpawnTimer);
    b.Field("riseSpawnTimer", &EnemyBehaviour114B::riseSpawnTimer);
    b.Field("launchTimer", &EnemyBehaviour114B::launchTimer);
    b.Field("fireTimer", &EnemyBehaviour114B::fireTimer);
    b.Field("fallingPieces", &EnemyBehaviour114B::fallingPieces, kTarnicFieldPrivate);
    b.Field("risingPieces", &EnemyBehaviour114B::risingPieces, kTarnicFieldPrivate);
    b.Field("frameDt", &EnemyBehaviour114B::frameDt);
    b.Field("fallShift", &EnemyBehaviour114B::fallShift);
    b.Field("riseShift", &EnemyBehaviour114B::riseShift);
    b.Field("soundCount", &EnemyBehaviour114B::soundCount);
    b.Field("soundTimer", &EnemyBehaviour114B::soundTimer);
    b.Field("moveFalling", &EnemyBehaviour114B::moveFalling, kTarnicFieldPrivate);
    b.Field("moveRising", &EnemyBehaviour114B::moveRising, kTarnicFieldPrivate);
    b.Field("risingVolley", &EnemyBehaviour114B::risingVolley, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour114B, MoveFalling);
    TARNIC_METHOD(b, EnemyBehaviour114B, MoveRising);
    TARNIC_METHOD(b, EnemyBehaviour114B, RisingVolley);
})
