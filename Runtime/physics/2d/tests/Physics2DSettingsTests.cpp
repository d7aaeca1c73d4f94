// The 2D settings as the player gets them: stored by a build (this build's form and older
// ones), loaded through the persistent manager with the checked and the byte-swapped
// readers, repaired, and pushed to the world and the tuning record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/physics/2d/Physics2DTuning.h"
#include "Runtime/physics/2d/tests/Physics2DTestSupport.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/testing/SceneFiles.h"

namespace {

struct StoredMaterial
{
    int32_t& id;
    static const char* GetTypeString() { return "PPtr<PhysicsMaterial2D>"; }
    template <class T> void Transfer(T& transfer) { TransferPPtr(id, transfer); }
};

// The settings as a build stores them. Version 2 is this build's form; version 1 names the
// query flags "m_RaycastsHitTriggers" and "m_RaycastsStartInColliders"; an older build
// stores "m_DeleteStopsCallbacks" for the change flag. matrixWords < 0 stores the full matrix.
class StoredPhysics2DSettings : public Physics2DSettings
{
public:
    StoredPhysics2DSettings() : Physics2DSettings(kMemLabelBaseObject, kCreateUnregistered) { Reset(); }

    int version = 2;
    bool oldChangeName = false;
    int matrixWords = -1;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Gravity, "m_Gravity", 0x200000);
        int32_t material = 0;
        StoredMaterial reference{material};
        transfer.Transfer(reference, "m_DefaultMaterial");
        transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
        transfer.Transfer(m_PositionIterations, "m_PositionIterations");
        transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
        transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
        transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
        transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
        transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
        transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
        transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
        transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
        transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
        transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
        transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
        transfer.Transfer(m_QueriesHitTriggers, version >= 2 ? "m_QueriesHitTriggers" : "m_RaycastsHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders,
                          version >= 2 ? "m_QueriesStartInColliders" : "m_RaycastsStartInColliders");
        transfer.Transfer(m_ChangeStopsCallbacks, oldChangeName ? "m_DeleteStopsCallbacks" : "m_ChangeStopsCallbacks");
        transfer.Align();
        if (matrixWords >= 0)
            m_LayerCollisionMatrix.resize_uninitialized(static_cast<size_t>(matrixWords));
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "Physics2DSettings", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

// The two readers the player uses for stored data of another build: the one that checks
// against the stored type tree, and the byte-swapped one.
struct Reader
{
    const char* name;
    bool typeTrees;
    bool otherByteOrder;
};
const Reader kReaders[] = {{"checked", true, false}, {"swapped", false, true}};

class Physics2DSettingsTest : public StoredObjectTest
{
protected:
    // Writes stored as local id 1 and loads it back through the persistent manager.
    Physics2DSettings* Load(StoredPhysics2DSettings& stored, const Reader& reader)
    {
        SerializedFileWriter writer(reader.typeTrees, reader.otherByteOrder);
        EXPECT_TRUE(writer.AddObject(1, stored));
        const std::string path = m_Folder + "/settings" + std::to_string(m_Files++);
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        Object* loaded = LoadObjectFromFile(path, 1);
        if (loaded != nullptr)
            m_Loaded.push_back(loaded->GetInstanceID());
        return dynamic_cast<Physics2DSettings*>(loaded);
    }
};

} // namespace

TEST_F(Physics2DSettingsTest, ResetGivesAFullMatrixAndTheDefaults)
{
    StoredPhysics2DSettings settings;
    settings.m_LayerCollisionMatrix.resize_uninitialized(40);
    settings.m_MaxAngularCorrection = 1.0f;
    settings.Reset();
    ASSERT_EQ(settings.m_LayerCollisionMatrix.size(), 32u);
    for (uint32_t word : settings.m_LayerCollisionMatrix)
        EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(settings.m_Gravity.y, -9.81f);
    EXPECT_EQ(settings.m_VelocityIterations, 8);
    EXPECT_EQ(settings.m_PositionIterations, 3);
    EXPECT_TRUE(settings.m_QueriesHitTriggers);
    EXPECT_FALSE(settings.m_ChangeStopsCallbacks);
    // The tuning record holds the pushed values in radians.
    EXPECT_EQ(GetPhysics2DTuning().maxAngularCorrection, 0.13962634f);
    EXPECT_EQ(GetPhysics2DTuning().linearSlop, 0.01f);
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 17));
}

