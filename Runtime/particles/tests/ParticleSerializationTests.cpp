// Stored particle systems: a "level0" written by the engine's writer and loaded back by the
// persistent manager with every reader, each part validated after it is read; old layouts
// through the checked reader; the reset on add.
#include <gtest/gtest.h>

#include <bit>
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
#include "Runtime/particles/modules/ClampVelocityModule.h"
#include "Runtime/particles/modules/ColorBySpeedModule.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/ExternalForcesModule.h"
#include "Runtime/particles/modules/ForceModule.h"
#include "Runtime/particles/modules/InheritVelocityModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationBySpeedModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/particles/modules/SizeBySpeedModule.h"
#include "Runtime/particles/modules/SizeModule.h"
#include "Runtime/particles/modules/SubModule.h"
#include "Runtime/particles/modules/TriggerModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/modules/VelocityModule.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/MinMaxGradient.h"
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
        {"clamp dampen and inherit factor",
         [](ParticleSystem& s) {
             s.GetClampVelocityModule().dampen = 1.5f;
             s.GetClampVelocityModule().magnitude.SetConstant(-3.0f);
             s.GetInheritVelocityModule().m_Curve.SetConstant(1e6f);
         },
         [](ParticleSystem& s) {
             EXPECT_EQ(1.0f, s.GetClampVelocityModule().dampen);
             EXPECT_EQ(0.0f, s.GetClampVelocityModule().magnitude.scalar);
             EXPECT_EQ(100000.0f, s.GetInheritVelocityModule().m_Curve.scalar);
         }},
        {"speed ranges",
         [](ParticleSystem& s) {
             s.GetColorBySpeedModule().range = Vector2f(5.0f, 1.0f);
             s.GetSizeBySpeedModule().range = Vector2f(5.0f, 5.0f);
             s.GetRotationBySpeedModule().range = Vector2f(2.0f, 2.0f);
         },
         [](ParticleSystem& s) {
             EXPECT_FLOAT_EQ(0.999f, s.GetColorBySpeedModule().range.x);
             EXPECT_EQ(1.0f, s.GetColorBySpeedModule().range.y);
             EXPECT_FLOAT_EQ(4.999f, s.GetSizeBySpeedModule().range.x);
             EXPECT_EQ(5.0f, s.GetSizeBySpeedModule().range.y);
             EXPECT_EQ(2.0f, s.GetRotationBySpeedModule().range.x);
             EXPECT_FLOAT_EQ(2.001f, s.GetRotationBySpeedModule().range.y);
         }},
        {"sheet cycles 2.7, no columns, row 7 of 3, type 4",
         [](ParticleSystem& s) {
             UVModule& sheet = s.GetUVModule();
             sheet.cycles = 2.7f;
             sheet.tilesX = 0;
             sheet.tilesY = 3;
             sheet.rowIndex = 7;
             sheet.animationType = 4;
             sheet.frameOverTime.scalar = 2.0f;
         },
         [](ParticleSystem& s) {
             const UVModule& sheet = s.GetUVModule();
             EXPECT_EQ(2.0f, sheet.cycles);
             EXPECT_EQ(1, sheet.tilesX);
             EXPECT_EQ(3, sheet.tilesY);
             EXPECT_EQ(2, sheet.rowIndex);
             EXPECT_EQ(1, sheet.animationType);
             EXPECT_FLOAT_EQ(0.9999f, sheet.frameOverTime.scalar);
         }},
        {"sheet cycles 0.5 and 20000 rows",
         [](ParticleSystem& s) {
             s.GetUVModule().cycles = 0.5f;
             s.GetUVModule().tilesY = 20000;
         },
         [](ParticleSystem& s) {
             EXPECT_EQ(1.0f, s.GetUVModule().cycles);
             EXPECT_EQ(16383, s.GetUVModule().tilesY);
         }},
        {"motion and render-time settings kept",
         [](ParticleSystem& s) {
             s.GetVelocityModule().enabled = true;
             s.GetVelocityModule().inWorldSpace = true;
             s.GetVelocityModule().y.SetConstant(2.5f);
             s.GetForceModule().randomizePerFrame = true;
             s.GetForceModule().z.SetConstant(-4.0f);
             s.GetRotationModule().separateAxes = true;
             s.GetRotationModule().x.SetConstant(0.25f);
             s.GetSizeModule().separateAxes = true;
             s.GetSizeBySpeedModule().separateAxes = true;
             s.GetClampVelocityModule().separateAxis = true;
             s.GetClampVelocityModule().dampen = 0.25f;
             s.GetInheritVelocityModule().m_Mode = 1;
             s.GetColorModule().gradient.maxColor = ColorRGBA32(10, 20, 30, 40);
             s.GetColorModule().gradient.minMaxState = kMinMaxConstant;
             s.GetUVModule().uvChannelMask = 5;
             s.GetUVModule().randomRow = false;
         },
         [](ParticleSystem& s) {
             EXPECT_TRUE(s.GetVelocityModule().enabled);
             EXPECT_TRUE(s.GetVelocityModule().inWorldSpace);
             EXPECT_EQ(2.5f, s.GetVelocityModule().y.scalar);
             EXPECT_TRUE(s.GetVelocityModule().y.isOptimized);
             EXPECT_TRUE(s.GetForceModule().randomizePerFrame);
             EXPECT_EQ(-4.0f, s.GetForceModule().z.scalar);
             EXPECT_TRUE(s.GetRotationModule().separateAxes);
             EXPECT_EQ(0.25f, s.GetRotationModule().x.scalar);
             EXPECT_TRUE(s.GetSizeModule().separateAxes);
             EXPECT_TRUE(s.GetSizeBySpeedModule().separateAxes);
             EXPECT_TRUE(s.GetClampVelocityModule().separateAxis);
             EXPECT_EQ(0.25f, s.GetClampVelocityModule().dampen);
             EXPECT_EQ(1, s.GetInheritVelocityModule().m_Mode);
             EXPECT_EQ(ColorRGBA32(10, 20, 30, 40).GetUInt32(), s.GetColorModule().gradient.maxColor.GetUInt32());
             EXPECT_EQ(5, s.GetUVModule().uvChannelMask);
             EXPECT_FALSE(s.GetUVModule().randomRow);
         }},
        {"collision kill speeds 20 over 10, radius scale 0, curve scalars out of range",
         [](ParticleSystem& s) {
             CollisionModule& c = s.GetCollisionModule();
             c.minKillSpeed = 20.0f;
             c.maxKillSpeed = 10.0f;
             c.radiusScale = 0.0f;
             c.m_Bounce.SetConstant(3.0f);
             c.m_Dampen.SetConstant(-1.0f);
             c.m_EnergyLossOnCollision.SetConstant(2.0f);
             c.maxCollisionShapes = -4;
         },
         [](ParticleSystem& s) {
             const CollisionModule& c = s.GetCollisionModule();
             EXPECT_EQ(10.0f, c.minKillSpeed);
             EXPECT_EQ(10.0f, c.maxKillSpeed);
             EXPECT_FLOAT_EQ(0.01f, c.radiusScale);
             EXPECT_EQ(2.0f, c.m_Bounce.scalar);
             EXPECT_EQ(0.0f, c.m_Dampen.scalar);
             EXPECT_EQ(1.0f, c.m_EnergyLossOnCollision.scalar);
             EXPECT_EQ(0, c.maxCollisionShapes);
         }},
        {"scene modules kept, trigger radius scale 0",
         [](ParticleSystem& s) {
             CollisionModule& c = s.GetCollisionModule();
             c.enabled = true;
             c.type = 1;
             c.quality = 2;
             c.voxelSize = 0.25f;
             c.collidesWith = 0x0000F00Fu;
             c.collisionMessages = true;
             c.interiorCollisions = false;
             s.GetExternalForcesModule().enabled = true;
             s.GetExternalForcesModule().multiplier = -2.5f;
             TriggerModule& t = s.GetTriggerModule();
             t.enabled = true;
             t.inside = 0;
             t.outside = 2;
             t.enter = 1;
             t.exit = 2;
             t.radiusScale = 0.0f;
         },
         [](ParticleSystem& s) {
             const CollisionModule& c = s.GetCollisionModule();
             EXPECT_TRUE(c.enabled);
             EXPECT_EQ(1, c.type);
             EXPECT_EQ(2, c.quality);
             EXPECT_EQ(0.25f, c.voxelSize);
             EXPECT_EQ(0x0000F00Fu, c.collidesWith);
             EXPECT_TRUE(c.collisionMessages);
             EXPECT_FALSE(c.interiorCollisions);
             EXPECT_EQ(1.0f, c.radiusScale) << "current data keeps its radius scale";
             EXPECT_TRUE(s.GetExternalForcesModule().enabled);
             EXPECT_EQ(-2.5f, s.GetExternalForcesModule().multiplier);
             const TriggerModule& t = s.GetTriggerModule();
             EXPECT_TRUE(t.enabled);
             EXPECT_EQ(0, t.inside);
             EXPECT_EQ(2, t.outside);
             EXPECT_EQ(1, t.enter);
             EXPECT_EQ(2, t.exit);
             EXPECT_FLOAT_EQ(0.01f, t.radiusScale);
         }},
    };
    const struct
    {
        bool typeTrees, swapped;
    } readers[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& reader : readers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.name << " trees " << reader.typeTrees << " swapped " << reader.swapped);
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

