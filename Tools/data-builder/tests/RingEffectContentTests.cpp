// The game's own content: the tilted rings of the effect pool, built from Content/ and loaded
// back through the persistent manager, fit the play field at their widest. The ring shader
// scales the ring's unit quad by twice its radius parameter, which opens to 240 times a size
// factor of up to 1.65, so a quad left at scale 1 draws a ring several fields wide, every
// pixel of its band off the screen, and the rings around the craft are never seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Game/InGame/effects/EffectLayers.h"
#include "Game/InGame/effects/RingEffects.h"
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

// The field seen by the field camera: 64 x 113.6 units.
constexpr float kFieldHeight = 113.6f;
// The widest ring: twice the open radius at the largest size factor (1.1 x 1.5).
constexpr float kWidestRing = 2.0f * Game::InGame::TiltedRingEffect::kEndY * 1.65f;

// The largest diameter a ring renderer under `transform` draws, its quad's scale times the
// widest ring; `scale` is the scale of the parents.
float WidestRingUnder(const Transform& transform, float scale)
{
    const Vector3f local = transform.GetLocalScale();
    scale *= std::max(std::abs(local.x), std::abs(local.y));
    float widest = 0;
    const GameObject& object = transform.GetGameObject();
    for (size_t i = 0; i < object.GetComponentCount(); ++i) {
        if (dynamic_cast<Renderer*>(object.GetComponentAtIndex(i)) != nullptr &&
            object.GetLayer() == static_cast<uint32_t>(Game::InGame::EffectLayers::kFieldLayer))
            widest = std::max(widest, scale * kWidestRing);
    }
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        widest = std::max(widest, WidestRingUnder(*transform.GetChild(i), scale));
    return widest;
}

} // namespace

TEST(RingEffectContent, TheTiltedRingsOfTheFieldFitTheFieldAtTheirWidest)
{
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
    AddGameAssembly(GetManagedTestDomainManager());
    std::string pattern = (fs::temp_directory_path() / "vorla-ring-content-XXXXXX").string();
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
    int found = 0;
    for (int32_t id : ids) {
        auto* behaviour = dynamic_cast<::ScriptBehaviour*>(Object::IDToPointer(id));
        if (behaviour == nullptr || behaviour->GetGameObjectPtr() == nullptr ||
            std::string(behaviour->GetFullScriptClassName().c_str()) != "Game.InGame.TiltedRingEffect")
            continue;
        ++found;
        const GameObject& root = *behaviour->GetGameObjectPtr();
        SCOPED_TRACE(root.GetName());
        const float widest = WidestRingUnder(*root.GetTransform(), 1.0f);
        EXPECT_GT(widest, 0.0f) << "no ring drawn on the field layer";
        EXPECT_LE(widest, kFieldHeight);
    }
    // Rows 22 (eased both ways) and 25 (the mode sequence's falling pairs).
    EXPECT_EQ(2, found);
    for (int32_t id : ids) {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    }
    GetPersistentManager().UnloadStream(resources.c_str(), true);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}
