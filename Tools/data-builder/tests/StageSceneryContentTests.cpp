// The game's own content: each of the five stage scenes, built from Content/ and loaded back
// through the persistent manager, holds its scenery root tagged "StageScenery" with the
// camera path, three air and three ground paths, the main light and four load areas whose
// normal and broken meshes pair up, the scenery layers and a particle system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/PathPointEvent.h"
#include "Game/InGame/stage/PathPointEventList.h"
#include "Game/InGame/stage/SceneryLayer.h"
#include "Game/InGame/stage/StageArea.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/stage/StageSetPiece.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Tools/data-builder/BootGame.h"
#include "Tools/data-builder/content/ContentBuild.h"

namespace {

using Game::InGame::MovePath;
using Game::InGame::PathPointEvent;
using Game::InGame::PathPointEventList;
using Game::InGame::SceneryLayer;
using Game::InGame::StageArea;
using Game::InGame::StageScenery;
using Game::InGame::StageSetPiece;
namespace fs = std::filesystem;

// The build index of stage 1's scene in Content/data.json.
constexpr int kFirstStageLevel = 5;

template <class T> T* InstanceOf(Object* object)
{
    auto* behaviour = dynamic_cast<::ScriptBehaviour*>(object);
    return behaviour != nullptr ? dynamic_cast<T*>(static_cast<TarnicObject*>(behaviour->GetInstance())) : nullptr;
}

} // namespace

