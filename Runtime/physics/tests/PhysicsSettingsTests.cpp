// The physics settings as the player gets them: a "globalgamemanagers" written with the
// engine's writer (this build's form and older ones, in both byte orders), loaded through
// the persistent manager with the game-manager loader, woken and applied to the kit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/managers/GlobalManagerLoading.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/tests/PhysicsTestSupport.h"

namespace {

// The manager as a build stores it, under its class id. Version 1 names the query switch
// "m_RaycastsHitTriggers"; oldBounceName stores the misspelt "m_BounceTreshold".
class StoredPhysics : public PhysicsManager
{
public:
    StoredPhysics() : PhysicsManager(kMemLabelBaseObject, kCreateUnregistered) {}

    int version = 2;
    bool oldBounceName = false;
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    float bounce = 2.0f;
    float sleep = 0.005f;
    float contactOffset = 0.01f;
    int32_t iterations = 6;
    int32_t velocityIterations = 1;
    bool queries = true;
    bool adaptive = false;
    bool withSolverFields = true;
    dynamic_array<uint32_t> matrix{kMemLabelTempAlloc};

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        PPtr<PhysicMaterial> material;
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity", 0x800 | 0x200000);
        transfer.Transfer(material, "m_DefaultMaterial", 0x800);
        transfer.Transfer(bounce, oldBounceName ? "m_BounceTreshold" : "m_BounceThreshold", 0x800);
        transfer.Transfer(sleep, "m_SleepThreshold");
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        if (withSolverFields) {
            transfer.Transfer(iterations, "m_SolverIterationCount");
            transfer.Transfer(velocityIterations, "m_SolverVelocityIterations");
        }
        transfer.Transfer(queries, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(adaptive, "m_EnableAdaptiveForce");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix", 1);
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "PhysicsManager", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

enum class Form
{
    kPlain,     // no type trees, this byte order
    kSwapped,   // no type trees, the other byte order
    kTypeTrees, // type trees: read by the checked reader where the layouts differ
};

class PhysicsSettingsTest : public StoredObjectTest
{
protected:
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
        StoredObjectTest::TearDown();
    }

    // Writes a global managers file holding the stored manager in slot 9, loads it with
    // the game-manager loader and returns the manager it put into the slot.
    PhysicsManager* Load(PhysicsManager& stored, Form form)
    {
        SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
        const std::string index = std::to_string(m_Files++);
        const std::string path = m_Folder + "/globalgamemanagers" + index;
        SerializedFileWriter writer(form == Form::kTypeTrees, form == Form::kSwapped);
        EXPECT_TRUE(writer.AddObject(ManagerContext::kPhysicsManager + 1, stored));
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        const std::string assets = m_Folder + "/sharedassets" + index + ".assets";
        Object* preload = CreateObjectByClassID(PreloadData::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        EXPECT_TRUE(WriteObjectsToFile(assets, {preload}));
        DestroySingleObject(preload);
        EXPECT_STREQ(LoadGlobalGameManagers(path.c_str(), assets.c_str(), 1 << ManagerContext::kPhysicsManager).c_str(),
                     "");
        for (const std::string& file : {path, assets}) {
            for (int64_t id = 1; id <= ManagerContext::kGlobalManagerCount; ++id) {
                const int32_t instanceID = GetPersistentManager().PathAndLocalIDToInstanceID(file.c_str(), id);
                if (Object::IDToPointer(instanceID) != nullptr)
                    m_Loaded.push_back(instanceID);
            }
        }
        return GetPhysicsManagerPtr();
    }
};

} // namespace

// Stored values go through the setters' rules in every reader: iteration counts clamped
// into 1..255, a contact offset of 0 refused with its message, a short layer matrix padded
// with all-ones words; gravity and bounce threshold reach the scene.
TEST_F(PhysicsSettingsTest, StoredValuesAreCheckedTheSameByEveryReader)
{
    ASSERT_TRUE(IsPhysicsKitLoaded());
    for (Form form : {Form::kPlain, Form::kSwapped, Form::kTypeTrees}) {
        SCOPED_TRACE(static_cast<int>(form));
        StoredPhysics stored;
        stored.gravity = Vector3f(0.0f, -5.0f, 1.0f);
        stored.bounce = 3.25f;
        stored.sleep = 0.25f;
        stored.contactOffset = 0.0f;
        stored.iterations = 0;
        stored.velocityIterations = 1000;
        stored.queries = false;
        stored.adaptive = true;
        stored.matrix.push_back(0x1u);
        stored.matrix.push_back(0xFFFFFFF7u);
        stored.matrix.push_back(0x12345678u);
        LogRecorder log;
        PhysicsManager* manager = Load(stored, form);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(log.Count("The default contact offset must be greater than zero"), 1);
        EXPECT_FLOAT_EQ(manager->GetDefaultContactOffset(), 0.01f);
        EXPECT_EQ(manager->GetSolverIterationCount(), 1);
        EXPECT_EQ(manager->GetSolverVelocityIterations(), 255);
        EXPECT_FLOAT_EQ(manager->GetSleepThreshold(), 0.25f);
        EXPECT_FALSE(manager->GetQueriesHitTriggers());
        EXPECT_TRUE(manager->GetEnableAdaptiveForce());
        const dynamic_array<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
        ASSERT_EQ(matrix.size(), 32u);
        EXPECT_EQ(matrix[0], 0x1u);
        EXPECT_EQ(matrix[1], 0xFFFFFFF7u);
        EXPECT_EQ(matrix[2], 0x12345678u);
        for (size_t i = 3; i < 32; ++i)
            EXPECT_EQ(matrix[i], 0xFFFFFFFFu) << i;
        EXPECT_TRUE(manager->GetIgnoreCollision(0, 1));
        EXPECT_FALSE(manager->GetIgnoreCollision(0, 0));
        EXPECT_TRUE(manager->GetIgnoreCollision(1, 3));
        EXPECT_FALSE(manager->GetIgnoreCollision(31, 31));
        const physx::PxVec3 gravity = GetPhysicsScene()->getGravity();
        EXPECT_FLOAT_EQ(gravity.y, -5.0f);
        EXPECT_FLOAT_EQ(gravity.z, 1.0f);
        EXPECT_FLOAT_EQ(GetPhysicsScene()->getBounceThresholdVelocity(), 3.25f);
        EXPECT_EQ(GetPhysicsScene()->getSimulationEventCallback(0), manager);
    }
}

// Older stored forms: version 1 names the query switch "m_RaycastsHitTriggers", the
// misspelt "m_BounceTreshold" reads as the bounce threshold, and absent fields keep their
// values.
TEST_F(PhysicsSettingsTest, OlderFieldNamesAndMissingFieldsAreRead)
{
    StoredPhysics stored;
    stored.version = 1;
    stored.queries = false;
    stored.oldBounceName = true;
    stored.bounce = 4.5f;
    stored.withSolverFields = false;
    PhysicsManager* manager = Load(stored, Form::kTypeTrees);
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->GetQueriesHitTriggers());
    EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), 4.5f);
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_EQ(manager->GetSolverVelocityIterations(), 1);
    EXPECT_EQ(manager->GetLayerCollisionMatrix().size(), 32u);

    // This build writes version 2 with "m_QueriesHitTriggers"; it reads back unchanged.
    StoredPhysics current;
    current.queries = false;
    manager = Load(current, Form::kTypeTrees);
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->GetQueriesHitTriggers());
    TypeTree tree;
    GenerateTypeTree(*manager, tree, kTransferSerializedFile);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    std::string keys;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.Next())
        keys += std::string(child.Name()) + " ";
    EXPECT_EQ(keys, "m_Gravity m_DefaultMaterial m_BounceThreshold m_SleepThreshold m_DefaultContactOffset "
                    "m_SolverIterationCount m_SolverVelocityIterations m_QueriesHitTriggers m_EnableAdaptiveForce "
                    "m_LayerCollisionMatrix ");
}

