// Stored particle systems: a "level0" written by the engine's writer and loaded back by the
// persistent manager with every reader, each part validated after it is read; old layouts
// through the checked reader; the reset on add.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/InheritVelocityModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/particles/modules/SizeModule.h"
#include "Runtime/particles/modules/SubModule.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/testing/LogCapture.h"

namespace {

class ParticleSystemLoadingTest : public StoredObjectTest
{
protected:
    // Writes the system as "level0" of a new folder with the reader's options and loads it.
    ParticleSystem* WriteAndLoadLevel(ParticleSystem* system, bool typeTrees, bool swapped)
    {
        const std::string folder = m_Folder + "/build" + std::to_string(m_Files++);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/level0";
        EXPECT_TRUE(WriteObjectsToFile(path, {system}, typeTrees, swapped));
        DestroySingleObject(system);
        auto* loaded = static_cast<ParticleSystem*>(LoadObjectFromFile(path, 1));
        if (loaded != nullptr)
            m_Loaded.push_back(loaded->GetInstanceID());
        return loaded;
    }
};

TEST_F(ParticleSystemLoadingTest, EveryReaderValidatesTheSettingsAndModules)
{
    struct Case
    {
        const char* name;
        std::function<void(ParticleSystem&)> store;
        std::function<void(ParticleSystem&)> check;
    };
    const Case cases[] = {
        {"prewarm without looping",
         [](ParticleSystem& s) {
             s.GetSettings().looping = false;
             s.GetSettings().prewarm = true;
         },
         [](ParticleSystem& s) { EXPECT_FALSE(s.GetSettings().prewarm); }},
        {"start delay with prewarm",
         [](ParticleSystem& s) {
             s.GetSettings().looping = true;
             s.GetSettings().prewarm = true;
             s.GetSettings().startDelay.SetConstant(2.0f);
         },
         [](ParticleSystem& s) {
             EXPECT_TRUE(s.GetSettings().prewarm);
             EXPECT_EQ(0.0f, s.GetSettings().startDelay.scalar);
         }},
        {"duration 0", [](ParticleSystem& s) { s.GetSettings().lengthInSec = 0.0f; },
         [](ParticleSystem& s) { EXPECT_FLOAT_EQ(0.1f, s.GetSettings().lengthInSec); }},
        {"duration 1e9", [](ParticleSystem& s) { s.GetSettings().lengthInSec = 1e9f; },
         [](ParticleSystem& s) { EXPECT_FLOAT_EQ(100000.0f, s.GetSettings().lengthInSec); }},
        {"shape radius and angle",
         [](ParticleSystem& s) {
             s.GetShapeModule().radius = 0.0f;
             s.GetShapeModule().angle = 120.0f;
         },
         [](ParticleSystem& s) {
             EXPECT_FLOAT_EQ(0.01f, s.GetShapeModule().radius);
             EXPECT_FLOAT_EQ(90.0f, s.GetShapeModule().angle);
         }},
        {"seed and modules kept",
         [](ParticleSystem& s) {
             s.GetSettings().randomSeed = 1234;
             s.GetSettings().autoRandomSeed = false;
             s.GetSizeModule().enabled = true;
             s.GetSubModule().enabled = true;
         },
         [](ParticleSystem& s) {
             EXPECT_EQ(1234u, s.GetSettings().randomSeed);
             EXPECT_FALSE(s.GetSettings().autoRandomSeed);
             EXPECT_TRUE(s.GetSizeModule().enabled);
             EXPECT_TRUE(s.GetSubModule().enabled);
             EXPECT_FALSE(s.GetInheritVelocityModule().enabled); // current data is not converted
         }},
    };
    const struct
    {
        bool typeTrees, swapped;
    } readers[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& reader : readers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " trees " << reader.typeTrees << " swapped " << reader.swapped);
            auto* system = static_cast<ParticleSystem*>(
                CreateObjectByClassID(ParticleSystem::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            ASSERT_NE(nullptr, system);
            c.store(*system);
            ParticleSystem* loaded = WriteAndLoadLevel(system, reader.typeTrees, reader.swapped);
            ASSERT_NE(nullptr, loaded);
            c.check(*loaded);
            EXPECT_TRUE(loaded->GetState().manuallyModified);
        }
    }
}

// The reset on add: an object that has a renderer keeps it and nothing is logged; one without
// gets a renderer whose first material slot is empty; each reset draws a new seed.
TEST_F(ParticleSystemLoadingTest, RestoreDefaultsAddsAMissingRendererAndDrawsANewSeed)
{
    GameObject* withRenderer = CreateGameObject("With", "Transform", "ParticleSystem", nullptr);
    auto* kept = static_cast<ParticleSystem*>(withRenderer->FindComponentExact(ParticleSystem::kClassID));
    Component* renderer = withRenderer->FindComponentOfType(ParticleSystemRenderer::kClassID);
    ASSERT_NE(nullptr, renderer);
    {
        LogCapture log;
        kept->RestoreDefaults();
        EXPECT_TRUE(log.messages.empty());
    }
    EXPECT_EQ(renderer, withRenderer->FindComponentOfType(ParticleSystemRenderer::kClassID));

    // A system whose renderer was removed.
    GameObject* bare = CreateGameObject("Bare", "Transform", "ParticleSystem", nullptr);
    auto* system = static_cast<ParticleSystem*>(bare->FindComponentExact(ParticleSystem::kClassID));
    DestroyObjectImmediate(bare->FindComponentOfType(ParticleSystemRenderer::kClassID), true);
    ASSERT_EQ(nullptr, bare->FindComponentOfType(ParticleSystemRenderer::kClassID));
    system->RestoreDefaults();
    auto* added = static_cast<ParticleSystemRenderer*>(bare->FindComponentOfType(ParticleSystemRenderer::kClassID));
    ASSERT_NE(nullptr, added);
    ASSERT_GE(added->GetMaterialCount(), 1);
    EXPECT_EQ(0, added->GetMaterial(0));
    const uint32_t first = system->GetSettings().randomSeed;
    system->RestoreDefaults();
    EXPECT_NE(first, system->GetSettings().randomSeed);
    EXPECT_EQ(5.0f, system->GetSettings().lengthInSec);

    DestroyObjectImmediate(withRenderer);
    DestroyObjectImmediate(bare);
}

} // namespace
