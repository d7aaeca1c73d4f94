// Game.InGame.StageEnvironment: a stage's scrolling world. It moves the camera along the
// scenery's camera path, applies the stage's render settings, runs the waits the path's
// points set, and spawns the enemies of the stage's placement data as the camera's progress
// passes their triggers.
//
// Rules: one instance per visit of the in-game scene (hub slot 6). The placement data is
// outside input: every field is a bounds-checked little-endian read and the data is checked
// once when it is loaded (a bad header drops it, a bad record ends it). Main thread only.
//
// [SECTION] lifecycle: Initialize, Setup, Restart, StartScroll, Update, Shutdown
// [SECTION] scroll: UpdateWait, UpdateEasedMove, Advance, Apply, Hold, StopScroll, RunEvent
// [SECTION] placement data: LoadStageData, SetStageData, SeekStageData, SpawnDue, SpawnRecord
#pragma once

#include <cstdint>

#include "Game/InGame/stage/FloatTweens.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/framework/actors/ListCallables.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Light;
class Transform;
} // namespace VorlaEngine

namespace Game {
class Actor;
} // namespace Game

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

    // Resource name of the placement data: stage number, sub-stage number.
    static constexpr const char* kStageDataFormat = "Stage/stage{0}_{1}";
    // The data's name in the log.
    static constexpr const char* kStageLogFormat = "stage{0}_{1}";
    static constexpr float kRestartDepth = 748.2459716796875f;
    static constexpr float kDefaultShadowDistance = 5000.0f;
    // Flag of an enemy whose position is kept on the ground when the camera jumps.
    static constexpr int32_t kGroundAttached = 0x2000;
    // Layer of the effects kept on the ground when the camera jumps.
    static constexpr int32_t kGroundEffectLayer = 9;

    // Placement data layout: the header and the fields read here.
    static constexpr int32_t kHeaderSize = 20;
    static constexpr int32_t kMinRecordSize = 184;
    static constexpr int32_t kMinPartSize = 16;
    static constexpr int32_t kMinBehaviourSize = 140;
    static constexpr int32_t kTriggerAt = 4;
    static constexpr int32_t kSpawnSwitchAt = 8;
    static constexpr int32_t kPathIndexAt = 16;
    static constexpr int32_t kPositionAt = 32;
    static constexpr int32_t kChildCountAt = 80;
    static constexpr int32_t kKindAt = 116;
    static constexpr int32_t kGroundSwitchAt = 148;
    static constexpr int32_t kGunsSwitchAt = 160;
    static constexpr int32_t kPartCountAt = 176;
    static constexpr int32_t kBehaviourCountAt = 180;
    static constexpr int32_t kPartBehaviourCountAt = 12;

    StageEnvironment();

    // [SECTION] lifecycle
    void Initialize();
    void Setup();
    void Restart();
    void StartScroll();
    void Update(float dt);
    void Shutdown();

    // [SECTION] scroll
    // The camera path's point handler: tells the listener; the point's actions belong to the
    // path point events, which replace the rest of this body.
    float ApplySettings(Ref<MovePath> path, Ref<System::Object> point, int32_t index, float progress);
    void Apply();
    void Hold();
    void StopScroll() { scrolling = false; }
    float GetPointTime(int32_t index);
    // Runs the scenery's numbered event `index` (bosses call it, e.g. at a defeat): the actions
    // of a point record as the point handler carries them out, the spans and times counted
    // from the point the camera passed last; the record's wait and loop are path moves and
    // are left out. A number with no record logs once per stage and does nothing.
    void RunEvent(int32_t index);
    int32_t get_PointIndex() const { return cursor.segment; }
    void ShowArea(int32_t index);
    void HideArea(int32_t index);
    void BreakArea(int32_t index);
    void SetAreaEffects(int32_t index, bool play);
    // The readers of the world: the ground height under the stage pose, and the distance
    // scrolled along the path (the dialogue's positions).
    float GetGroundHeight();
    float get_ScrolledDistance() const { return scrolledDistance; }

    // [SECTION] placement data
    void LoadStageData(int32_t subStage);
    // Takes bytes as the stage data after checking them (null: none); named for the log.
    void SetStageData(Ref<Array<uint8_t>> bytes, Ref<System::String> name);
    void SeekStageData(bool skipEqual);
    void SpawnDue();
    bool SpawnRecord(int32_t record, int32_t parts, int32_t behaviours, Ref<Actor>& enemy);

    // Fields in declaration order.
    Ref<PointListener> pointListener;
    Ref<VorlaEngine::Transform> stageRoot;
    Ref<StageScenery> scenery;
    int32_t stageNumber;
    int32_t subStageNumber;
    Ref<Array<uint8_t>> stageData;
    int32_t stageDataLength;
    int32_t readOffset;
    Ref<Array<int32_t>> dataHeader; // 5
    int32_t waitMode;
    float waitRemaining;
    float scrollTime;
    float scrolledDistance;
    Ref<MovePath> cameraPath;
    MovePath::Cursor cursor;
    Ref<ItemAction<Ref<Actor>>> enemyShiftAction;
    Ref<ItemAction<Ref<Actor>>> effectShiftAction;
    TimedTween playerValueTween;
    float playerValue;
    TimedTween speedTween;
    float speedMultiplier;
    DeltaTween easedMove;
    int32_t loopCounter;
    // The running effects of the path point events (their classes come with them).
    Ref<System::Object> scrollingOverlay;
    Ref<System::Object> spriteFader;
    Ref<Array<Ref<System::Object>>> playerBurst; // 1
    Ref<System::Object> playerModeSequence;
    Vector3 jumpShift;
    Ref<System::Object> pendingPoint;
    int32_t pendingPointIndex;
    bool active;
    bool scrolling;
    bool waiting;
    Vector3 frameDisplacement;
    float totalScrollTime;
    float progress;
    float depthValue;
    Ref<VorlaEngine::Light> mainLight;
    Ref<VorlaEngine::Transform> mainLightTransform;
    // Records of the stage data that passed the load's checks (the reads stop there).
    int32_t checkedRecords;
    // Index of the record at the read offset.
    int32_t readRecord;
    // The data's name in the log ("stage1_1").
    Ref<System::String> dataName;
    // A numbered event without a record was logged (only the first is).
    bool missingEventLogged;

    // ---- internal ----
    float UpdateWait(float dt);
    float UpdateEasedMove(float t);
    void Advance(float dt);
    void ShiftEnemy(Ref<Actor> enemy);
    void ShiftEffect(Ref<Actor> actor);

private:
    void Release();
    // A bounds-checked read of the stage data (the index error past its end).
    int32_t ReadInt(int64_t at);
    float ReadFloat(int64_t at);
    // A record's full size from its counts (checked at load).
    int64_t RecordSize(int32_t at);
};

} // namespace Game::InGame
