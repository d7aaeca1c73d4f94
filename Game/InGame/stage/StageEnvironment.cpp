#include "Game/InGame/stage/StageEnvironment.h"

#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace Game::InGame {

StageEnvironment::StageEnvironment()
{
    speedTween = TimedTween(0, 0, 1.0f, 0, 0);
    speedMultiplier = 1.0f;
    playerBurst = Array<Ref<System::Object>>::New(1);
}

void StageEnvironment::Update(float dt)
{
    if (!active)
        return;
    if (scrolling) {
        totalScrollTime += dt;
        float t = UpdateWait(dt) * speedMultiplier;
        t = UpdateEasedMove(t);
        Advance(t);
        playerValueTween.Evaluate(playerValue, progress);
        speedTween.Evaluate(speedMultiplier, progress);
    }
    if (scenery)
        scenery->UpdateAreas(dt);
}

float StageEnvironment::UpdateWait(float dt)
{
    if (!waiting)
        return dt;
    switch (waitMode) {
    case 0:
        waitRemaining -= dt;
        if (waitRemaining > 0)
            return 0;
        Apply();
        return waitRemaining + dt;
    case 1:
        if (InGameSystem::GetStatics().enemyPool->GetActiveCount() > 0)
            return 0;
        Apply();
        return dt;
    case 2:
        return 0;
    default:
        return dt;
    }
}

float StageEnvironment::UpdateEasedMove(float t)
{
    if (!easedMove.running)
        return t;
    float overflow = 0;
    const float p = easedMove.Update(overflow, t);
    scrollTime = p * cameraPath->get_Length() / scenery->speed;
    return overflow;
}

void StageEnvironment::Advance(float dt)
{
    scrollTime += dt;
    scrolledDistance = scrollTime * scenery->speed;
    const float length = cameraPath->get_Length();
    progress = VorlaEngine::Mathf::Clamp01(scrolledDistance / length);
    if (scrolledDistance > length)
        scrolling = false;
    const Vector3 before = cursor.position;
    const float target = progress;
    cameraPath->Advance(cursor, target);
    frameDisplacement = cursor.position - before;
    if (progress != target)
        cameraPath->Advance(cursor, progress);
    m_Progress = scrolledDistance;
}

void StageEnvironment::Apply()
{
    waiting = false;
    if (!pendingPoint)
        return;
    Ref<System::Object> point = pendingPoint;
    progress = ApplySettings(nullptr, point, pendingPointIndex, progress);
    pendingPoint = nullptr;
}

float StageEnvironment::GetPointTime(int32_t index)
{
    return (scrolledDistance - cameraPath->GetPointDistance(index)) / (scenery->speed * speedMultiplier);
}

} // namespace Game::InGame

using Game::InGame::StageEnvironment;

TARNIC_DEFINE_DELEGATE(Game::InGame::StageEnvironment::PointListener, "Game.InGame", "StageEnvironment/PointListener")

TARNIC_DEFINE_CLASS(Game::InGame::StageEnvironment, "Game.InGame", "StageEnvironment", [](TarnicClassBuilder& b) {
    typedef StageEnvironment C;
    TARNIC_FIELD(b, C, pointListener);
    TARNIC_FIELD(b, C, scenery);
    TARNIC_FIELD(b, C, waitMode);
    TARNIC_FIELD(b, C, waitRemaining);
    TARNIC_FIELD(b, C, scrollTime);
    TARNIC_FIELD(b, C, scrolledDistance);
    TARNIC_FIELD(b, C, cameraPath);
    TARNIC_FIELD(b, C, cursor);
    TARNIC_FIELD(b, C, playerValueTween);
    TARNIC_FIELD(b, C, playerValue);
    TARNIC_FIELD(b, C, speedTween);
    TARNIC_FIELD(b, C, speedMultiplier);
    TARNIC_FIELD(b, C, easedMove);
    TARNIC_FIELD(b, C, loopCounter);
    TARNIC_FIELD(b, C, scrollingOverlay);
    TARNIC_FIELD(b, C, spriteFader);
    TARNIC_FIELD(b, C, playerBurst);
    TARNIC_FIELD(b, C, playerModeSequence);
    TARNIC_FIELD(b, C, pendingPoint);
    TARNIC_FIELD(b, C, pendingPointIndex);
    TARNIC_FIELD(b, C, active);
    TARNIC_FIELD(b, C, scrolling);
    TARNIC_FIELD(b, C, waiting);
    TARNIC_FIELD(b, C, frameDisplacement);
    TARNIC_FIELD(b, C, totalScrollTime);
    TARNIC_FIELD(b, C, progress);
    TARNIC_FIELD(b, C, depthValue);
    b.Field("groundHeight", &StageEnvironment::m_GroundHeight);
    b.Field("dialogueProgress", &StageEnvironment::m_Progress);
    TarnicAddConstructor<StageEnvironment>(b);
    TARNIC_METHOD(b, C, Update);
    TARNIC_METHOD(b, C, Apply);
    TARNIC_METHOD(b, C, ApplySettings);
    TARNIC_METHOD(b, C, GetPointTime);
})
