#include "Game/InGame/stage/StageEnvironment.h"

#include <cstring>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/stage/IPlacedEnemy.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/actors/ListCallables.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sound/SoundService.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/TextAsset.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Light.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

constexpr int32_t kClearSkybox = 1;
constexpr int32_t kClearSolidColor = 2;
constexpr float kMoveThreshold = 1e-5f;

void LogPlacement(const char* format, Ref<System::Object> a, Ref<System::Object> b)
{
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
    args[0] = a;
    args[1] = b;
    VorlaEngine::Debug::LogError(System::String::Format(tarnic_string_new(format), args));
}

} // namespace

StageEnvironment::StageEnvironment()
{
    subStageNumber = 1;
    dataHeader = Array<int32_t>::New(5);
    speedMultiplier = 1.0f;
    playerBurst = Array<Ref<System::Object>>::New(1);
}

// ---- lifecycle ----

void StageEnvironment::Initialize()
{
    stageRoot = InGameSystem::GetStatics().control->stageRoot;
    enemyShiftAction = TarnicNewDelegate<ItemAction<Ref<Actor>>, &StageEnvironment::ShiftEnemy>(this);
    effectShiftAction = TarnicNewDelegate<ItemAction<Ref<Actor>>, &StageEnvironment::ShiftEffect>(this);
}

void StageEnvironment::Setup()
{
    Ref<SaveData> save = FrameworkServices::GetSaveData();
    stageNumber = save->stage;
    // The save keeps no second selector: every stage has one placement file.
    subStageNumber = 1;
    Ref<VorlaEngine::GameObject> root =
        VorlaEngine::GameObject::FindGameObjectWithTag(tarnic_string_new(StageScenery::kTag));
    scenery = root->GetComponent<StageScenery>();
    scenery->Setup();
    cameraPath = scenery->cameraPath;
    cameraPath->pointReached = TarnicNewDelegate<MovePath::PointReached, &StageEnvironment::ApplySettings>(this);

    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    VorlaEngine::RenderSettings::set_skybox(scenery->skybox);
    control->backgroundCamera->set_clearFlags(VorlaEngine::Object::op_Implicit(scenery->skybox) ? kClearSkybox
                                                                                                : kClearSolidColor);
    control->backgroundCamera->set_backgroundColor(scenery->backgroundColor);
    mainLight = scenery->mainLight;
    mainLightTransform = mainLight->get_transform();
    mainLight->set_shadowCustomResolution(GameConfig::GetStatics().shadowResolutions[save->qualityLevel]);
    missingEventLogged = false;

    LoadStageData(subStageNumber);
    active = true;
    control->backgroundCamera->set_farClipPlane(scenery->viewDistance);
    VorlaEngine::QualitySettings::set_shadowDistance(scenery->viewDistance);
    const Vector3 a = scenery->startAngles;
    control->SetStagePose(scenery->startPosition, Quaternion::Euler(a.x, a.y, a.z));
    control->UpdateCamera(0);
    scenery->ShowAll();
}

void StageEnvironment::Restart()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    VorlaEngine::RenderSettings::set_fog(false);
    VorlaEngine::QualitySettings::set_shadowDistance(kDefaultShadowDistance);
    cursor.Reset();
    control->SetStagePose(cameraPath->get_StartPoint(), cameraPath->get_StartRotation());
    control->UpdateCamera(0);
    scrolling = false;
    waiting = false;
    pendingPoint = nullptr;
    pendingPointIndex = 0;
    scrollTime = 0;
    scrolledDistance = 0;
    progress = 0;
    totalScrollTime = 0;
    SeekStageData(false);
    cursor.Reset();
    scenery->HideAll();
    control->SetBehaviourEnabled(false);
    playerValueTween = TimedTween();
    playerValue = 0;
    speedTween = TimedTween(0, 0, 1.0f, 0, 0);
    speedMultiplier = 1.0f;
    easedMove = DeltaTween();
    loopCounter = 0;
    depthValue = kRestartDepth;
    frameDisplacement = Vector3(0, 0, 0);
    jumpShift = Vector3(0, 0, 0);
    scrollingOverlay = nullptr;
    spriteFader = nullptr;
    playerBurst[0] = nullptr;
    playerModeSequence = nullptr;
}