// Older stored systems, as the checked reader meets them in old files: only the fields the
// cases need, under the version they had.
struct OldGradient
{
    static const char* GetTypeString() { return "MinMaxGradient"; }
    ColorRGBA32 minColor = ColorRGBA32(1, 2, 3, 4);
    ColorRGBA32 maxColor = ColorRGBA32(250, 129, 7, 33);
    int16_t minMaxState = 2; // random between the two colours
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }
};

struct OldInitialModule
{
    static const char* GetTypeString() { return "InitialModule"; }
    int16_t version = 1;
    bool enabled = true;
    float inheritVelocity = 0.0f;
    OldGradient startColor;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
};

struct OldShapeModule
{
    static const char* GetTypeString() { return "ShapeModule"; }
    bool enabled = true;
    int32_t type = 4;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "type");
    }
};

struct OldEmissionModule
{
    static const char* GetTypeString() { return "EmissionModule"; }
    bool enabled = true;
    int32_t cnt0 = 10;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(cnt0, "cnt0");
    }
};

// World collision of an old version: plain bounce, no radius scale.
struct OldCollisionModule
{
    static const char* GetTypeString() { return "CollisionModule"; }
    int16_t version = 1;
    bool enabled = false;
    int32_t type = 0;
    int32_t collisionMode = 0;
    float bounce = 1.0f;
    float radiusScale = 1.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(collisionMode, "collisionMode");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(radiusScale, "radiusScale");
    }
};

