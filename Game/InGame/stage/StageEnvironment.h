// Game.InGame.StageEnvironment: a stage's scrolling world. It moves the camera along the
// scenery's camera path at the scenery's speed, runs the waits and the other actions the
// path's points carry (their handler, ApplySettings, is in PathPointEvent.cpp) and keeps
// the ground height the presentation reads and the progress dialogue sections start at.
//
// Rules: one instance per visit of the in-game scene (hub slot 6). Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/stage/FloatTweens.h"
#include "Game/InGame/stage/MovePath.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

class StageScenery;

class StageEnvironment final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(StageEnvironment, System::Object)

public:
    typedef VorlaEngine::Vector3 Vector3;

    // Told of every point the camera passes: (point index, seconds since the point).
    class PointListener : public System::DelegateOf<void(int32_t, float)>
    {
        TARNIC_DELEGATE(PointListener, void(int32_t, float))
    };

    StageEnvironment();

    // The per-frame scroll: waits, the eased move, the camera's advance along the path and
    // the two tweens evaluated at the progress.
    void Update(float dt);
    float UpdateWait(float dt);
    float UpdateEasedMove(float t);
    void Advance(float dt);
    // Ends a wait; the pending point's remaining actions run now.
    void Apply();
    // The camera path's point handler: carries out the point's actions; returns the progress
    // the path continues from.
    float ApplySettings(Ref<MovePath> path, Ref<System::Object> point, int32_t index, float progress);
    // Seconds since the camera passed point index.
    float GetPointTime(int32_t index);
    int32_t get_PointIndex() const { return cursor.segment; }

    // Fields in declaration order.
    Ref<PointListener> pointListener;
    Ref<StageScenery> scenery;
    int32_t waitMode;
    float waitRemaining;
    float scrollTime;
    float scrolledDistance;
    Ref<MovePath> cameraPath;
    MovePath::Cursor cursor;
    TimedTween playerValueTween;
    float playerValue;
    TimedTween speedTween;
    float speedMultiplier;
    DeltaTween easedMove;
    int32_t loopCounter;
    Ref<System::Object> scrollingOverlay;
    Ref<System::Object> spriteFader;
    Ref<Array<Ref<System::Object>>> playerBurst; // 1
    Ref<System::Object> playerModeSequence;
    Ref<System::Object> pendingPoint;
    int32_t pendingPointIndex;
    bool active;
    bool scrolling;
    bool waiting;
    // The camera's displacement in the last frame; the scrolling overlay reads its x and z.
    Vector3 frameDisplacement;
    float totalScrollTime;
    float progress;
    float depthValue;
    float m_GroundHeight;
    // In the units of the dialogue sections' positions.
    float m_Progress;
};

} // namespace Game::InGame