void StageEnvironment::StartScroll()
{
    scrolling = true;
    Update(0);
    const int32_t cue = GameConfig::GetStatics().stageMusic[stageNumber - 1];
    if (Ref<SoundService> sound = FrameworkServices::GetStatics().sound)
        sound->PlayBgm(1, cue);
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
        Ref<InGameControl> control = InGameSystem::GetStatics().control;
        control->SetStagePose(cursor.position, cursor.rotation);
        control->cameraMovesVertically = VorlaEngine::Mathf::Abs(frameDisplacement.y) > kMoveThreshold;
        // The player value's receiver comes with the player's modes; the tween runs here.
        playerValueTween.Evaluate(playerValue, progress);
        speedTween.Evaluate(speedMultiplier, progress);
        SpawnDue();
    }
    scenery->UpdateAreas(dt);
}

void StageEnvironment::Shutdown()
{
    stageRoot = nullptr;
    enemyShiftAction = nullptr;
    effectShiftAction = nullptr;
    Release();
}

void StageEnvironment::Release()
{
    if (!active)
        return;
    VorlaEngine::RenderSettings::set_skybox(nullptr);
    VorlaEngine::RenderSettings::set_fog(false);
    VorlaEngine::QualitySettings::set_shadowDistance(kDefaultShadowDistance);
    scenery->Release();
    scenery = nullptr;
    cameraPath = nullptr;
    stageData = nullptr;
    stageDataLength = 0;
    checkedRecords = 0;
    scrollingOverlay = nullptr;
    spriteFader = nullptr;
    mainLight = nullptr;
    mainLightTransform = nullptr;
    playerBurst[0] = nullptr;
    playerModeSequence = nullptr;
    active = false;
}

// ---- scroll ----

