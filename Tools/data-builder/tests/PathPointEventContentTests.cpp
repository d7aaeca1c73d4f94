// The game's own content: each stage scene, built from Content/ and loaded back through the
// persistent manager, carries its camera path's point records, which the path takes as its
// point tags on Awake; a record's unset fields hold the values of a new record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/PathPointEvent.h"
#include "Game/InGame/stage/PathPointEventList.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Tools/data-builder/BootGame.h"
#include "Tools/data-builder/content/ContentBuild.h"

namespace {

using Game::InGame::PathPointEvent;
using Game::InGame::PathPointEventList;
namespace fs = std::filesystem;

// The build index of stage 1's scene in Content/data.json.
constexpr int kFirstStageLevel = 5;

PathPointEventList* ListOf(Object* object)
{
    auto* behaviour = dynamic_cast<::ScriptBehaviour*>(object);
    return behaviour != nullptr
               ? dynamic_cast<PathPointEventList*>(static_cast<TarnicObject*>(behaviour->GetInstance()))
               : nullptr;
}

} // namespace

TEST(PathPointEventContent, EveryStageCarriesItsScriptOnItsCameraPath)
{
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
    AddGameAssembly(GetManagedTestDomainManager());
    std::string pattern = (fs::temp_directory_path() / "vorla-point-content-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path data = fs::path(pattern) / "Data";
    fs::create_directories(data);
    std::string error;
    {
        ContentBuild build;
        ASSERT_TRUE(build.Load(VORLA_CONTENT_FOLDER, &error)) << error;
        ASSERT_TRUE(build.Write(data.string(), &error)) << error;
    }
    Ref<PathPointEvent> fresh = TarnicNew<PathPointEvent>();
    for (int stage = 1; stage <= 5; ++stage) {
        SCOPED_TRACE(stage);
        const std::string level = (data / ("level" + std::to_string(kFirstStageLevel + stage - 1))).string();
        ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(level.c_str()));
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(level.c_str(), ids);
        PathPointEventList* list = nullptr;
        for (int32_t id : ids)
            if (PathPointEventList* found = ListOf(Object::IDToPointer(id)))
                list = found;
        ASSERT_NE(nullptr, list);
        ASSERT_TRUE(list->path);
        const int32_t points = list->path->get_PointCount();
        ASSERT_TRUE(list->events);
        ASSERT_EQ(points, list->events->GetLength());
        list->Awake();
        ASSERT_TRUE(list->path->pointTags);
        ASSERT_EQ(points, list->path->pointTags->GetLength());
        for (int32_t i = 0; i < points; ++i)
            EXPECT_EQ(list->events[i].Get(), list->path->pointTags[i].Get());

        Ref<PathPointEvent> entry = list->events[0];
        EXPECT_TRUE(entry->enabled && entry->playerModeSwitch);
        EXPECT_EQ(0, entry->playerMode);
        Ref<PathPointEvent> speed = list->events[1];
        EXPECT_TRUE(speed->speedSwitch);
        EXPECT_EQ(3, speed->speedPoints);
        Ref<PathPointEvent> wait = list->events[2];
        // Stages 1 and 5 bring their mid-stage boss at point 2; the others by their placement
        // records or later points, so their point-2 waits spawn nothing. Stage 5's camera holds
        // there through boss J's fight: with 2 s it reached the boss warning during the fight
        // and boss E came in beside boss J. (A wait for the enemies to be gone never ends: boss
        // J's launched enemy stays.)
        EXPECT_TRUE(wait->waitSwitch);
        EXPECT_EQ(stage == 1 || stage == 5, wait->spawnSwitch);
        EXPECT_EQ(0, wait->waitMode);
        EXPECT_FLOAT_EQ(stage == 5 ? 32 : 2, wait->waitTime);
        EXPECT_TRUE(list->events[4]->fogSwitch && list->events[4]->fogOn);
        Ref<PathPointEvent> overlay = list->events[5];
        EXPECT_TRUE(overlay->overlaySwitch);
        EXPECT_EQ(2, overlay->overlayLayers);
        EXPECT_FLOAT_EQ(1, overlay->overlayDuration);
        Ref<PathPointEvent> loop = list->events[6];
        EXPECT_TRUE(loop->loopSwitch && loop->playerEffectSwitch);
        EXPECT_EQ(PathPointEvent::kLoopWhileClock, loop->loopMode);
        EXPECT_EQ(20, loop->burstCount);
        EXPECT_TRUE(list->events[points - 3]->bossDisplaySwitch);
        EXPECT_TRUE(list->events[points - 2]->waitSwitch);
        // Stage 1's turrets stay where they are placed and its boss is an active enemy too: the
        // wait before its path's end is timed, so the camera reaches the end and the fight opens.
        EXPECT_EQ(stage == 1 ? 0 : 1, list->events[points - 2]->waitMode);
        if (stage == 3) {
            // Boss H comes at point 9 and leaves at point 19, before boss C's warning; between
            // them only the set piece's holds (points 19, 20, 28, 30 and 32, which its line-up's
            // falls end) stop the scroll.
            ASSERT_LT(32, points - 3);
            Ref<PathPointEvent> midBoss = list->events[9];
            EXPECT_TRUE(midBoss->spawnSwitch);
            EXPECT_EQ(56, Game::InGame::DirectionTable::GetStatics().tenValues[midBoss->spawnIndex]);
            for (int32_t i = 3; i < points - 3; ++i) {
                const bool hold = i == 19 || i == 20 || i == 28 || i == 30 || i == 32;
                EXPECT_FALSE(list->events[i]->bossDisplaySwitch) << i;
                EXPECT_EQ(hold, list->events[i]->waitSwitch) << i;
                if (hold)
                    EXPECT_EQ(2, list->events[i]->waitMode) << i;
            }
        }
        // The last point sets nothing: a new record's values.
        Ref<PathPointEvent> last = list->events[points - 1];
        EXPECT_EQ(fresh->keepBullets, last->keepBullets);
        EXPECT_FLOAT_EQ(fresh->speedMultiplier, last->speedMultiplier);
        EXPECT_EQ(fresh->loopMode, last->loopMode);
        EXPECT_EQ(fresh->loopCount, last->loopCount);
        EXPECT_FLOAT_EQ(fresh->farClip, last->farClip);
        EXPECT_FLOAT_EQ(fresh->shadowDistance, last->shadowDistance);
        EXPECT_EQ(fresh->showAreaIndex, last->showAreaIndex);
        EXPECT_FLOAT_EQ(fresh->fogStart, last->fogStart);
        EXPECT_FLOAT_EQ(fresh->fogEnd, last->fogEnd);
        EXPECT_FLOAT_EQ(fresh->fogColor.a, last->fogColor.a);
        EXPECT_FLOAT_EQ(fresh->overlayColor.r, last->overlayColor.r);
        EXPECT_EQ(fresh->spriteShadows, last->spriteShadows);
        EXPECT_EQ(fresh->overlayFlag, last->overlayFlag);
        EXPECT_EQ(fresh->spawnIndex, last->spawnIndex);
        EXPECT_FALSE(last->waitSwitch || last->loopSwitch || last->bossDisplaySwitch);
        for (int32_t id : ids) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        GetPersistentManager().UnloadStream(level.c_str(), true);
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}
