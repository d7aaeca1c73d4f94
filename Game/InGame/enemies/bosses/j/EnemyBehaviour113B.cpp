#include "Game/InGame/enemies/bosses/j/EnemyBehaviour113B.h"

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

// Adds a piece from the effect pool at `at` to `list`; a full list takes none.
void AddPiece(Actor* owner, FixedList<Ref<SpritePart>>& list, Vector3 at, Ref<VorlaEngine::Sprite> sprite,
              Quaternion rotation)
{
    if (list.get_Count() >= list.m_Capacity)
        return;
    if (SpritePart* piece = BossJPieces::TakePiece(owner, at, sprite, BossJPieces::PieceColor())) {
        piece->SetLocalRotation(rotation);
        list.Add(piece);
    }
}

// A fan of nine from `from` along `axis` turned by -6 degrees, 1.5 degrees apart, at 162 down
// to 130, the first `skip` left out; then one bullet to each side of the axis.
void PieceFan(Ref<Actor> enemy, Vector3 from, Vector3 axis, int32_t skip, bool pieceLayer)
{
    Vector3 d = PatternFire::Turned(-6, axis);
    const Quaternion turn = PatternFire::Turn(1.5f);
    for (int32_t i = 0; i < 9; ++i) {
        if (i >= skip)
            BossJPieces::Fire(enemy, EnemyBehaviour113B::kPieceRow, from, d, (8 - i) * 4.0f + 130, 0, true, pieceLayer);
        d = turn * d;
    }
    ShotUtil::FireFan(enemy, EnemyBehaviour113B::kPieceRow, from, axis, 2, nullptr, 130, 0, 180, 0);
}

} // namespace

EnemyBehaviour113B::EnemyBehaviour113B()
    : volleyCount(0), fireTimer(0), fastSpawnTimer(0), slowSpawnTimer(0), launchTimer(0), fastShift(0), spawning(true),
      frameDt(0), soundCount(0), soundTimer(0)
{
    fastTop = TarnicNew<PieceList>(kCapacity);
    fastBottom = TarnicNew<PieceList>(kCapacity);
    slowTop = TarnicNew<PieceList>(kCapacity);
    slowBottom = TarnicNew<PieceList>(kCapacity);
}

void EnemyBehaviour113B::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    moveFastTop = TarnicNewDelegate<PieceMove, &EnemyBehaviour113B::MoveFastTop>(this);
    moveFastBottom = TarnicNewDelegate<PieceMove, &EnemyBehaviour113B::MoveFastBottom>(this);
    moveSlowTop = TarnicNewDelegate<PieceMove, &EnemyBehaviour113B::MoveSlowTop>(this);
    moveSlowBottom = TarnicNewDelegate<PieceMove, &EnemyBehaviour113B::MoveSlowBottom>(this);
    topVolley = TarnicNewDelegate<PieceVisit, &EnemyBehaviour113B::TopVolley>(this);
    bottomVolley = TarnicNewDelegate<PieceVisit, &EnemyBehaviour113B::BottomVolley>(this);
    fadePiece = TarnicNewDelegate<PieceVisit, &EnemyBehaviour113B::FadePiece>(this);
}

void EnemyBehaviour113B::Begin(float elapsed, float delay)
{
    m_Busy = true;
    frameDt = 0;
    volleyCount = 0;
    fireTimer = kFirstVolley;
    const float t0 = delay + 0.016667f;
    fastSpawnTimer = slowSpawnTimer = t0;
    launchTimer = t0 + kLaunchDelay;
    fastShift = 0;
    spawning = true;
    soundCount = 0;
    soundTimer = 0.16667f;
    if (elapsed > 1e-5f)
        Update(elapsed);
}

void EnemyBehaviour113B::Update(float dt)
{
    frameDt = dt;
    if (!moveFastTop)
        return;
    fastTop->RemoveUnless(Ref<PieceMove>(static_cast<PieceMove*>(moveFastTop.Get())));
    fastBottom->RemoveUnless(Ref<PieceMove>(static_cast<PieceMove*>(moveFastBottom.Get())));
    slowTop->RemoveUnless(Ref<PieceMove>(static_cast<PieceMove*>(moveSlowTop.Get())));
    slowBottom->RemoveUnless(Ref<PieceMove>(static_cast<PieceMove*>(moveSlowBottom.Get())));
    if (!m_Busy)
        return;
    if (soundCount < kOpeningPlays) {
        soundTimer -= dt;
        if (soundTimer < 1e-5f) {
            BossJPieces::PlayOpening();
            ++soundCount;
        }
    }
    if (spawning) {
        SpawnFast(dt);
        SpawnSlow(dt);
        LaunchSlow(dt);
    }
    FireVolley(dt);
}