struct OldParticleSystem
{
    static const char* GetTypeString() { return "ParticleSystem"; }
    int16_t version = 1;
    float lengthInSec = 3.0f;
    int32_t randomSeed = 1234;
    OldInitialModule initial;
    OldShapeModule shape;
    OldEmissionModule emission;
    OldCollisionModule collision;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(initial, "InitialModule");
        transfer.Transfer(shape, "ShapeModule");
        transfer.Transfer(emission, "EmissionModule");
        transfer.Transfer(collision, "CollisionModule");
    }
};

ParticleSystem* ReadOld(OldParticleSystem& layout)
{
    auto* system = static_cast<ParticleSystem*>(
        CreateObjectByClassID(ParticleSystem::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    TypeTree tree(kMemLabelTempAlloc);
    GenerateLayoutTree(layout, tree);
    ReadChecked(*system, tree, WriteLayout(layout));
    return system;
}

TEST(ParticleSystemOldLayouts, VersionOneDataIsConverted)
{
    OldParticleSystem layout;
    layout.initial.inheritVelocity = 0.5f;
    ParticleSystem* system = ReadOld(layout);
    EXPECT_FLOAT_EQ(3.0f, system->GetSettings().lengthInSec);
    EXPECT_EQ(kParticleScalingShape, system->GetSettings().scalingMode);
    EXPECT_TRUE(system->GetState().transformNotifyPending);
    EXPECT_EQ(1234u, system->GetSettings().randomSeed);
    EXPECT_FALSE(system->GetSettings().autoRandomSeed);
    const InheritVelocityModule& inherit = system->GetInheritVelocityModule();
    EXPECT_TRUE(inherit.enabled);
    EXPECT_EQ(kMinMaxConstant, inherit.m_Curve.minMaxState);
    EXPECT_FLOAT_EQ(0.5f, inherit.m_Curve.scalar);
    EXPECT_TRUE(system->GetShapeModule().randomDirection);
    EXPECT_EQ(10, system->GetEmissionModule().burstMax[0]);
    // The packed colours of the old gradient, bit for bit.
    const MinMaxGradient& color = system->GetInitialModule().startColor;
    EXPECT_EQ(std::bit_cast<uint32_t>(layout.initial.startColor.minColor), std::bit_cast<uint32_t>(color.minColor));
    EXPECT_EQ(std::bit_cast<uint32_t>(layout.initial.startColor.maxColor), std::bit_cast<uint32_t>(color.maxColor));
    EXPECT_EQ(2, color.minMaxState);
    DestroySingleObject(system);
}

TEST(ParticleSystemOldLayouts, SeedsAndInheritedVelocityByVersion)
{
    struct Case
    {
        int16_t version;
        int32_t seed;
        bool autoSeed;
        bool inherits;
    };
    // Before version 4 a seed of 0 meant a new seed at every start; only version 1 held the
    // single inherited velocity.
    const Case cases[] = {{3, 1234, false, false}, {3, 0, true, false}, {4, 1234, true, false}, {1, 7, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        OldParticleSystem layout;
        layout.version = c.version;
        layout.randomSeed = c.seed;
        layout.initial.version = c.version <= 1 ? 1 : 2;
        layout.initial.inheritVelocity = 0.5f;
        ParticleSystem* system = ReadOld(layout);
        EXPECT_EQ(static_cast<uint32_t>(c.seed), system->GetSettings().randomSeed);
        EXPECT_EQ(c.autoSeed, system->GetSettings().autoRandomSeed);
        EXPECT_EQ(c.inherits, system->GetInheritVelocityModule().enabled);
        DestroySingleObject(system);
    }
}

TEST(ParticleSystemOldLayouts, CollisionBeforeVersionThree)
{
    struct Case
    {
        int16_t version;
        int32_t type, mode;
        float bounce, radiusScale;
    };
    // Version 1 moves "bounce" into the curve; before version 3, world collision in 3D had
    // no radius scale.
    const Case cases[] = {{1, 1, 0, 0.5f, 0.01f}, {2, 1, 0, 1.0f, 0.01f}, {2, 1, 1, 1.0f, 1.0f},
                          {2, 0, 0, 1.0f, 1.0f},  {3, 1, 0, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " type " << c.type << " mode " << c.mode);
        OldParticleSystem layout;
        layout.version = 4;
        layout.collision.version = c.version;
        layout.collision.type = c.type;
        layout.collision.collisionMode = c.mode;
        layout.collision.bounce = 0.5f;
        ParticleSystem* system = ReadOld(layout);
        const CollisionModule& collision = system->GetCollisionModule();
        EXPECT_EQ(c.bounce, collision.m_Bounce.scalar);
        EXPECT_TRUE(collision.m_Bounce.isOptimized);
        EXPECT_FLOAT_EQ(c.radiusScale, collision.radiusScale);
        DestroySingleObject(system);
    }
}

} // namespace
