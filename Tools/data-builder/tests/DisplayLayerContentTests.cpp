// The game's own content: the display pool's screen displays (the boss warning, the pause menu
// and its resume countdown), built from Content/ and loaded back through the persistent
// manager, draw every renderer on the screen layer, the only layer the screen camera sees
// (a renderer left on layer 0 is culled by it and drawn by none of the play's cameras).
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

TEST(DisplayLayerContent, TheScreenDisplaysDrawEveryRendererOnTheScreenLayer)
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
    const std::string displays[] = {"Game.InGame.BossWarning", "Game.InGame.PauseMenu", "Game.InGame.ResumeCountdown"};
    for (const std::string& display : displays) {
        SCOPED_TRACE(display);
        int found = 0;
        for (int32_t id : ids) {
            auto* behaviour = dynamic_cast<::ScriptBehaviour*>(Object::IDToPointer(id));
            if (behaviour == nullptr || behaviour->GetGameObjectPtr() == nullptr ||
                std::string(behaviour->GetFullScriptClassName().c_str()) != display)
                continue;
            ++found;
            std::vector<std::string> off;
            RenderersOffLayer(*behaviour->GetGameObjectPtr()->GetTransform(), EffectLayers::kScreenLayer, off);
            EXPECT_TRUE(off.empty()) << off.size() << " renderers off the screen layer, the first " << off.front();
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