void EnemyBehaviour113B::SpawnFast(float dt)
{
    // The start points drift left and wrap within one spacing, so a new piece always starts
    // just past the left edge.
    fastShift = std::fmod(fastShift - kShiftRate * dt, kFastSpacing);
    fastSpawnTimer -= dt;
    if (fastSpawnTimer > 1e-5f)
        return;
    const float x = kFastStartX + fastShift;
    AddPiece(m_Enemy.Get(), *fastTop, Vector3(x, 0, kFastZ), pieceSpriteFast, Quaternion::Euler(90, 0, 0));
    AddPiece(m_Enemy.Get(), *fastBottom, Vector3(-x, 0, -0.5f - kFastZ), pieceSpriteFast,
             Quaternion::Euler(90, 180, 0));
    fastSpawnTimer += kFastInterval;
}

void EnemyBehaviour113B::SpawnSlow(float dt)
{
    bool on = true;
    PatternFire::Countdown(slowSpawnTimer, dt, on, [this](float) {
        AddPiece(m_Enemy.Get(), *slowTop, Vector3(kSlowStartX, 0, kSlowZ), pieceSpriteSlow,
                 Quaternion::Euler(90, 0, 0));
        AddPiece(m_Enemy.Get(), *slowBottom, Vector3(-kSlowStartX, 0, -0.5f - kSlowZ), pieceSpriteSlow,
                 Quaternion::Euler(90, 180, 0));
        return kSlowInterval;
    });
}

void EnemyBehaviour113B::LaunchSlow(float dt)
{
    bool on = true;
    PatternFire::Countdown(launchTimer, dt, on, [this, &on](float) {
        slowTop->ForEach(Ref<PieceVisit>(static_cast<PieceVisit*>(topVolley.Get())));
        slowBottom->ForEach(Ref<PieceVisit>(static_cast<PieceVisit*>(bottomVolley.Get())));
        if (volleyCount > 3) {
            spawning = false;
            Ref<PieceVisit> fade(static_cast<PieceVisit*>(fadePiece.Get()));
            slowTop->ForEach(fade);
            slowBottom->ForEach(fade);
            on = false;
        }
        return kLaunchInterval;
    });
}

void EnemyBehaviour113B::FireVolley(float dt)
{
    for (;;) {
        fireTimer -= dt;
        if (fireTimer > 1e-5f)
            return;
        if (volleyCount >= kVolleys) {
            m_Busy = false;
            return;
        }
        const float overshoot = -fireTimer;
        AimAtPlayer(false, true);
        if (CanFire()) {
            Vector3 d = PatternFire::Turned(-30, m_GunPortDirections[0]);
            for (int32_t i = 0; i < 13; ++i) {
                if (Shot* shot = BossJPieces::FireShot(m_Enemy, kVolleyRow, m_GunPortScreenPositions[0], d,
                                                       kVolleySpeed, overshoot))
                    shot->SetValue(4000, true);
                d = PatternFire::Turned(5, d);
            }
        }
        BossJPieces::PlayShotSound();
        ++volleyCount;
        fireTimer = kVolleyInterval;
        if (!(overshoot > 1e-5f))
            return;
        dt = overshoot;
    }
}

bool EnemyBehaviour113B::Slide(SpritePart* piece, float speed)
{
    Vector3 p = piece->GetPosition();
    p.x += frameDt * speed;
    if (speed > 0 ? p.x > kEdge : p.x < -kEdge) {
        piece->Release();
        return false;
    }
    piece->SetPosition(p.x, p.y, p.z);
    return true;
}

bool EnemyBehaviour113B::MoveFastTop(Ref<SpritePart> piece, int32_t)
{
    return Slide(piece.Get(), kFastSpeed);
}

bool EnemyBehaviour113B::MoveFastBottom(Ref<SpritePart> piece, int32_t)
{
    return Slide(piece.Get(), -kFastSpeed);
}

