// Feeds a damaged stored list of camera-path point records (the list's script object and its
// script) to the persistent manager, hands the records to a ten-point straight camera path
// as its Awake does, and scrolls a stage environment along the path for ten seconds at the
// fixed step, so that every stored switch, mode, index and count goes through the point
// handler. The pools are absent: an action that needs one raises the null-reference error,
// and an index outside its table the index error, which the handler logs with the point's
// index or the harness takes as a script invocation would. With VORLA_FUZZ_WRITE_SEEDS=<folder>
// the start-up writes the seeds there (a stage's script, loops and moves, bad indices).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/PathPointEvent.h"
#include "Game/InGame/stage/PathPointEventList.h"
#include "Game/InGame/stage/StageArea.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/time/FixedStep.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/StoredBehaviourFile.h"
#include "Platform/tarnic/TarnicException.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace {

using Game::InGame::MovePath;
using Game::InGame::PathPointEvent;
using Game::InGame::PathPointEventList;
using Game::InGame::StageEnvironment;

constexpr int32_t kPoints = 10;
constexpr int32_t kFrames = 600;

Ref<PathPointEvent> Record()
{
    Ref<PathPointEvent> e = TarnicNew<PathPointEvent>();
    e->enabled = true;
    return e;
}

bool WriteList(const std::string& path, const std::vector<Ref<PathPointEvent>>& records)
{
    return WriteStoredBehaviourFile(path, PathPointEventList::StaticClass(), [&](TarnicObject& instance) {
        if (PathPointEventList* list = dynamic_cast<PathPointEventList*>(&instance)) {
            list->events = Array<Ref<PathPointEvent>>::New(static_cast<int32_t>(records.size()));
            for (size_t i = 0; i < records.size(); ++i)
                list->events[static_cast<int32_t>(i)] = records[i];
        }
    });
}

void WriteSeeds(const std::string& folder)
{
    std::vector<Ref<PathPointEvent>> script;
    for (int32_t i = 0; i < kPoints; ++i)
        script.push_back(Record());
    script[1]->speedSwitch = true;
    script[1]->speedMultiplier = 1.5f;
    script[1]->speedPoints = 3;
    script[2]->waitSwitch = true;
    script[2]->waitTime = 0.5f;
    script[4]->fogSwitch = script[4]->fogOn = true;
    script[6]->loopSwitch = true;
    script[6]->loopMode = 0;
    script[6]->loopCount = 2;
    script[6]->loopPointsBack = 2;

    std::vector<Ref<PathPointEvent>> moves;
    for (int32_t i = 0; i < 4; ++i)
        moves.push_back(Record());
    moves[1]->moveSwitch = true;
    moves[1]->movePoints = 3;
    moves[2]->moveSwitch = true;
    moves[2]->moveDuration = 1.0f;
    moves[2]->movePoints = -1;
    moves[3]->loopSwitch = true;
    moves[3]->loopMode = 7;
    moves[3]->loopPointsBack = 1;

    std::vector<Ref<PathPointEvent>> bad;
    for (int32_t i = 0; i < 3; ++i)
        bad.push_back(Record());
    bad[0]->speedSwitch = true;
    bad[0]->speedPoints = 40;
    bad[1]->showAreaSwitch = true;
    bad[1]->showAreaIndex = -3;
    bad[2]->loopSwitch = true;
    bad[2]->loopPointsBack = 9;
    bad[2]->loopCount = -1;

    const struct
    {
        const char* name;
        const std::vector<Ref<PathPointEvent>>& records;
    } seeds[] = {{"stage-script", script}, {"moves-and-loops", moves}, {"bad-indices", bad}};
    for (const auto& seed : seeds) {
        if (!WriteList(folder + "/" + seed.name, seed.records))
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
    }
}

// Kept across inputs: the path, the scenery and the controller the stage environment uses.
Ref<MovePath> gPath;
Ref<Game::InGame::StageScenery> gScenery;
Ref<Game::InGame::InGameControl> gControl;

void Prepare()
{
    Ref<VorlaEngine::GameObject> holder = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Stage"));
    gPath = holder->AddComponent<MovePath>();
    StageTests::FillStraightPath(*gPath, kPoints, 100);
    gScenery = holder->AddComponent<Game::InGame::StageScenery>();
    gScenery->speed = 630;
    gScenery->cameraPath = gPath;
    gScenery->areas = Array<Ref<Game::InGame::StageArea>>::New(0);
    gControl = TarnicNew<Game::InGame::InGameControl>();
    gControl->backgroundCamera = holder->AddComponent<VorlaEngine::Camera>();
}

void Scroll(Ref<Array<Ref<PathPointEvent>>> events)
{
    Ref<PathPointEventList> list = TarnicNew<PathPointEventList>();
    list->path = gPath;
    list->events = events;
    list->Awake();
    Ref<StageEnvironment> env = TarnicNew<StageEnvironment>();
    env->scenery = gScenery;
    env->cameraPath = gPath;
    env->active = env->scrolling = true;
    gPath->pointReached = TarnicNewDelegate<MovePath::PointReached, &StageEnvironment::ApplySettings>(env);
    Game::InGame::InGameSystem::Statics& hub = Game::InGame::InGameSystem::GetStatics();
    hub.control = gControl;
    hub.stageEnvironment = env;
    for (int32_t frame = 0; frame < kFrames && env->scrolling; ++frame) {
        try {
            env->Update(Game::kTick);
        } catch (const TarnicExceptionWrapper&) {
            // What a script invocation would log; the next frame goes on.
        }
    }
    hub.stageEnvironment = nullptr;
    hub.control = nullptr;
    gPath->pointReached = nullptr;
}

void Play(const std::string& file)
{
    for (int64_t local = 1; local <= 2; ++local) {
        ::ScriptBehaviour* read = dynamic_cast<::ScriptBehaviour*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(file.c_str(), local)));
        PathPointEventList* list =
            read != nullptr ? dynamic_cast<PathPointEventList*>(static_cast<TarnicObject*>(read->GetInstance()))
                            : nullptr;
        if (list != nullptr)
            Scroll(list->events);
    }
}

} // namespace

VORLA_STORED_ASSET_FUZZ_TARGET(
    {.name = "path-point-events", .writeSeeds = &WriteSeeds, .prepare = &Prepare, .play = &Play});
