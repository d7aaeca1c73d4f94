// Boss I's attack cycle: steps 1 to 5, each a hover pose, a wind-up, fire, a wait on one
// watched gun and a settle. A wait that ends inside a frame hands the rest of the frame on:
// the guns it starts begin with that time already run.
#include <limits>

#include "Game/InGame/enemies/bosses/i/BossI.h"
#include "Game/InGame/enemies/bosses/i/BossIBehaviours.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

namespace {

// Per attack step 1-5: hover smoothing time, wobble speed, wind-up and settle, in seconds.
struct Pose
{
    float smoothTime;
    float wobbleSpeed;
    float windUp;
    float settle;
};
constexpr Pose kPoses[5] = {
    {1, 0.2f, 1, 0.5f}, {1, 0.15f, 1, 0.5f}, {1, 0.15f, 1, 1}, {2, 0.15f, 2, 0.5f}, {1, 0.15f, 1, 1}};
constexpr float kCarriedRest = 1e-5f;
constexpr float kArmOpen = 40.0f;
constexpr float kArmTime = 0.2f;
constexpr float kDiveDepth = -200.0f;
constexpr float kDiveReturn = 2.5f;

template <class T> T* Gun(const Ref<Array<Ref<T>>>& guns, int32_t i)
{
    return guns && i >= 0 && i < guns->GetLength() ? guns[i].Get() : nullptr;
}

template <class T> bool IsBusy(const Ref<Array<Ref<T>>>& guns, int32_t i)
{
    T* gun = Gun(guns, i);
    return gun != nullptr && gun->get_IsBusy();
}

template <class T> void BeginAll(const Ref<Array<Ref<T>>>& guns, float rest, float delay)
{
    for (int32_t i = 0; guns && i < guns->GetLength(); ++i)
        guns[i]->Begin(rest, delay);
}

} // namespace

void BossI::AimGuns(bool atPlayer, float dt)
{
    if (atPlayer)
        AimAtPlayer(Model, dt);
    else
        TurnTowards(Model, dt, Facing);
    for (int32_t i = 0; AimingGuns && i < AimingGuns->GetLength(); ++i) {
        if (atPlayer)
            AimingGuns[i]->TurnTowardPlayer(true, true, dt);
        else
            AimingGuns[i]->TurnTowardFront(true, true, dt);
    }
}

void BossI::SetArms(float angle)
{
    ArmAngle = angle;
    const VorlaEngine::Quaternion q = VorlaEngine::Quaternion::AngleAxis(angle, Vector3(1, 0, 0));
    ArmPivot1->set_localRotation(q);
    ArmPivot2->set_localRotation(q);
}

void BossI::FireAttack(int32_t step, float rest)
{
    switch (step) {
    case 0:
        for (int32_t i = 0; AimingGuns && i < AimingGuns->GetLength(); ++i) {
            AimingGuns[i]->Begin(rest, 1.0f);
            if (EnemyBehaviour105* partner = Gun(PartnerGuns, i))
                partner->Begin(rest, 0);
        }
        break;
    case 1:
        if (EnemyBehaviour103* a = Gun(PairAGuns, CycleCount % 2))
            a->Begin(rest, 0.3f);
        if (EnemyBehaviour104* b = Gun(PairBGuns, (CycleCount + 1) % 2))
            b->Begin(rest, 0);
        break;
    default:
        BeginAll(LastGuns, rest, 0);
        break;
    }
}

bool BossI::WatchedBusy(int32_t step)
{
    switch (step) {
    case 0:
        return IsBusy(AimingGuns, 0);
    case 1:
        return IsBusy(PairBGuns, (CycleCount + 1) % 2);
    case 2:
        return IsBusy(ArmGuns, 0);
    case 3:
        return IsBusy(DiveGuns, 0);
    default:
        return IsBusy(LastGuns, 0);
    }
}

