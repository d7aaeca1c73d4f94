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
        // boss warning after them.
        EXPECT_GE(points, 8);
        EXPECT_LE(points, 24);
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
        for (int32_t id : ids) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        GetPersistentManager().UnloadStream(level.c_str(), true);
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}