TEST_F(PhysicsSettingsTest, DefaultMaterialGoesToTheKitsFirstMaterialWithClampedBounciness)
{
    physx::PxMaterial* first = nullptr;
    ASSERT_EQ(GetKitPhysics()->getMaterials(&first, 1, 0), 1u);
    PhysicMaterial* material = static_cast<PhysicMaterial*>(
        CreateObjectByClassID(PhysicMaterial::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    ASSERT_NE(material, nullptr);
    material->Reset();
    material->bounciness = 1.5f;
    material->dynamicFriction = 0.25f;
    material->staticFriction = 0.75f;
    material->frictionCombine = physx::PxCombineMode::eMAX;
    material->bounceCombine = physx::PxCombineMode::eMIN;

    PhysicsManager* manager = static_cast<PhysicsManager*>(
        CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    SetManagerInContext(ManagerContext::kPhysicsManager, manager);
    manager->SetDefaultMaterial(PPtr<PhysicMaterial>(material->GetInstanceID()));
    manager->AwakeAfterLoad(0);
    EXPECT_EQ(manager->GetCachedDefaultMaterial(), material);
    EXPECT_FLOAT_EQ(first->getRestitution(), 1.0f);
    EXPECT_FLOAT_EQ(first->getDynamicFriction(), 0.25f);
    EXPECT_FLOAT_EQ(first->getStaticFriction(), 0.75f);
    EXPECT_EQ(first->getFrictionCombineMode(), physx::PxCombineMode::eMAX);
    EXPECT_EQ(first->getRestitutionCombineMode(), physx::PxCombineMode::eMIN);

    // Without a material the kit's first material gets 0.6, 0.6 and 0.
    DestroySingleObject(material);
    manager->UpdateDefaultMaterial();
    EXPECT_EQ(manager->GetCachedDefaultMaterial(), nullptr);
    EXPECT_FLOAT_EQ(first->getDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(first->getStaticFriction(), 0.6f);
    EXPECT_FLOAT_EQ(first->getRestitution(), 0.0f);
    SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(manager);
}

TEST_F(PhysicsSettingsTest, LayerTestsCheckTheirRangeAndResetKeepsTheMatrix)
{
    StoredPhysics stored;
    for (int i = 0; i < 32; ++i)
        stored.matrix.push_back(i == 3 ? 0xFFFFFFF7u : 0xFFFFFFFFu);
    PhysicsManager* manager = Load(stored, Form::kPlain);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GetIgnoreCollision(3, 3));
    EXPECT_FALSE(manager->GetIgnoreCollision(3, 4));
    // Only word layerA is consulted.
    EXPECT_FALSE(manager->GetIgnoreCollision(4, 3));
    LogRecorder log;
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{3, 32}, {-1, 0}, {32, 3}}) {
        EXPECT_FALSE(manager->GetIgnoreCollision(a, b)) << a << "," << b;
    }
    EXPECT_EQ(log.Count("layer numbers must be between 0 and 31"), 3);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries[0].mode & kLogModeError, kLogModeError);

    manager->Reset();
    EXPECT_EQ(manager->GetLayerCollisionMatrix().size(), 32u);
    EXPECT_TRUE(manager->GetIgnoreCollision(3, 3));
    EXPECT_FLOAT_EQ(manager->GetGravity().y, -9.81f);
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
}