bool BossI::RunAttack(int32_t step, float dt)
{
    const Pose& pose = kPoses[step];
    for (;;) {
        AimGuns(step != 4, dt);
        switch (StepState) {
        case 0:
            SetHover(GetStatics().HoverTargets[step], pose.wobbleSpeed, pose.smoothTime);
            StepTimer = 0;
            StepState = 1;
            return true;
        case 1: {
            StepTimer += dt;
            if (StepTimer < pose.windUp)
                return true;
            const float rest = StepTimer - pose.windUp;
            FireAttack(step, rest);
            StepTimer = 0;
            StepState = 2;
            dt = rest;
            if (!(rest > kCarriedRest))
                return true;
            break;
        }
        default:
            if (WatchedBusy(step))
                return true;
            StepTimer += dt;
            if (StepTimer < pose.settle)
                return true;
            StepState = 0;
            return false;
        }
    }
}

bool BossI::StepAttack1(float dt)
{
    return RunAttack(0, dt);
}

bool BossI::StepAttack2(float dt)
{
    return RunAttack(1, dt);
}

bool BossI::StepAttack5(float dt)
{
    return RunAttack(4, dt);
}

// The arms open over 0.2 s, the arm guns fire, and 1 s after they finish the arms close.
bool BossI::StepAttack3(float dt)
{
    const Pose& pose = kPoses[2];
    for (;;) {
        AimGuns(false, dt);
        switch (StepState) {
        case 0:
            SetHover(GetStatics().HoverTargets[2], pose.wobbleSpeed, pose.smoothTime);
            StepTimer = 0;
            StepState = 1;
            return true;
        case 1:
            StepTimer += dt;
            if (StepTimer < pose.windUp)
                return true;
            dt = StepTimer - pose.windUp;
            StepTimer = 0;
            StepState = 2;
            break;
        case 2:
            StepTimer += dt;
            if (StepTimer < kArmTime) {
                SetArms(Easing::OutQuad(0, kArmOpen, StepTimer / kArmTime));
                return true;
            }
            SetArms(kArmOpen);
            dt = StepTimer - kArmTime;
            BeginAll(ArmGuns, dt, 0);
            StepTimer = 0;
            StepState = 3;
            break;
        case 3:
            if (IsBusy(ArmGuns, 0))
                return true;
            StepTimer += dt;
            if (StepTimer < pose.settle)
                return true;
            dt = StepTimer - pose.settle;
            StepTimer = 0;
            StepState = 4;
            break;
        default:
            StepTimer += dt;
            if (StepTimer < kArmTime) {
                SetArms(Easing::OutQuad(kArmOpen, 0, StepTimer / kArmTime));
                return true;
            }
            SetArms(0);
            StepState = 0;
            return false;
        }
        if (!(dt > kCarriedRest))
            return true;
    }
}

// The body dives 200 units over the wind-up, fires at the bottom and drifts back up.
bool BossI::StepAttack4(float dt)
{
    const Pose& pose = kPoses[3];
    const float home = EntryPath->get_EndPoint().z;
    for (;;) {
        AimGuns(true, dt);
        switch (StepState) {
        case 0:
            SetHover(GetStatics().HoverTargets[3], pose.wobbleSpeed, pose.smoothTime);
            DiveVelocity = 0;
            StepTimer = 0;
            StepState = 1;
            return true;
        case 1: {
            StepTimer += dt;
            if (StepTimer < pose.windUp) {
                BasePosition.z = home + Easing::InOutQuad(0, kDiveDepth, StepTimer * 0.5f);
                return true;
            }
            BasePosition.z = home + kDiveDepth;
            const float rest = StepTimer - pose.windUp;
            BeginAll(DiveGuns, rest, 0);
            StepTimer = 0;
            StepState = 2;
            dt = rest;
            if (!(rest > kCarriedRest))
                return true;
            break;
        }
        default:
            MathUtil::SmoothDamp(BasePosition.z, DiveVelocity, home, kDiveReturn, dt,
                                 std::numeric_limits<float>::infinity());
            if (IsBusy(DiveGuns, 0))
                return true;
            StepTimer += dt;
            if (StepTimer < pose.settle)
                return true;
            StepState = 0;
            return false;
        }
    }
}

} // namespace Game::InGame