bool EnemyBehaviour113B::MoveSlowTop(Ref<SpritePart> piece, int32_t)
{
    return piece->IsActive() && Slide(piece.Get(), -kSlowSpeed);
}

bool EnemyBehaviour113B::MoveSlowBottom(Ref<SpritePart> piece, int32_t)
{
    return piece->IsActive() && Slide(piece.Get(), kSlowSpeed);
}

void EnemyBehaviour113B::TopVolley(Ref<SpritePart> piece)
{
    const Vector3 at = BossJPieces::ScreenPoint(piece->GetPosition()) - Vector3(0, 30, 0);
    PieceFan(m_Enemy, at, Vector3(0, -1, 0), 2, true);
}

void EnemyBehaviour113B::BottomVolley(Ref<SpritePart> piece)
{
    const Vector3 at = BossJPieces::ScreenPoint(piece->GetPosition()) + Vector3(0, 30, 0);
    PieceFan(m_Enemy, at, Vector3(0, 1, 0), 0, false);
}

void EnemyBehaviour113B::FadePiece(Ref<SpritePart> piece)
{
    piece->FadeOut(2, 2.0f);
}

void EnemyBehaviour113B::ClearPieces()
{
    fastTop->Clear();
    fastBottom->Clear();
    slowTop->Clear();
    slowBottom->Clear();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour113B, "Game.InGame", "EnemyBehaviour113B", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour113B;
    TarnicAddConstructor<EnemyBehaviour113B>(b);
    b.Field("pieceSpriteFast", &EnemyBehaviour113B::pieceSpriteFast);
    b.Field("pieceSpriteSlow", &EnemyBehaviour113B::pieceSpriteSlow);
    b.Field("volleyCount", &EnemyBehaviour113B::volleyCount);
    b.Field("fireTimer", &EnemyBehaviour113B::fireTimer);
    b.Field("fastSpawnTimer", &EnemyBehaviour113B::fastSpawnTimer);
    b.Field("slowSpawnTimer", &EnemyBehaviour113B::slowSpawnTimer);
    b.Field("launchTimer", &EnemyBehaviour113B::launchTimer);
    b.Field("fastShift", &EnemyBehaviour113B::fastShift);
    b.Field("spawning", &EnemyBehaviour113B::spawning);
    b.Field("fastTop", &EnemyBehaviour113B::fastTop, kTarnicFieldPrivate);
    b.Field("fastBottom", &EnemyBehaviour113B::fastBottom, kTarnicFieldPrivate);
    b.Field("slowTop", &EnemyBehaviour113B::slowTop, kTarnicFieldPrivate);
    b.Field("slowBottom", &EnemyBehaviour113B::slowBottom, kTarnicFieldPrivate);
    b.Field("frameDt", &EnemyBehaviour113B::frameDt);
    b.Field("soundCount", &EnemyBehaviour113B::soundCount);
    b.Field("soundTimer", &EnemyBehaviour113B::soundTimer);
    b.Field("moveFastTop", &EnemyBehaviour113B::moveFastTop, kTarnicFieldPrivate);
    b.Field("moveFastBottom", &EnemyBehaviour113B::moveFastBottom, kTarnicFieldPrivate);
    b.Field("moveSlowTop", &EnemyBehaviour113B::moveSlowTop, kTarnicFieldPrivate);
    b.Field("moveSlowBottom", &EnemyBehaviour113B::moveSlowBottom, kTarnicFieldPrivate);
    b.Field("topVolley", &EnemyBehaviour113B::topVolley, kTarnicFieldPrivate);
    b.Field("bottomVolley", &EnemyBehaviour113B::bottomVolley, kTarnicFieldPrivate);
    b.Field("fadePiece", &EnemyBehaviour113B::fadePiece, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour113B, MoveFastTop);
    TARNIC_METHOD(b, EnemyBehaviour113B, MoveFastBottom);
    TARNIC_METHOD(b, EnemyBehaviour113B, MoveSlowTop);
    TARNIC_METHOD(b, EnemyBehaviour113B, MoveSlowBottom);
    TARNIC_METHOD(b, EnemyBehaviour113B, TopVolley);
    TARNIC_METHOD(b, EnemyBehaviour113B, BottomVolley);
    TARNIC_METHOD(b, EnemyBehaviour113B, FadePiece);
})