float StageEnvironment::UpdateWait(float dt)
{
    if (!waiting)
        return dt;
    switch (waitMode) {
    case 0:
        waitRemaining -= dt;
        if (waitRemaining > 0)
            return 0;
        {
            // The part of the frame the wait still took: the camera moves by the rest of it.
            const float left = waitRemaining + dt;
            Apply();
            return left;
        }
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
    const float eased = easedMove.Update(overflow, t);
    scrollTime = eased * cameraPath->get_Length() / scenery->speed;
    return overflow;
}

void StageEnvironment::Advance(float dt)
{
    const float length = cameraPath->get_Length();
    scrollTime += dt;
    scrolledDistance = scrollTime * scenery->speed;
    progress = VorlaEngine::Mathf::Clamp01(scrolledDistance / length);
    if (scrolledDistance > length)
        scrolling = false;
    const float before = progress;
    const Vector3 from = cursor.position;
    cameraPath->Advance(cursor, progress);
    frameDisplacement = cursor.position - from;
    if (progress != before) {
        // A wait, loop or jump moved the camera: the placements and the ground objects follow.
        // The jump is measured from where the frame's travel would have put the camera (the
        // path's point at the progress before the handler changed it), so that a ground
        // object keeps its place on screen; the first advance already stands at the new
        // progress, off its segment.
        SeekStageData(false);
        const bool callbacks = cameraPath->callbacksEnabled;
        cameraPath->callbacksEnabled = false;
        const Vector3 at = cameraPath->GetPositionAt(before);
        cameraPath->callbacksEnabled = callbacks;
        cameraPath->Advance(cursor, progress);
        jumpShift = cursor.position - at;
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.enemyPool->ForEachActive(enemyShiftAction);
        s.effectPool->ForEachActive(effectShiftAction);
    }
}

// ApplySettings, the point handler, and RunEvent are in PathPointEvent.cpp with the point
// records.

void StageEnvironment::Apply()
{
    waiting = false;
    if (pendingPoint) {
        progress = ApplySettings(nullptr, pendingPoint, pendingPointIndex, progress);
        pendingPoint = nullptr;
    }
}

void StageEnvironment::Hold()
{
    if (waiting)
        return;
    waiting = true;
    waitMode = 2;
}

float StageEnvironment::GetPointTime(int32_t index)
{
    const float scaled = cameraPath->GetPointDistance(index);
    return (scrolledDistance - scaled) / (scenery->speed * speedMultiplier);
}

void StageEnvironment::ShowArea(int32_t index)
{
    scenery->ShowArea(index);
}

void StageEnvironment::HideArea(int32_t index)
{
    scenery->HideArea(index);
}

void StageEnvironment::BreakArea(int32_t index)
{
    scenery->BreakArea(index);
}

void StageEnvironment::SetAreaEffects(int32_t index, bool play)
{
    scenery->SetAreaEffects(index, play);
}

float StageEnvironment::GetGroundHeight()
{
    return InGameSystem::GetStatics().control->stagePosition.y - depthValue;
}

void StageEnvironment::ShiftEnemy(Ref<Actor> enemy)
{
    PartsEnemy* parts = dynamic_cast<PartsEnemy*>(enemy.Get());
    if (parts == nullptr || !parts->HasFlag(kGroundAttached) || parts->HasFlag(PartsEnemy::kDestroyed))
        return;
    const Vector3 p = enemy->m_LocalPosition + jumpShift;
    enemy->SetPosition(p.x, p.y, p.z);
}

void StageEnvironment::ShiftEffect(Ref<Actor> actor)
{
    if (actor->IsAttached() || actor->GetLayer() != kGroundEffectLayer)
        return;
    const Vector3 p = actor->m_LocalPosition + jumpShift;
    actor->SetPosition(p.x, p.y, p.z);
}

// ---- placement data ----

int32_t StageEnvironment::ReadInt(int64_t at)
{
    if (!stageData || at < 0 || at > static_cast<int64_t>(stageData->GetLength()) - 4)
        return stageData[-1]; // the index error: nothing outside the data is read
    const uint8_t* p = stageData->Data() + at;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

float StageEnvironment::ReadFloat(int64_t at)
{
    const uint32_t bits = static_cast<uint32_t>(ReadInt(at));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int64_t StageEnvironment::RecordSize(int32_t at)
{
    return static_cast<int64_t>(dataHeader[2]) + static_cast<int64_t>(ReadInt(at + kPartCountAt)) * dataHeader[3] +
           static_cast<int64_t>(ReadInt(at + kBehaviourCountAt)) * dataHeader[4];
}

void StageEnvironment::LoadStageData(int32_t subStage)
{
    Ref<System::String> name =
        System::String::Format(tarnic_string_new(kStageDataFormat), TarnicBox(stageNumber), TarnicBox(subStage));
    Ref<VorlaEngine::TextAsset> asset = VorlaEngine::Resources::Load<VorlaEngine::TextAsset>(name);
    if (!VorlaEngine::Object::op_Implicit(asset))
        return;
    SetStageData(asset->get_bytes(), System::String::Format(tarnic_string_new(kStageLogFormat), TarnicBox(stageNumber),
                                                            TarnicBox(subStage)));
    SeekStageData(false);
    VorlaEngine::Resources::UnloadAsset(asset);
}

void StageEnvironment::SetStageData(Ref<Array<uint8_t>> bytes, Ref<System::String> name)
{
    stageData = nullptr;
    stageDataLength = 0;
    checkedRecords = 0;
    dataName = name;
    if (!bytes)
        return;
    // The header first: a bad one drops the data.
    const int64_t length = bytes->GetLength();
    stageData = bytes;
    stageDataLength = bytes->GetLength();
    const int32_t first = length >= kHeaderSize ? ReadInt(0) : -1;
    const int32_t count = length >= kHeaderSize ? ReadInt(4) : -1;
    if (length < kHeaderSize || first < kHeaderSize || first > length || count < 0 || ReadInt(8) < kMinRecordSize ||
        ReadInt(12) < kMinPartSize || ReadInt(16) < kMinBehaviourSize) {
        VorlaEngine::Debug::LogError(System::String::Format(tarnic_string_new("Stage data {0}: bad header"), name));
        stageData = nullptr;
        stageDataLength = 0;
        return;
    }
    for (int32_t i = 0; i < 5; ++i)
        dataHeader[i] = ReadInt(i * 4);

    // Then every record: it must fit in the bytes left with its entries, and its parts may
    // not claim more behaviour entries than it stores. The reads stop at the first bad one.
    int64_t at = first;
    int32_t good = 0;
    for (; good < count && at < length; ++good) {
        const char* fault = nullptr;
        int32_t parts = 0;
        int32_t behaviours = 0;
        if (at + dataHeader[2] > length) {
            fault = "Stage data {0}: record {1} is cut short";
        } else {
            parts = ReadInt(at + kPartCountAt);
            behaviours = ReadInt(at + kBehaviourCountAt);
            const int64_t size = parts < 0 || behaviours < 0 ? -1 : RecordSize(static_cast<int32_t>(at));
            if (size < 0)
                fault = "Stage data {0}: record {1} has a negative count";
            else if (size > length - at)
                fault = "Stage data {0}: record {1} is cut short";
            else {
                int64_t sum = 0;
                for (int32_t p = 0; p < parts; ++p)
                    sum +=
                        ReadInt(at + dataHeader[2] + static_cast<int64_t>(p) * dataHeader[3] + kPartBehaviourCountAt);
                // A negative count in a part would let the sum hide a larger one.
                for (int32_t p = 0; p < parts && fault == nullptr; ++p) {
                    if (ReadInt(at + dataHeader[2] + static_cast<int64_t>(p) * dataHeader[3] + kPartBehaviourCountAt) <
                        0)
                        fault = "Stage data {0}: record {1} has a negative count";
                }
                if (fault == nullptr && sum > behaviours)
                    fault = "Stage data {0}: record {1} claims more behaviour entries than it stores";
                if (fault == nullptr)
                    at += size;
            }
        }
        if (fault != nullptr) {
            LogPlacement(fault, name, TarnicBox(good));
            break;
        }
    }
    checkedRecords = good;
}

void StageEnvironment::SeekStageData(bool skipEqual)
{
    if (!stageData) {
        for (int32_t i = 0; i < 5; ++i)
            dataHeader[i] = 0;
        readOffset = 0;
        readRecord = 0;
        return;
    }
    readOffset = dataHeader[0];
    readRecord = 0;
    float trigger = 0;
    for (; readRecord < checkedRecords && readOffset < stageDataLength; ++readRecord) {
        const float at = ReadFloat(readOffset + kTriggerAt);
        if (at > 0)
            trigger = at;
        if (progress < trigger || (progress == trigger && !skipEqual))
            return;
        readOffset += static_cast<int32_t>(RecordSize(readOffset));
    }
}

void StageEnvironment::SpawnDue()
{
    if (!stageData)
        return;
    float trigger = 0;
    for (; readRecord < checkedRecords && readOffset < stageDataLength; ++readRecord) {
        const float at = ReadFloat(readOffset + kTriggerAt);
        if (at > 0)
            trigger = at;
        if (progress < trigger)
            return;
        const int32_t record = readOffset;
        readOffset += static_cast<int32_t>(RecordSize(record));
        if (ReadInt(record + kSpawnSwitchAt) > 0) {
            const int32_t parts = record + dataHeader[2];
            const int32_t behaviours = parts + ReadInt(record + kPartCountAt) * dataHeader[3];
            Ref<Actor> enemy;
            SpawnRecord(record, parts, behaviours, enemy);
        }
    }
}

bool StageEnvironment::SpawnRecord(int32_t record, int32_t parts, int32_t behaviours, Ref<Actor>& enemy)
{
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    if (s.control->get_ClockRunning() && ReadInt(record + kChildCountAt) == 0)
        return false;
    const int32_t kind = ReadInt(record + kKindAt);
    const float x = ReadFloat(record + kPositionAt);
    const float y = ReadFloat(record + kPositionAt + 4);
    const float z = ReadFloat(record + kPositionAt + 8);
    if (kind < 0 || !s.enemyPool->Spawn(kind, enemy, x, y, z))
        return false;
    IPlacedEnemy* placed = dynamic_cast<IPlacedEnemy*>(enemy.Get());
    if (placed == nullptr) {
        // Not a placement enemy: it goes back at once, and the error names the record.
        enemy->Kill();
        LogPlacement("Stage data {0}: record {1} names no placement enemy", dataName, TarnicBox(readRecord));
        enemy = nullptr;
        return false;
    }
    placed->ApplyEntry(stageData, record);
    const int32_t pathIndex = ReadInt(record + kPathIndexAt);
    const bool ground = ReadInt(record + kGroundSwitchAt) >= 1;
    Ref<MovePath> path;
    if (pathIndex >= 0) {
        Ref<Array<Ref<MovePath>>> paths = ground ? scenery->groundPaths : scenery->airPaths;
        if (!paths || pathIndex >= paths->GetLength()) {
            LogPlacement("Stage data {0}: record {1} names a path past the scenery's", dataName, TarnicBox(readRecord));
        } else {
            path = paths[pathIndex];
        }
    }
    if (ground)
        enemy->SetLocalRotation(
            Quaternion::AngleAxis(stageRoot->get_localEulerAngles().y, GameConfig::GetStatics().vectorUp));
    placed->StartMovement(stageData, record, path.Get());
    const bool guns = ReadInt(record + kGunsSwitchAt) > 0;
    const int32_t count = ReadInt(record + kPartCountAt);
    int32_t part = parts;
    int32_t behaviour = behaviours;
    for (int32_t i = 0; i < count; ++i) {
        placed->SetupGun(i, guns, stageData, part, behaviour);
        behaviour += ReadInt(part + kPartBehaviourCountAt) * dataHeader[4];
        part += dataHeader[3];
    }
    return true;
}

} // namespace Game::InGame

using Game::InGame::IPlacedEnemy;
using Game::InGame::StageEnvironment;

TARNIC_DEFINE_INTERFACE(Game::InGame::IPlacedEnemy, "Game.InGame", "IPlacedEnemy", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IPlacedEnemy, ApplyEntry);
    TARNIC_VIRTUAL_METHOD(b, IPlacedEnemy, StartMovement);
    TARNIC_VIRTUAL_METHOD(b, IPlacedEnemy, SetupGun);
})
TARNIC_DEFINE_DELEGATE(Game::InGame::StageEnvironment::PointListener, "Game.InGame", "StageEnvironment/PointListener")
TARNIC_DEFINE_CLASS(Game::InGame::StageEnvironment, "Game.InGame", "StageEnvironment", [](TarnicClassBuilder& b) {
    b.Field("pointListener", &StageEnvironment::pointListener);
    b.Field("stageRoot", &StageEnvironment::stageRoot);
    b.Field("scenery", &StageEnvironment::scenery);
    b.Field("stageNumber", &StageEnvironment::stageNumber);
    b.Field("subStageNumber", &StageEnvironment::subStageNumber);
    b.Field("stageData", &StageEnvironment::stageData);
    b.Field("stageDataLength", &StageEnvironment::stageDataLength);
    b.Field("readOffset", &StageEnvironment::readOffset);
    b.Field("dataHeader", &StageEnvironment::dataHeader);
    b.Field("waitMode", &StageEnvironment::waitMode);
    b.Field("waitRemaining", &StageEnvironment::waitRemaining);
    b.Field("scrollTime", &StageEnvironment::scrollTime);
    b.Field("scrolledDistance", &StageEnvironment::scrolledDistance);
    b.Field("cameraPath", &StageEnvironment::cameraPath);
    b.Field("cursor", &StageEnvironment::cursor);
    b.Field("enemyShiftAction", &StageEnvironment::enemyShiftAction);
    b.Field("effectShiftAction", &StageEnvironment::effectShiftAction);
    b.Field("playerValueTween", &StageEnvironment::playerValueTween);
    b.Field("playerValue", &StageEnvironment::playerValue);
    b.Field("speedTween", &StageEnvironment::speedTween);
    b.Field("speedMultiplier", &StageEnvironment::speedMultiplier);
    b.Field("easedMove", &StageEnvironment::easedMove);
    b.Field("loopCounter", &StageEnvironment::loopCounter);
    b.Field("scrollingOverlay", &StageEnvironment::scrollingOverlay);
    b.Field("spriteFader", &StageEnvironment::spriteFader);
    b.Field("playerBurst", &StageEnvironment::playerBurst);
    b.Field("playerModeSequence", &StageEnvironment::playerModeSequence);
    b.Field("jumpShift", &StageEnvironment::jumpShift);
    b.Field("pendingPoint", &StageEnvironment::pendingPoint);
    b.Field("pendingPointIndex", &StageEnvironment::pendingPointIndex);
    b.Field("active", &StageEnvironment::active);
    b.Field("scrolling", &StageEnvironment::scrolling);
    b.Field("waiting", &StageEnvironment::waiting);
    b.Field("frameDisplacement", &StageEnvironment::frameDisplacement);
    b.Field("totalScrollTime", &StageEnvironment::totalScrollTime);
    b.Field("progress", &StageEnvironment::progress);
    b.Field("depthValue", &StageEnvironment::depthValue);
    b.Field("mainLight", &StageEnvironment::mainLight);
    b.Field("mainLightTransform", &StageEnvironment::mainLightTransform);
    b.Field("checkedRecords", &StageEnvironment::checkedRecords);
    b.Field("readRecord", &StageEnvironment::readRecord);
    b.Field("dataName", &StageEnvironment::dataName);
    b.Field("missingEventLogged", &StageEnvironment::missingEventLogged);
    TarnicAddConstructor<StageEnvironment>(b);
    TARNIC_METHOD(b, StageEnvironment, Initialize);
    TARNIC_METHOD(b, StageEnvironment, Setup);
    TARNIC_METHOD(b, StageEnvironment, Restart);
    TARNIC_METHOD(b, StageEnvironment, StartScroll);
    TARNIC_METHOD(b, StageEnvironment, Update);
    TARNIC_METHOD(b, StageEnvironment, Shutdown);
    TARNIC_METHOD(b, StageEnvironment, ApplySettings);
    TARNIC_METHOD(b, StageEnvironment, Apply);
    TARNIC_METHOD(b, StageEnvironment, Hold);
    TARNIC_METHOD(b, StageEnvironment, StopScroll);
    TARNIC_METHOD(b, StageEnvironment, GetPointTime);
    TARNIC_METHOD(b, StageEnvironment, RunEvent);
    TARNIC_METHOD(b, StageEnvironment, get_PointIndex);
    TARNIC_METHOD(b, StageEnvironment, ShowArea);
    TARNIC_METHOD(b, StageEnvironment, HideArea);
    TARNIC_METHOD(b, StageEnvironment, BreakArea);
    TARNIC_METHOD(b, StageEnvironment, SetAreaEffects);
    TARNIC_METHOD(b, StageEnvironment, LoadStageData);
    TARNIC_METHOD(b, StageEnvironment, SeekStageData);
    TARNIC_METHOD(b, StageEnvironment, SpawnDue);
})
