#include "Game/InGame/enemies/bosses/e/EnemyBehaviour090.h"

#include <limits>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

void EnemyBehaviour090::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    Ref<Array<Ref<BulletDef>>> rows = BulletTable::GetDefinitions();
    m_MuzzleOffset = rows && rows->GetLength() > kChildRow && rows[kChildRow] ? rows[kChildRow]->muzzleOffset : 0.0f;
    m_SplitMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour090::SplitCarrier>(this);
    m_SplitState = Array<int32_t>::New(2);
    m_SplitTime = Array<float>::New(2);
    m_SplitAngles = Array<float>::New(8);
}

void EnemyBehaviour090::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    for (int32_t s = 0; s < 2; ++s) {
        m_SplitState[s] = kWaiting;
        m_SplitTime[s] = 0;
        for (int32_t j = 0; j < 4; ++j)
            m_SplitAngles[4 * s + j] = kSplitStartAngles[s][j];
    }
    RefreshGunPorts(false, true);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour090::Update(float dt)
{
    if (!m_Busy)
        return;
    for (int32_t s = 0; s < 2; ++s) {
        if (m_SplitState[s] != kOpening)
            continue;
        m_SplitTime[s] += dt;
        const bool done = !(m_SplitTime[s] < kOpenTime);
        for (int32_t j = 0; j < 4; ++j)
            m_SplitAngles[4 * s + j] =
                done ? kSplitEndAngles[s][j]
                     : Easing::InOutSine(kSplitStartAngles[s][j], kSplitEndAngles[s][j], m_SplitTime[s] / kOpenTime);
        if (done)
            m_SplitState[s] = kOpen;
    }
    TurnTowardPlayer(false, true, dt);
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        return kInterval;
    });
}

void EnemyBehaviour090::FireVolley(float advance)
{
    if (!CanFire())
        return;
    Vector3 at = m_GunPortScreenPositions[0];
    Vector3 d = PatternFire::Turned(-44.0f, m_GunPortDirections[0]);
    for (int32_t i = 0; i < 2; ++i) {
        Bullet* carrier = PatternFire::TakeBullet(at + d * m_MuzzleOffset);
        if (carrier == nullptr)
            break; // the pair of row-3 bullets still fires
        carrier->SetMover(m_SplitMover);
        carrier->m_ScratchInts[1] = i;
        // A fade that never ends: the carrier never collides.
        carrier->StartFade(std::numeric_limits<float>::infinity(), 1);
        if (carrier->Init(m_Enemy, kCarrierRow, d, false, false, 300.0f, 0, advance)) {
            PatternFire::Burst(4, at, d);
            carrier->SetSortingLayer(kUpperLayer);
        }
        d = PatternFire::Turned(88.0f, d);
    }
    ShotUtil::FireFan(m_Enemy, kChildRow, at, m_GunPortDirections[0], 2, nullptr, 300.0f, 0, 30.0f, advance);
    ++m_VolleyCount;
}

void EnemyBehaviour090::StartOpening(int32_t set)
{
    if (m_SplitState[set] == kWaiting)
        m_SplitState[set] = kOpening;
}

void EnemyBehaviour090::Child(Bullet& carrier, float degrees, bool clockwise)
{
    Bullet* child = PatternFire::TakeBullet(carrier.m_FieldPosition);
    if (child == nullptr)
        return;
    Vector3 d = Quaternion::AngleAxis(degrees, clockwise ? Vector3(0, 0, -1) : Vector3(0, 0, 1)) * carrier.m_Direction;
    child->SetFlags(Bullet::kNoGlow);
    if (child->Init(m_Enemy, kChildRow, d, true, false, 280.0f, 0, 0))
        child->SetSortingLayer(kUpperLayer);
}

void EnemyBehaviour090::SplitCarrier(Ref<Bullet> bullet, float dt)
{
    if (!bullet)
        return;
    Bullet& b = *bullet;
    float& wait = b.m_ScratchFloats[0];
    switch (b.m_ScratchCount) {
    case 0:
        b.m_ScratchCount = 1;
        wait = 0.16667f;
        return;
    case 1:
        wait -= dt;
        if (wait > PatternFire::kMinimumStep)
            return;
        StartOpening(0);
        for (int32_t i = 1; i < 4; ++i) {
            Child(b, m_SplitAngles[i], true);
            Child(b, m_SplitAngles[i], false);
        }
        wait = 0.36667398f;
        b.m_ScratchCount = 2;
        return;
    case 2:
        wait -= dt;
        if (wait > PatternFire::kMinimumStep)
            return;
        wait = 0.66668f;
        b.m_ScratchCount = 3;
        return;
    case 3: {
        wait -= dt;
        if (wait > PatternFire::kMinimumStep)
            return;
        StartOpening(1);
        const int32_t k = b.m_ScratchInts[1];
        for (int32_t i = 0; i < 4; ++i) {
            const float a = m_SplitAngles[4 + i];
            if (!((k == 0 && i == 0) || (k == 1 && i == 3)))
                Child(b, a, true);
            if (!((k == 0 && i == 3) || (k == 1 && i == 0)))
                Child(b, a, false);
        }
        b.SetMover(nullptr);
        return;
    }
    default:
        return;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour090, "Game.InGame", "EnemyBehaviour090", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour090;
    TarnicAddConstructor<EnemyBehaviour090>(b);
    b.Field("muzzleOffset", &EnemyBehaviour090::m_MuzzleOffset);
    b.Field("timer", &EnemyBehaviour090::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour090::m_VolleyCount);
    b.Field("splitState", &EnemyBehaviour090::m_SplitState, kTarnicFieldPrivate);
    b.Field("splitTime", &EnemyBehaviour090::m_SplitTime, kTarnicFieldPrivate);
    b.Field("splitAngles", &EnemyBehaviour090::m_SplitAngles, kTarnicFieldPrivate);
    b.Field("splitMover", &EnemyBehaviour090::m_SplitMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour090, SplitCarrier);
})