TEST_F(Physics2DSettingsTest, StoredFormsLoadAlikeWithBothReaders)
{
    struct Case
    {
        const char* name;
        std::function<void(StoredPhysics2DSettings&)> store;
        std::function<void(const Physics2DSettings&)> check;
        // Older layouts are read only against their type trees; the swapped reader takes
        // this build's layout.
        bool currentLayout = true;
    };
    const Case cases[] = {
        {"this build's form keeps every field",
         [](StoredPhysics2DSettings& s) {
             s.m_Gravity = Vector2f(1.5f, -3.0f);
             s.m_VelocityIterations = 12;
             s.m_TimeToSleep = 2.0f;
             s.m_QueriesStartInColliders = false;
             s.m_ChangeStopsCallbacks = true;
             s.m_LayerCollisionMatrix[4] = 0x0000FFF0u;
         },
         [](const Physics2DSettings& s) {
             EXPECT_EQ(s.m_Gravity.x, 1.5f);
             EXPECT_EQ(s.m_Gravity.y, -3.0f);
             EXPECT_EQ(s.m_VelocityIterations, 12);
             EXPECT_EQ(s.m_TimeToSleep, 2.0f);
             EXPECT_FALSE(s.m_QueriesStartInColliders);
             EXPECT_TRUE(s.m_ChangeStopsCallbacks);
             EXPECT_TRUE(s.GetIgnoreLayerCollision(4, 0));
             EXPECT_FALSE(s.GetIgnoreLayerCollision(4, 4));
         }},
        {"version 1 query flags under their old names",
         [](StoredPhysics2DSettings& s) {
             s.version = 1;
             s.m_QueriesHitTriggers = false;
         },
         [](const Physics2DSettings& s) {
             EXPECT_FALSE(s.m_QueriesHitTriggers);
             EXPECT_TRUE(s.m_QueriesStartInColliders);
         },
         false},
        {"the old name of the change flag",
         [](StoredPhysics2DSettings& s) {
             s.oldChangeName = true;
             s.m_ChangeStopsCallbacks = true;
         },
         [](const Physics2DSettings& s) { EXPECT_TRUE(s.m_ChangeStopsCallbacks); }, false},
        {"out-of-range values are repaired",
         [](StoredPhysics2DSettings& s) {
             s.m_VelocityIterations = 0;
             s.m_PositionIterations = -5;
             s.m_MinPenetrationForPenalty = 3.0f;
             s.m_TimeToSleep = 0.0f;
             s.m_MaxRotationSpeed = 5.0e7f;
         },
         [](const Physics2DSettings& s) {
             EXPECT_EQ(s.m_VelocityIterations, 1);
             EXPECT_EQ(s.m_PositionIterations, 1);
             EXPECT_EQ(s.m_MinPenetrationForPenalty, 1.0f);
             EXPECT_EQ(s.m_TimeToSleep, 0.0001f);
             EXPECT_EQ(s.m_MaxRotationSpeed, 1000000.0f);
         }},
        {"a short matrix is padded with words that collide with everything",
         [](StoredPhysics2DSettings& s) {
             s.m_LayerCollisionMatrix[1] = 0u;
             s.matrixWords = 3;
         },
         [](const Physics2DSettings& s) {
             ASSERT_EQ(s.m_LayerCollisionMatrix.size(), 32u);
             EXPECT_EQ(s.m_LayerCollisionMatrix[1], 0u);
             for (size_t i = 3; i < 32; ++i)
                 EXPECT_EQ(s.m_LayerCollisionMatrix[i], 0xFFFFFFFFu) << i;
             EXPECT_FALSE(s.GetIgnoreLayerCollision(31, 31));
         }},
    };
    for (const Case& c : cases) {
        for (const Reader& reader : kReaders) {
            if (!c.currentLayout && !reader.typeTrees)
                continue;
            SCOPED_TRACE(std::string(c.name) + ", " + reader.name);
            StoredPhysics2DSettings stored;
            c.store(stored);
            Physics2DSettings* loaded = Load(stored, reader);
            ASSERT_NE(loaded, nullptr);
            c.check(*loaded);
        }
    }
}

TEST_F(Physics2DSettingsTest, LayersOutsideTheMatrixAreReportedAndNotIgnored)
{
    StoredPhysics2DSettings settings;
    for (const auto& layers : {std::pair{32, 0}, std::pair{-1, 0}, std::pair{0, 32}}) {
        LogCapture log;
        EXPECT_FALSE(settings.GetIgnoreLayerCollision(layers.first, layers.second));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31");
    }
}

TEST_F(Physics2DSettingsTest, TheLoadPushesTheTuningValues)
{
    StoredPhysics2DSettings stored;
    stored.m_MinPenetrationForPenalty = 0.02f;
    stored.m_MaxRotationSpeed = 90.0f;
    stored.m_VelocityThreshold = 2.5f;
    Physics2DSettings* loaded = Load(stored, kReaders[0]);
    ASSERT_NE(loaded, nullptr);
    const Physics2DTuning& tuning = GetPhysics2DTuning();
    EXPECT_EQ(tuning.linearSlop, 0.02f);
    EXPECT_EQ(tuning.maxRotation, 90.0f * 0.017453292f);
    EXPECT_EQ(tuning.maxRotationSquared, tuning.maxRotation * tuning.maxRotation);
    EXPECT_EQ(tuning.velocityThreshold, 2.5f);
    loaded->Reset();
    EXPECT_EQ(GetPhysics2DTuning().linearSlop, 0.01f);
}