TEST(StageSceneryContent, EveryStageSceneHoldsItsScenery)
{
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
    AddGameAssembly(GetManagedTestDomainManager());
    std::string pattern = (fs::temp_directory_path() / "vorla-stage-content-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path data = fs::path(pattern) / "Data";
    fs::create_directories(data);
    std::string error;
    {
        ContentBuild build;
        ASSERT_TRUE(build.Load(VORLA_CONTENT_FOLDER, &error)) << error;
        ASSERT_TRUE(build.Write(data.string(), &error)) << error;
    }
    for (int stage = 1; stage <= 5; ++stage) {
        SCOPED_TRACE(stage);
        const std::string level = (data / ("level" + std::to_string(kFirstStageLevel + stage - 1))).string();
        ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(level.c_str()));
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(level.c_str(), ids);
        StageScenery* scenery = nullptr;
        PathPointEventList* pointEvents = nullptr;
        StageSetPiece* setPiece = nullptr;
        const GameObject* setPieceHolder = nullptr;
        int32_t layers = 0, particles = 0;
        for (int32_t id : ids) {
            Object* object = Object::IDToPointer(id);
            if (StageScenery* found = InstanceOf<StageScenery>(object)) {
                scenery = found;
                const GameObject* holder = static_cast<::ScriptBehaviour*>(object)->GetGameObjectPtr();
                ASSERT_NE(nullptr, holder);
                EXPECT_EQ(kStageSceneryTagNumber, holder->GetTag());
            }
            if (PathPointEventList* found = InstanceOf<PathPointEventList>(object))
                pointEvents = found;
            layers += InstanceOf<SceneryLayer>(object) != nullptr;
            if (StageSetPiece* found = InstanceOf<StageSetPiece>(object)) {
                setPiece = found;
                setPieceHolder = static_cast<::ScriptBehaviour*>(object)->GetGameObjectPtr();
            }
            particles += dynamic_cast<ParticleSystem*>(object) != nullptr;
        }
        ASSERT_NE(nullptr, scenery);
        EXPECT_FLOAT_EQ(350, scenery->speed);
        EXPECT_FLOAT_EQ(1000, scenery->viewDistance);
        EXPECT_FLOAT_EQ(80, scenery->nearClip);
        EXPECT_TRUE(scenery->mainLight);
        ASSERT_TRUE(scenery->cameraPath);
        const int32_t points = scenery->cameraPath->get_PointCount();
        // Stages 2 and 3 carry their mid-stage bosses' points (G's 11, 15, 16; H's 19) and the
        // boss warning after them; stage 3 also its set piece's holds up to point 32.
        EXPECT_GE(points, 8);
        EXPECT_LE(points, 40);
        EXPECT_EQ((points - 1) * 5, scenery->cameraPath->sampleParams->GetLength());
        EXPECT_FLOAT_EQ(1, scenery->cameraPath->GetPointKey(points - 1));
        ASSERT_EQ(3, scenery->airPathCount);
        ASSERT_EQ(3, scenery->groundPathCount);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(scenery->airPaths[i]);
            EXPECT_TRUE(scenery->groundPaths[i]);
        }
        ASSERT_EQ(4, scenery->areaCount);
        for (int32_t i = 0; i < 4; ++i) {
            Ref<StageArea> area = scenery->areas[i];
            ASSERT_TRUE(area);
            ASSERT_TRUE(area->normalMeshes && area->brokenMeshes);
            EXPECT_EQ(area->normalMeshes->GetLength(), area->brokenMeshes->GetLength());
            EXPECT_GT(area->normalMeshes->GetLength(), 0);
        }
        EXPECT_EQ(3, layers) << "the ground, the clouds and the sign";
        // Stage 3's set piece rises in area 2 with its own effect beside the smoke.
        EXPECT_EQ(stage == 3 ? 2 : 1, particles);
        EXPECT_EQ(stage == 3, setPiece != nullptr);
        if (setPiece != nullptr) {
            EXPECT_TRUE(setPiece->effect);
            // Its last enemy waits out the escorts of enemy-pool rows 69 and 70.
            ASSERT_TRUE(setPiece->escortRows);
            ASSERT_EQ(2, setPiece->escortRows->GetLength());
            EXPECT_EQ(69, setPiece->escortRows[0]);
            EXPECT_EQ(70, setPiece->escortRows[1]);
            ASSERT_NE(nullptr, setPieceHolder);
            const Transform* up = setPieceHolder->GetTransform();
            while (up != nullptr && up->GetParent() != nullptr &&
                   up->GetGameObjectPtr()->GetName() != std::string("Area 2"))
                up = up->GetParent();
            ASSERT_NE(nullptr, up);
            EXPECT_EQ(std::string("Area 2"), up->GetGameObjectPtr()->GetName()) << "the set piece is area 2's object";
        }
        if (stage == 3) {
            // The set piece's course: area 2 shows before its first hold; the scroll holds
            // (until an enemy of the line-up falls) at points 19 and 20 (gunship, wreck: point
            // 20 then switches the battery's form), 28 (battery; the wing battery switches
            // there), 30 (the wing battery, which the piece itself defeats) and 32 (the target,
            // once the escorts are gone); the boss warning and the wait for an empty pool
            // follow, so that boss C still comes in.
            ASSERT_NE(nullptr, pointEvents);
            ASSERT_TRUE(pointEvents->events);
            ASSERT_EQ(points, pointEvents->events->GetLength());
            std::vector<int32_t> holds, areaTwo, warnings, emptyWaits;
            for (int32_t i = 0; i < points; ++i) {
                Ref<PathPointEvent> e = pointEvents->events[i];
                ASSERT_TRUE(e);
                if (!e->enabled)
                    continue;
                if (e->waitSwitch && e->waitMode == 2)
                    holds.push_back(i);
                if (e->waitSwitch && e->waitMode == 1)
                    emptyWaits.push_back(i);
                if (e->showAreaSwitch && e->showAreaIndex == 2)
                    areaTwo.push_back(i);
                if (e->bossDisplaySwitch)
                    warnings.push_back(i);
            }
            EXPECT_EQ((std::vector<int32_t>{19, 20, 28, 30, 32}), holds);
            ASSERT_EQ(1u, areaTwo.size());
            EXPECT_LT(areaTwo[0], 19);
            ASSERT_EQ(1u, warnings.size());
            EXPECT_GT(warnings[0], 32);
            ASSERT_EQ(1u, emptyWaits.size());
            EXPECT_GT(emptyWaits[0], warnings[0]);
            EXPECT_LT(emptyWaits[0], points - 1);
        }
        for (int32_t id : ids) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        GetPersistentManager().UnloadStream(level.c_str(), true);
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}
