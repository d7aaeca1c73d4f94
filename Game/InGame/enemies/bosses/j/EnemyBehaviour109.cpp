#include "Game/InGame/enemies/bosses/j/EnemyBehaviour109.h"

#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/bosses/j/BossJ.h"
#include "Game/InGame/enemies/bosses/j/BossJPieces.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/framework/actors/Actor.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {
constexpr float kScatterSpeeds[3] = {300, 150, 200};
} // namespace

EnemyBehaviour109::EnemyBehaviour109()
    : phase(0), elapsed(0), volleyTimer(0), volleyCount(0), radius(0), spin(0), soundCount(0), soundTimer(0),
      endless(false), shotTimer(0), shotIndex(0)
{
}

void EnemyBehaviour109::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    boss = Ref<BossJ>(TarnicIsInst<BossJ>(m_Enemy.Get()));
    rings = Array<Ref<SpritePart>>::New(kRings * kRingSize);
    ringIds = Array<ObjectId>::New(kRings * kRingSize);
}

SpritePart* EnemyBehaviour109::Satellite(int32_t ring, int32_t k)
{
    const int32_t i = ring * kRingSize + k;
    SpritePart* s = rings ? rings[i].Get() : nullptr;
    return s != nullptr && s->IsActive() && s->m_Id == ringIds[i] ? s : nullptr;
}

void EnemyBehaviour109::ReleaseSatellites()
{
    for (int32_t i = 0; rings && i < kRings * kRingSize; ++i) {
        if (SpritePart* s = Satellite(i / kRingSize, i % kRingSize))
            s->Release();
        rings[i] = nullptr;
    }
}

void EnemyBehaviour109::Begin(float startElapsed, float)
{
    m_Busy = true;
    phase = 0;
    volleyCount = 0;
    elapsed = 0;
    volleyTimer = 0.016667f;
    radius = 0;
    spin = 0;
    shotTimer = 0.016667f;
    shotIndex = 0;
    soundCount = 0;
    soundTimer = kOpeningDelay;
    endless = false;
    const Vector3 c = BossJPieces::FieldPosition(m_Enemy.Get());
    Ref<VorlaEngine::Sprite> sprite = BossJ::GetSprite(boss.Get());
    for (int32_t i = 0; rings && i < kRings * kRingSize; ++i) {
        // A ring begun again gives its last satellites back rather than leaving them behind.
        if (SpritePart* old = Satellite(i / kRingSize, i % kRingSize))
            old->Release();
        rings[i] = BossJPieces::TakePiece(m_Enemy.Get(), c, sprite, BossJPieces::PieceColor());
        ringIds[i] = rings[i] ? rings[i]->m_Id : ObjectId();
    }
    if (startElapsed > 1e-5f)
        Update(startElapsed);
}

void EnemyBehaviour109::Update(float dt)
{
    if (!m_Busy)
        return;
    // The opening sound: the timer is not re-armed, so it plays on three updates in a row.
    if (soundCount < kOpeningPlays) {
        soundTimer -= dt;
        if (soundTimer < 1e-5f) {
            BossJPieces::PlayOpening();
            ++soundCount;
        }
    }
    elapsed += dt;
    spin += dt * kSpinRate;
    if (phase == 1) {
        SatelliteVolley(dt);
        ScatterShots(dt);
    } else if (elapsed < kOpenTime) {
        radius = Easing::OutQuad(0, kRadius, elapsed / kOpenTime);
    } else {
        radius = kRadius;
        phase = 1;
    }
    PlaceSatellites();
}

void EnemyBehaviour109::PlaceSatellites()
{
    const Vector3 c = BossJPieces::FieldPosition(m_Enemy.Get());
    const Vector3 up(0, 1, 0);
    for (int32_t k = 0; k < kRingSize; ++k) {
        if (SpritePart* s = Satellite(0, k)) {
            const Vector3 p = c + Quaternion::AngleAxis(45.0f * k + spin, up) * Vector3(0, 0, -radius);
            s->SetPosition(p.x, p.y, p.z);
        }
        if (SpritePart* s = Satellite(1, k)) {
            const Vector3 p = c + Quaternion::AngleAxis(45.0f * k - spin, up) * Vector3(0, 0, -radius);
            s->SetPosition(p.x, p.y, p.z);
        }
    }
}

void EnemyBehaviour109::SatelliteVolley(float dt)
{
    PatternFire::Countdown(volleyTimer, dt, m_Busy, [this](float advance) {
        for (int32_t r = 0; r < kRings; ++r) {
            const float sign = r == 0 ? kVolleyCreep : -kVolleyCreep;
            for (int32_t k = 0; k < kRingSize; ++k) {
                SpritePart* s = Satellite(r, k);
                if (s == nullptr)
                    continue;
                const Vector3 d = PatternFire::Turned(45.0f * k + sign * volleyCount, m_DownDirection);
                const Vector3 from = BossJPieces::ScreenPoint(s->GetPosition());
                BossJPieces::Fire(m_Enemy, kOuterRow, from, d, kBulletSpeed, advance, true, true);
                BossJPieces::Fire(m_Enemy, kInnerRow, from, -d, kBulletSpeed, advance, true, true);
            }
        }
        volleyCount += 1;
        if (volleyCount >= kVolleys && !endless) {
            m_Busy = false;
            for (int32_t i = 0; i < kRings * kRingSize; ++i)
                if (SpritePart* s = Satellite(i / kRingSize, i % kRingSize))
                    s->FadeOut(2, kFadeTime);
        }
        return kInterval;
    });
}

void EnemyBehaviour109::ScatterShots(float dt)
{
    PatternFire::Countdown(shotTimer, dt, m_Busy, [this](float advance) {
        AimAtPlayer(false, true);
        if (!CanFire())
            return kInterval;
        const float speed = kScatterSpeeds[shotIndex % 3];
        const Vector3 d = PatternFire::Turned(VorlaEngine::Random::Range(-180.0f, 180.0f), m_GunPortDirections[0]);
        BossJPieces::FireShot(m_Enemy, kScatterRow, m_GunPortScreenPositions[0], d, speed, advance);
        ++shotIndex;
        return kInterval;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour109, "Game.InGame", "EnemyBehaviour109", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour109;
    TarnicAddConstructor<EnemyBehaviour109>(b);
    b.Field("boss", &EnemyBehaviour109::boss, kTarnicFieldPrivate);
    b.Field("phase", &EnemyBehaviour109::phase);
    b.Field("elapsed", &EnemyBehaviour109::elapsed);
    b.Field("volleyTimer", &EnemyBehaviour109::volleyTimer);
    b.Field("volleyCount", &EnemyBehaviour109::volleyCount);
    b.Field("rings", &EnemyBehaviour109::rings, kTarnicFieldPrivate);
    b.Field("ringIds", &EnemyBehaviour109::ringIds, kTarnicFieldPrivate);
    b.Field("radius", &EnemyBehaviour109::radius);
    b.Field("spin", &EnemyBehaviour109::spin);
    b.Field("soundCount", &EnemyBehaviour109::soundCount);
    b.Field("soundTimer", &EnemyBehaviour109::soundTimer);
    b.Field("endless", &EnemyBehaviour109::endless);
    b.Field("shotTimer", &EnemyBehaviour109::shotTimer);
    b.Field("shotIndex", &EnemyBehaviour109::shotIndex);
})
