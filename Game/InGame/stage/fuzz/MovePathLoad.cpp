// Feeds a damaged stored movement path (the path's script object and its script) to the
// persistent manager, read in file order, then walks it as the stage camera and the movers
// do: a fresh cursor with the point callback attached advanced forward past the end and back
// again, the single-parameter queries and the point queries. A damaged table raises the
// index error, which the harness takes as a script invocation would. With
// VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes the seeds there (five points with
// curved segments, all straight, two points, subdivisions 1).
#include <cstdint>
#include <cstdio>
#include <string>

#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/StoredBehaviourFile.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"

namespace {

using Game::InGame::MovePath;
using StageTests::PathTables;

bool WritePath(const std::string& path, const PathTables& tables, int32_t subdivisions)
{
    return WriteStoredBehaviourFile(path, MovePath::StaticClass(), [&](TarnicObject& instance) {
        if (MovePath* movePath = dynamic_cast<MovePath*>(&instance)) {
            StageTests::FillPath(*movePath, tables);
            movePath->subdivisions = subdivisions;
            movePath->callbacksEnabled = true;
        }
    });
}

void WriteSeeds(const std::string& folder)
{
    PathTables two = StageTests::MakeTables({0});
    two.points.resize(2);
    two.points[1].key = 1;
    two.params.resize(5);
    two.positions.resize(5);
    two.directions.resize(5);
    two.rotations.resize(5);
    PathTables coarse = StageTests::MakeTables({1});
    const struct
    {
        const char* name;
        PathTables tables;
        int32_t subdivisions;
    } seeds[] = {
        {"curved", StageTests::MakeTables({1, 3}), 4},
        {"straight", StageTests::MakeTables({}), 4},
        {"two-points", two, 4},
        {"subdivisions-1", coarse, 1},
    };
    for (const auto& seed : seeds) {
        if (!WritePath(folder + "/" + seed.name, seed.tables, seed.subdivisions))
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
    }
}

int32_t gCalls = 0;
float Reached(Ref<MovePath>, Ref<System::Object>, int32_t, float t)
{
    ++gCalls;
    return t;
}

void Walk(MovePath& path)
{
    path.pointReached = TarnicNewStaticDelegate<MovePath::PointReached, &Reached>();
    MovePath::Cursor cursor(-1, 0, 0);
    for (int32_t step = 0; step <= 24; ++step)
        path.Advance(cursor, static_cast<float>(step) / 20.0f);
    for (int32_t step = 24; step >= -2; step -= 3)
        path.Advance(cursor, static_cast<float>(step) / 20.0f);
    path.GetPositionAt(0.5f);
    path.GetCursorAt(2.0f);
    path.get_StartPoint();
    path.get_EndPoint();
    path.get_StartDirection();
    path.get_StartRotation();
    for (int32_t i = 0; i < path.get_PointCount(); ++i)
        path.GetPointDistance(i);
}

void Play(const std::string& file)
{
    for (int64_t local = 1; local <= 2; ++local) {
        ::ScriptBehaviour* read = dynamic_cast<::ScriptBehaviour*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(file.c_str(), local)));
        if (MovePath* path =
                read != nullptr ? dynamic_cast<MovePath*>(static_cast<TarnicObject*>(read->GetInstance())) : nullptr)
            Walk(*path);
    }
}

} // namespace

VORLA_STORED_ASSET_FUZZ_TARGET({.name = "move-path", .writeSeeds = &WriteSeeds, .play = &Play});
