// The game's own content: the pooled displays and items, built from Content/ and loaded back
// through the persistent manager, draw every renderer on the layer of the camera that shows
// them: the screen displays (the boss warning, the pause menu, its resume countdown, the stage
// clear results, the game over) on the screen layer, the field item and the score pop-up, which
// stand at field positions, on the field layer. A renderer left on layer 0 is culled by both
// and drawn by none of the play's cameras.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/InGame/effects/EffectLayers.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Tools/data-builder/BootGame.h"
#include "Tools/data-builder/content/ContentBuild.h"

namespace {

namespace fs = std::filesystem;
using Game::InGame::EffectLayers;

// Every renderer under `transform` whose object is off `layer`, by name.
void RenderersOffLayer(const Transform& transform, uint32_t layer, std::vector<std::string>& off)
{
    const GameObject& object = transform.GetGameObject();
    for (size_t i = 0; i < object.GetComponentCount(); ++i) {
        if (dynamic_cast<Renderer*>(object.GetComponentAtIndex(i)) != nullptr && object.GetLayer() != layer)
            off.push_back(object.GetName());
    }
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        RenderersOffLayer(*transform.GetChild(i), layer, off);
}

} // namespace

TEST(DisplayLayerContent, ThePooledDisplaysAndItemsDrawOnTheLayerOfTheirCamera)
{
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
    AddGameAssembly(GetManagedTestDomainManager());
    std::string pattern = (fs::temp_directory_path() / "vorla-display-layers-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path data = fs::path(pattern) / "Data";
    fs::create_directories(data);
    std::string error;
    {
        ContentBuild build;
        ASSERT_TRUE(build.Load(VORLA_CONTENT_FOLDER, &error)) << error;
        ASSERT_TRUE(build.Write(data.string(), &error)) << error;
    }
    const std::string resources = (data / "resources.assets").string();
    ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(resources.c_str()));
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    GetPersistentManager().GetInstanceIDsLoadedFromPath(resources.c_str(), ids);
    const struct
    {
        const char* name;
        int32_t layer;
    } displays[] = {{"Game.InGame.BossWarning", EffectLayers::kScreenLayer},
                    {"Game.InGame.PauseMenu", EffectLayers::kScreenLayer},
                    {"Game.InGame.ResumeCountdown", EffectLayers::kScreenLayer},
                    {"Game.InGame.StageClearDisplay", EffectLayers::kScreenLayer},
                    {"Game.InGame.GameOverDisplay", EffectLayers::kScreenLayer},
                    {"Game.InGame.FieldItem", EffectLayers::kFieldLayer},
                    {"Game.InGame.ScorePopup", EffectLayers::kFieldLayer}};
    for (const auto& display : displays) {
        SCOPED_TRACE(display.name);
        int found = 0;
        for (int32_t id : ids) {
            auto* behaviour = dynamic_cast<::ScriptBehaviour*>(Object::IDToPointer(id));
            if (behaviour == nullptr || behaviour->GetGameObjectPtr() == nullptr ||
                std::string(behaviour->GetFullScriptClassName().c_str()) != display.name)
                continue;
            ++found;
            std::vector<std::string> off;
            RenderersOffLayer(*behaviour->GetGameObjectPtr()->GetTransform(), display.layer, off);
            EXPECT_TRUE(off.empty()) << off.size() << " renderers off the layer, the first " << off.front();
        }
        EXPECT_EQ(1, found);
    }
    for (int32_t id : ids) {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    }
    GetPersistentManager().UnloadStream(resources.c_str(), true);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}
