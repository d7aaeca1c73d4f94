// Boss A's attack steps: the first stage's wave (volley, alternating shots, lunge) and the
// second stage's settle and sweep. Each is a phase machine on the boss's shared StepPhase,
// StepTimer and StepWait; a phase that ends with time past its threshold runs the step again
// at once with that time when it is more than kStill.
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/bosses/a/BossA.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour001.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour003.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour004.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour005.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour006.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour007.h"
#include "Game/InGame/enemies/bosses/a/EnemyBehaviour008.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

#include <limits>

namespace Game::InGame {

using VorlaEngine::Mathf;
using VorlaEngine::Quaternion;

namespace {

constexpr int32_t kSweepCue = 255;
constexpr int32_t kSweepChannel = 4;
constexpr int32_t kBurstCue = 261;
constexpr float kVolleyGap = 0.033334f;
constexpr float kVolleyWait = 0.50001f;
constexpr float kShotWait = 0.66668f;
constexpr float kShotRest = 1.5f;
constexpr float kLungeTime = 0.4f;
constexpr float kReturnTime = 1.0f;
constexpr float kSweepIn = 0.6f;
constexpr float kCrossing = 1.0f;
constexpr float kSettleTime = 2.0f;

} // namespace

bool BossA::StepVolley(float dt)
{
    AimAtPlayer(Body, dt);
    switch (StepPhase) {
    case 0:
        Behaviours005[0]->Begin(0, 0);
        Behaviours005[1]->Begin(0, 0);
        StepPhase = 1;
        return true;
    case 1:
        if (Behaviours005[0]->get_IsBusy() || Behaviours005[1]->get_IsBusy())
            return true;
        StepTimer = 0;
        StepWait = kVolleyGap;
        StepPhase = 2;
        return true;
    case 2: {
        StepTimer += dt;
        if (StepTimer < StepWait)
            return true;
        const float over = StepTimer - StepWait;
        Behaviours008[0]->Setup(4);
        Behaviours008[0]->Begin(over, 0);
        StepTimer = 0;
        StepWait = kVolleyWait;
        StepPhase = 3;
        return over > kStill ? StepVolley(over) : true;
    }
    case 3: {
        StepTimer += dt;
        if (StepTimer < kVolleyWait)
            return true;
        const float over = StepTimer - kVolleyWait;
        Behaviours008[1]->Setup(5);
        Behaviours008[1]->Begin(over, 0);
        StepPhase = 4;
        return over > kStill ? StepVolley(over) : true;
    }
    default:
        if (Behaviours008[1]->get_IsBusy())
            return true;
        StepPhase = 0;
        return false;
    }
}

bool BossA::StepDive(float)
{
    // Nothing pushes this step and its work is not set: it ends at once.
    return false;
}

bool BossA::StepShots(float dt)
{
    AimAtPlayer(Body, dt);
    switch (StepPhase) {
    case 0:
        Behaviours007[0]->Command(true);
        Behaviours007[1]->Command(true);
        ShotIndex = VorlaEngine::Random::Range(0, 2);
        ShotCount = 0;
        StepTimer = 0;
        StepWait = kShotWait;
        StepPhase = 1;
        return true;
    case 1: {
        StepTimer += dt;
        if (StepTimer < StepWait)
            return true;
        const float over = StepTimer - StepWait;
        Behaviours007[ShotIndex]->Begin(over, 0);
        ShotCount += 1;
        if (ShotCount < (WaveCount == 1 ? 2 : 3)) {
            ShotIndex = (ShotIndex + 1) % 2;
            StepTimer = 0;
            StepWait = kShotWait;
        } else {
            StepTimer = 0;
            StepWait = kShotRest;
            StepPhase = 2;
        }
        return over > kStill ? StepShots(over) : true;
    }
    case 2:
        StepTimer += dt;
        if (StepTimer < kShotRest)
            return true;
        Behaviours007[0]->Command(false);
        Behaviours007[1]->Command(false);
        StepPhase = 3;
        return true;
    default:
        if (Behaviours007[0]->get_IsBusy() || Behaviours007[1]->get_IsBusy())
            return true;
        StepPhase = 0;
        return false;
    }
}

bool BossA::StepLunge(float dt)
{
    TurnTowards(Body, dt, BaseDirection);
    Ref<VorlaEngine::Transform> wings[2] = {LeftWing, RightWing};
    switch (StepPhase) {
    case 0:
        LungeFrom = Vector3(0, 0, 0);
        LungeTo = Vector3(0, 0, 120);
        WingFrom[0] = LeftWing->get_localPosition();
        WingFrom[1] = RightWing->get_localPosition();
        WingTo[0] = WingFrom[0] + Vector3(-30, 35, -80);
        WingTo[1] = WingFrom[1] + Vector3(30, 35, -80);
        StepTimer = 0;
        StepPhase = 1;
        return true;
    case 1: {
        StepTimer += dt;
        if (StepTimer < kLungeTime) {
            const float t = StepTimer / kLungeTime;
            Offset = Easing::EvaluateVector3(2, LungeFrom, LungeTo, t);
            for (int32_t i = 0; i < 2; ++i)
                wings[i]->set_localPosition(Easing::EvaluateVector3(2, WingFrom[i], WingTo[i], t));
            return true;
        }
        for (int32_t i = 0; i < 2; ++i)
            wings[i]->set_localPosition(WingTo[i]);
        const float r = StepTimer - kLungeTime;
        Behaviours006[0]->Begin(r, 0);
        Behaviours006[1]->Begin(r, 0);
        Behaviours006[VorlaEngine::Random::Range(0, 2)]->Advance(0.400008f);
        Behaviours004[0]->Begin(0, 1.00002f);
        Behaviours004[1]->Begin(0, 1.50003f);
        StepPhase = 2;
        return r > kStill ? StepLunge(r) : true;
    }
    case 2:
        if (Behaviours006[0]->IsPhaseActive() || Behaviours006[1]->IsPhaseActive())
            return true;
        WingFrom[0] = LeftWing->get_localPosition();
        WingFrom[1] = RightWing->get_localPosition();
        WingTo[0] = SavedLeftWing;
        WingTo[1] = SavedRightWing;
        StepTimer = 0;
        StepPhase = 3;
        return true;
    case 3: {
        StepTimer += dt;
        if (StepTimer < kLungeTime) {
            const float t = StepTimer / kLungeTime;
            for (int32_t i = 0; i < 2; ++i)
                wings[i]->set_localPosition(Easing::EvaluateVector3(2, WingFrom[i], WingTo[i], t));
            return true;
        }
        for (int32_t i = 0; i < 2; ++i)
            wings[i]->set_localPosition(WingTo[i]);
        const float over = StepTimer - kLungeTime;
        StepTimer = 0;
        StepWait = kReturnTime;
        LungeFrom = LungeTo;
        LungeTo = Vector3(0, 0, 0);
        StepPhase = 4;
        return over > kStill ? StepLunge(over) : true;
    }
    default:
        StepTimer += dt;
        if (StepTimer < kReturnTime) {
            Offset = Easing::EvaluateVector3(3, LungeFrom, LungeTo, StepTimer);
            return true;
        }
        StepPhase = 0;
        return false;
    }
}

bool BossA::StepSweep(float dt)
{
    const Statics& s = GetStatics();
    switch (StepPhase) {
    case 0:
        SweepFrom = Offset;
        SweepTo = Vector3(-s.SweepPointA.x, s.SweepPointA.y, s.SweepPointA.z);
        SweepSide = true;
        SweepFired = false;
        StepTimer = 0;
        StepPhase = 1;
        return true;
    case 1: {
        TurnTowards(Body, dt, BaseDirection);
        StepTimer += dt;
        if (StepTimer < kSweepIn) {
            const float t = StepTimer / kSweepIn;
            BodyWobble->m_Amplitude = Mathf::Lerp(3, 1.5f, t);
            Offset = Easing::EvaluateVector3(2, SweepFrom, SweepTo, t);
            return true;
        }
        BodyWobble->m_Amplitude = 1.5f;
        SweepFrom = Offset = SweepTo;
        SweepTo = Mirrored(s.SweepPointB);
        const float over = StepTimer - kSweepIn;
        StepTimer = -0.8f;
        StepPhase = 2;
        return over > kStill ? StepSweep(over) : true;
    }
    case 2: {
        StepTimer += dt;
        if (StepTimer < 0) {
            const float a = SweepSide ? 120.0f : -120.0f;
            TurnTowards(Body, dt, Quaternion::AngleAxis(a, UpAxis()) * BaseDirection);
            return true;
        }
        if (!SweepFired) {
            SweepFired = true;
            Behaviours001[0]->Setup(SweepSide, SweepSide);
            Behaviours001[1]->Setup(SweepSide, !SweepSide);
            Behaviours001[0]->Begin(0, 0);
            Behaviours001[1]->Begin(0, 0);
            FrameworkServices::PlaySoundOnChannel(kEffectSheet, kSweepCue, kSweepChannel);
        }
        if (StepTimer < kCrossing) {
            Offset = Vector3::Lerp(SweepFrom, SweepTo, Easing::InOutQuad(0, 1, StepTimer));
            const float from = SweepSide ? 120.0f : -120.0f;
            const float to = SweepSide ? -360.0f : 360.0f;
            Body->set_localRotation(Quaternion::AngleAxis(Easing::OutQuad(from, to, StepTimer), UpAxis()));
            return true;
        }
        SweepFrom = Offset = SweepTo;
        Body->set_localRotation(Quaternion::AngleAxis(0, UpAxis()));
        Facing = BaseDirection;
        SweepTo = Mirrored(s.SweepPointC);
        SweepFired = false;
        const float over = StepTimer - kCrossing;
        StepTimer = -0.6f;
        StepPhase = 3;
        return over > kStill ? StepSweep(over) : true;
    }
    case 3: {
        AimAtPlayer(Body, dt);
        StepTimer += dt;
        if (StepTimer < 0)
            return true;
        if (!SweepFired) {
            SweepFired = true;
            Behaviours003[0]->Begin(StepTimer, 0);
            Behaviours003[1]->Begin(StepTimer, 1);
            FrameworkServices::PlaySound(kEffectSheet, kBurstCue);
        }
        if (StepTimer < kSweepIn) {
            Offset = Easing::EvaluateVector3(2, SweepFrom, SweepTo, StepTimer / kSweepIn);
            return true;
        }
        SweepFrom = Offset = SweepTo;
        SweepTo = Mirrored(s.SweepPointA);
        SweepFired = false;
        const float over = StepTimer - kSweepIn;
        StepTimer = -0.2f;
        StepPhase = 4;
        return over > kStill ? StepSweep(over) : true;
    }
    default: {
        StepTimer += dt;
        if (StepTimer < 0) {
            AimAtPlayer(Body, dt);
            return true;
        }
        if (!SweepFired) {
            SweepFired = true;
            Behaviours003[0]->Begin(StepTimer, 1);
            Behaviours003[1]->Begin(StepTimer, 0);
            FrameworkServices::PlaySound(kEffectSheet, kBurstCue);
        }
        TurnTowards(Body, dt, BaseDirection);
        if (StepTimer < kSweepIn) {
            Offset = Easing::EvaluateVector3(2, SweepFrom, SweepTo, StepTimer / kSweepIn);
            return true;
        }
        SweepFrom = Offset = SweepTo;
        SweepSide = !SweepSide;
        SweepTo = Mirrored(s.SweepPointB);
        SweepFired = false;
        const float over = StepTimer - kSweepIn;
        StepTimer = -0.8f;
        StepPhase = 2;
        return over > kStill ? StepSweep(over) : true;
    }
    }
}

bool BossA::StepSettle(float dt)
{
    Vector3 target = SettleTarget;
    MathUtil::SmoothDampVector3(Offset, target, SettleVelocity, 1.0f, dt, std::numeric_limits<float>::infinity());
    StepTimer += dt;
    if (StepTimer < kSettleTime)
        return true;
    CorePart->EnableCollision(false, 1.0f);
    ResetPartsColor();
    StepPhase = 0;
    return false;
}

} // namespace Game::InGame
