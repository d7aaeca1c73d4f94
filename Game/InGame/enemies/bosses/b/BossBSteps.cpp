// Boss B's attack steps: the first stage's salvo, volleys, crossfire and charge, the second
// stage's hatch, stagger, advance, retreat and rain, and the third stage's endless last
// stand. Each is a phase machine on the boss's shared StepPhase, StepTimer and StepWait; a
// phase that ends with time past its threshold runs the step again at once with that time
// when it is more than kStill. The behaviours are commanded through their common operations;
// a behaviour the prefab lacks is skipped.
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/bosses/b/BossB.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour009.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour010.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour011.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour013.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour016.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour018.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour022.h"
#include "Game/InGame/enemies/bosses/b/EnemyBehaviour027.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

#include <cmath>

namespace Game::InGame {

using VorlaEngine::Mathf;

namespace {

constexpr int32_t kSlideEase = 2;
constexpr float kCalmSpeed = 0.15f;
constexpr float kSlowSpeed = 0.02f;
constexpr int32_t kSalvoShots = 5;
constexpr float kCoverReached = 0.1f;
constexpr float kRestReached = 1.0f;
constexpr float kSecondGunDelay = 0.4f;
constexpr float kChargeSecondDelay = 1.066688f;
constexpr float kLastStandSlide = 1.2f;
constexpr float kLastStandDelay = 2.0f;

// Behaviour i of `kind` as its own class, or null when the prefab lacks it.
template <class T> T* As(const BossB& boss, int32_t kind, int32_t i)
{
    Ref<BossB::BehaviourList> list = boss.Behaviours(kind);
    if (i < 0 || i >= list->GetLength())
        return nullptr;
    return TarnicIsInst<T>(list->Data()[i].Get());
}

// Ring gun i: Setup(volleys, clockwise, firstRow), then Begin(elapsed, 0).
void Ring(const BossB& boss, int32_t i, int32_t volleys, bool clockwise, bool firstRow, float elapsed)
{
    if (EnemyBehaviour009* gun = As<EnemyBehaviour009>(boss, 9, i))
        gun->Setup(volleys, clockwise, firstRow);
    Ref<BossB::BehaviourList> list = boss.Behaviours(9);
    if (i < list->GetLength())
        list[i]->Begin(elapsed, 0);
}

} // namespace

bool BossB::StepSalvo(float dt)
{
    switch (StepPhase) {
    case 0:
        StepTimer = 0;
        ShotCount = 0;
        CoverTarget = 45;
        for (int32_t i = 0; i < 2; ++i) {
            TurnToTarget(18, i);
            TurnToTarget(16, i);
        }
        StepPhase = 1;
        return true;
    case 1: {
        StepTimer += dt;
        if (StepTimer < 1.0f) {
            BodyWobble->m_Speed = Easing::InOutQuad(kCalmSpeed, kSlowSpeed, StepTimer);
            EnemyBehaviour016* first = As<EnemyBehaviour016>(*this, 16, 0);
            const Vector3 toPlayer = first != nullptr ? first->GetDirectionToPlayer() : Vector3(0, 0, -1);
            for (int32_t i = 0; i < 2; ++i) {
                AimAtPlayer(18, i, dt);
                if (EnemyBehaviour016* gun = As<EnemyBehaviour016>(*this, 16, i))
                    gun->TurnTowardDirection(true, true, dt, toPlayer);
            }
            return true;
        }
        BodyWobble->m_Speed = kSlowSpeed;
        const float over = StepTimer - 1.0f;
        StepTimer = 1.0f;
        Begin(17, 0, over, 0);
        Begin(17, 1, over, kSecondGunDelay);
        StepPhase = 2;
        // The timer stands at 1 s: phase 2 fires its first shot in its first run.
        return StepSalvo(over);
    }
    case 2: {
        StepTimer += dt;
        if (StepTimer < 1.0f) {
            for (int32_t i = 0; i < 2; ++i)
                if (!Busy(18, i))
                    AimAtPlayer(18, i, dt);
            return true;
        }
        const float over = StepTimer - 1.0f;
        StepTimer = 0;
        AimAtPlayer(18, 0, dt - over);
        AimAtPlayer(18, 1, dt - over);
        ShotIndex = ShotCount % 2;
        if (EnemyBehaviour018* gun = As<EnemyBehaviour018>(*this, 18, ShotIndex))
            gun->Setup(ShotCount / 2 + 3);
        Begin(18, ShotIndex, over, 0);
        ShotCount += 1;
        if (ShotCount >= kSalvoShots) {
            StepPhase = 3;
        } else if (ShotCount % 2 == 0) {
            for (int32_t i = 0; i < 2; ++i) {
                if (EnemyBehaviour016* gun = As<EnemyBehaviour016>(*this, 16, i))
                    gun->Setup(ShotCount);
                Begin(16, i, over, 0);
            }
        }
        return Again(&BossB::StepSalvo, this, over);
    }
    default:
        if (Busy(18, ShotIndex))
            return true;
        TurnBack(18, 0, dt);
        TurnBack(16, 0, dt);
        TurnBack(18, 1, dt);
        TurnBack(16, 1, dt);
        StepTimer += dt;
        if (StepTimer < 1.0f) {
            BodyWobble->m_Speed = Easing::InOutQuad(kSlowSpeed, kCalmSpeed, StepTimer);
            return true;
        }
        BodyWobble->m_Speed = kCalmSpeed;
        StepPhase = 0;
        return false;
    }
}

bool BossB::StepVolleys(float dt)
{
    switch (StepPhase) {
    case 0:
        StepTimer = 0;
        CoverTarget = 45;
        for (int32_t i = 0; i < 2; ++i) {
            if (EnemyBehaviour010* gun = As<EnemyBehaviour010>(*this, 10, i))
                gun->Setup(14, i == 1);
            Begin(10, i, 0, 0);
        }
        StepPhase = 1;
        return true;
    case 1:
    case 2:
    case 3: {
        const float wait = StepPhase == 1 ? 1.0f : 0.5f;
        StepTimer += dt;
        if (StepTimer < wait) {
            AimAtPlayer(11, 0, dt);
            AimAtPlayer(11, 1, dt);
            return true;
        }
        const float over = StepTimer - wait;
        StepTimer = 0;
        // Fans of 4, 5 and 6 over 7, 9 and 11 volleys.
        const int32_t wave = StepPhase - 1;
        for (int32_t i = 0; i < 2; ++i) {
            AimAtPlayer(11, i, dt - over);
            if (EnemyBehaviour011* gun = As<EnemyBehaviour011>(*this, 11, i))
                gun->Setup(7 + 2 * wave, 4 + wave);
            Begin(11, i, over, 0);
        }
        StepPhase += 1;
        return Again(&BossB::StepVolleys, this, over);
    }
    case 4:
        AimAtPlayer(11, 0, dt);
        AimAtPlayer(11, 1, dt);
        if (!Busy(11, 0))
            StepPhase = 5;
        return true;
    default:
        TurnBack(11, 0, dt);
        TurnBack(11, 1, dt);
        if (Busy(10, 0))
            return true;
        StepTimer += dt;
        if (StepTimer < 1.0f)
            return true;
        StepPhase = 0;
        return false;
    }
}

bool BossB::StepCrossfire(float dt)
{
    switch (StepPhase) {
    case 0:
        StepTimer = 0;
        CoverTarget = 45;
        Ring(*this, 2, 7, false, false, 0);
        Ring(*this, 3, 7, true, false, 0);
        StepPhase = 2;
        return true;
    case 2: {
        StepTimer += dt;
        if (StepTimer < 1.4f)
            return true;
        const float over = StepTimer - 1.4f;
        StepTimer = 0;
        Ring(*this, 1, 9, false, true, over);
        Ring(*this, 0, 5, true, true, over);
        StepPhase = 4;
        return Again(&BossB::StepCrossfire, this, over);
    }
    case 4: {
        StepTimer += dt;
        if (StepTimer < 0.8f)
            return true;
        const float over = StepTimer - 0.8f;
        StepTimer = 0;
        StepPhase = 5;
        return Again(&BossB::StepCrossfire, this, over);
    }
    case 5:
        StepTimer += dt;
        if (StepTimer < 1.0f)
            return true;
        StepPhase = 0;
        return false;
    default:
        return true;
    }
}

bool BossB::StepCharge(float dt)
{
    switch (StepPhase) {
    case 0:
        StepTimer = 0;
        ChargeFrom = Vector3(0, 0, 0);
        ChargeTo = GetStatics().ChargePoint;
        CoverTarget = 15;
        StepPhase = 1;
        return true;
    case 1: {
        StepTimer += dt;
        if (StepTimer < 1.0f) {
            Offset = Easing::EvaluateVector3(kSlideEase, ChargeFrom, ChargeTo, StepTimer);
            AimAtPlayer(27, 0, dt);
            AimAtPlayer(27, 1, dt);
            return true;
        }
        const float over = StepTimer - 1.0f;
        StepTimer = 0;
        Offset = ChargeTo;
        AimAtPlayer(27, 0, dt - over);
        AimAtPlayer(27, 1, dt - over);
        if (EnemyBehaviour027* gun = As<EnemyBehaviour027>(*this, 27, 1))
            gun->Setup(true);
        Begin(27, 1, over, 0);
        if (EnemyBehaviour027* gun = As<EnemyBehaviour027>(*this, 27, 0))
            gun->Setup(false);
        Begin(27, 0, over, kChargeSecondDelay);
        StepPhase = 2;
        return Again(&BossB::StepCharge, this, over);
    }
    case 2:
        if (Busy(27, 1) || Busy(27, 0))
            return true;
        CoverTarget = 45;
        ChargeFrom = ChargeTo;
        ChargeTo = Vector3(0, 0, 0);
        StepTimer = 0;
        StepPhase = 5;
        return true;
    case 5: {
        const float a0 = TurnBack(27, 0, dt);
        const float a1 = TurnBack(27, 1, dt);
        StepTimer += dt;
        if (StepTimer < 1.0f) {
            Offset = Easing::EvaluateVector3(kSlideEase, ChargeFrom, ChargeTo, StepTimer);
            return true;
        }
        Offset = ChargeTo;
        if (a0 < kRestReached && a1 < kRestReached)
            StepPhase = 6;
        return true;
    }
    case 6:
        StepTimer += dt;
        if (StepTimer < 1.0f)
            return true;
        StepPhase = 0;
        return false;
    default:
        return true;
    }
}

bool BossB::StepHatch(float dt)
{
    switch (StepPhase) {
    case 0:
        CoverTarget = 140;
        StepTimer = 0;
        StepPhase = 1;
        return true;
    case 1:
        if (std::fabs(CoverTarget - CoverAngle) > kCoverReached)
            return true;
        Begin(23, 0, 0, 0);
        Begin(23, 1, 0, 0);
        Begin(24, 0, 0, 0);
        StepPhase = 2;
        return true;
    default:
        if (Busy(24, 0))
            return true;
        StepTimer += dt;
        if (StepTimer < 1.0f)
            return true;
        StepPhase = 0;
        return false;
    }
}

bool BossB::StepStagger(float dt)
{
    if (StepPhase == 0) {
        for (int32_t i = 0; i < 2; ++i) {
            Begin(25, i, 0, i * kSecondGunDelay);
            Begin(26, i, 0, i * kSecondGunDelay);
        }
        CoverTarget = 140;
        StepTimer = 0;
        StepPhase = 1;
        return true;
    }
    if (Busy(26, 1))
        return true;
    StepTimer += dt;
    if (StepTimer < 0.6f)
        return true;
    StepPhase = 0;
    return false;
}

bool BossB::StepAdvance(float dt)
{
    switch (StepPhase) {
    case 0:
        MoveFrom = Offset;
        MoveTo = GetStatics().ForwardPoint;
        CoverTarget = 182.5f;
        StepTimer = 0;
        StepPhase = 1;
        return true;
    case 1: {
        StepTimer += dt;
        if (StepTimer < 0.6f) {
            Offset = Easing::EvaluateVector3(kSlideEase, MoveFrom, MoveTo, StepTimer / 0.6f);
            return true;
        }
        const float over = StepTimer - 0.6f;
        Offset = MoveTo;
        StepTimer = 0;
        if (EnemyBehaviour013* gun = As<EnemyBehaviour013>(*this, 13, 0))
            gun->Setup(5, true, 0);
        Begin(13, 0, over, 0);
        StepPhase = 2;
        return Again(&BossB::StepAdvance, this, over);
    }
    case 2: {
        StepTimer += dt;
        if (StepTimer < 0.5f)
            return true;
        const float over = StepTimer - 0.5f;
        StepTimer = 0;
        for (int32_t i = 2; i >= 1; --i) {
            if (EnemyBehaviour013* gun = As<EnemyBehaviour013>(*this, 13, i))
                gun->Setup(3, false, 0);
            Begin(13, i, over, 0);
        }
        Begin(12, 1, over, 0);
        StepPhase = 3;
        return Again(&BossB::StepAdvance, this, over);
    }
    case 3: {
        StepTimer += dt;
        if (StepTimer < 0.5f)
            return true;
        const float over = StepTimer - 0.5f;
        StepTimer = 0;
        Begin(12, 0, over, 0);
        StepPhase = 4;
        return Again(&BossB::StepAdvance, this, over);
    }
    case 4: {
        if (Busy(12, 1))
            return true;
        StepTimer += dt;
        if (StepTimer < 0.5f)
            return true;
        const float over = StepTimer - 0.5f;
        StepTimer = 0;
        for (int32_t i = 0; i < 3; ++i)
            StopBehaviour(13, i);
        StepPhase = 5;
        return Again(&BossB::StepAdvance, this, over);
    }
    default:
        StepTimer += dt;
        if (StepTimer < 1.0f)
            return true;
        StepPhase = 0;
        return false;
    }
}

bool BossB::StepRetreat(float dt)
{
    switch (StepPhase) {
    case 0:
        CoverTarget = 182.5f;
        for (int32_t i = 0; i < 2; ++i) {
            Begin(19, i, 0, 0);
            Begin(20, i, 0, 0);
        }
        StepTimer = 0;
        StepPhase = 2;
        return true;
    case 2:
        if (Busy(20, 0))
            return true;
        MoveFrom = GetStatics().ForwardPoint;
        MoveTo = GetStatics().HoverPoint;
        CoverTarget = 140;
        StepTimer = 0;
        StepPhase = 3;
        return true;
    case 3: {
        StepTimer += dt;
        if (StepTimer < 0.6f) {
            Offset = Easing::EvaluateVector3(kSlideEase, MoveFrom, MoveTo, StepTimer / 0.6f);
            return true;
        }
        const float over = StepTimer - 0.6f;
        StepTimer = 0;
        Offset = MoveTo;
        StepPhase = 4;
        return Again(&BossB::StepRetreat, this, over);
    }
    case 4:
        StepTimer += dt;
        if (StepTimer < 0.4f)
            return true;
        StepPhase = 0;
        return false;
    default:
        return true;
    }
}

bool BossB::StepRain(float dt)
{
    switch (StepPhase) {
    case 0:
        for (int32_t i = 0; i < 4; ++i) {
            if (EnemyBehaviour022* gun = As<EnemyBehaviour022>(*this, 22, i))
                gun->Setup(GetStatics().RainStart[i], GetStatics().RainEnd[i]);
            Begin(22, i, 0, 0);
        }
        CoverTarget = 140;
        StepTimer = 0;
        StepPhase = 1;
        return true;
    case 1: {
        StepTimer += dt;
        if (StepTimer < 0.8f)
            return true;
        const float over = StepTimer - 0.8f;
        StepTimer = 0;
        Begin(21, 0, over, 0);
        StepPhase = 2;
        return Again(&BossB::StepRain, this, over);
    }
    default:
        if (Busy(22, 0))
            return true;
        StepTimer += dt;
        if (StepTimer < 0.6f)
            return true;
        StepPhase = 0;
        return false;
    }
}

bool BossB::StepLastStand(float dt)
{
    switch (StepPhase) {
    case 0:
        MoveFrom = Offset;
        MoveTo = GetStatics().ForwardPoint;
        CoverTarget = 182.5f;
        SavedAmplitude = BodyWobble->m_Amplitude;
        StepTimer = 0;
        StepPhase = 1;
        return true;
    case 1: {
        StepTimer += dt;
        if (StepTimer < kLastStandSlide) {
            const float t = StepTimer / kLastStandSlide;
            Offset = Easing::EvaluateVector3(kSlideEase, MoveFrom, MoveTo, t);
            BodyWobble->m_Amplitude = Mathf::Lerp(SavedAmplitude, 2, t);
            return true;
        }
        const float over = StepTimer - kLastStandSlide;
        Offset = MoveTo;
        StepTimer = 0;
        for (int32_t i = 1; i <= 3 && i < PartCount; ++i)
            Parts[i]->EnableCollision(true, 1.0f);
        ResetPartsColor();
        for (int32_t j = 0; j < 2; ++j) {
            Begin(15, j, over, 0);
            Begin(14, j, over, kLastStandDelay);
        }
        StepPhase = 2;
        return true;
    }
    default:
        return true;
    }
}

} // namespace Game::InGame
