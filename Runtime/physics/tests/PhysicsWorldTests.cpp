// The kit's start and end, the callbacks it is configured with, the scene's rebuild after
// a scene unload and its collision filter.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/physics/PhysicsKitCallbacks.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/tests/PhysicsTestSupport.h"

using namespace physx;

namespace {

class PhysicsWorldTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        PxStandInSetFailure(PxStandInFailure::eNone);
        if (!IsPhysicsKitLoaded())
            RestartKit();
        PhysicsTest::TearDown();
    }
};

PxRigidDynamic* AddFallingBox(PxScene& scene, const PxVec3& position)
{
    PxRigidDynamic* body = GetKitPhysics()->createRigidDynamic(PxTransform(position));
    PxShape* shape = GetKitPhysics()->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), *GetModuleMaterial(0));
    body->attachShape(*shape);
    scene.addActor(*body);
    return body;
}

} // namespace

TEST_F(PhysicsWorldTest, StartSetsTheVersionAndTheErrorLevelAndRegistersTheHooks)
{
    ASSERT_TRUE(IsPhysicsKitLoaded());
    ASSERT_NE(GetKitFoundation(), nullptr);
    EXPECT_EQ(GetKitFoundation()->getErrorLevel(), 0xFFFFFF7Du);
    EXPECT_NE(GetPhysicsScene(), nullptr);
    EXPECT_NE(GetKitCooking(), nullptr);
    EXPECT_EQ(GetKitCooking()->getParams().targetPlatform, PxCookingPlatform::eARM);
    EXPECT_NE(GetControllerManager(), nullptr);
    // The only version word the kit takes is 3.3.1's.
    EXPECT_EQ(PxCreateFoundation(0x03030000, GetNovodexAllocator(), GetPhysicsErrorStream()), nullptr);
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    EXPECT_NE(hooks.physicsFirstFixedStep, nullptr);
    EXPECT_NE(hooks.physicsFixedStep, nullptr);
    EXPECT_NE(hooks.physicsAfterFixedSteps, nullptr);
    EXPECT_NE(hooks.physicsAfterLateUpdate, nullptr);
    // The scene is made with continuous detection and the kit's description defaults.
    EXPECT_NE(GetPhysicsScene()->getFlags() & PxSceneFlag::eENABLE_CCD, 0u);
    EXPECT_EQ(GetPhysicsScene()->getSimulationEventCallback(0), m_Manager);
}

// A foundation or physics object that cannot be made leaves the kit unloaded: "Couldn't
// load physics", and the hooks and the unload callback, registered all the same, do
// nothing. A failing extension start is logged and set-up goes on.
TEST_F(PhysicsWorldTest, FailedCreationsLeaveThePhysicsInert)
{
    for (PxStandInFailure failure : {PxStandInFailure::eFoundation, PxStandInFailure::ePhysics}) {
        SCOPED_TRACE(static_cast<int>(failure));
        PxStandInSetFailure(failure);
        LogRecorder log;
        RestartKit();
        EXPECT_EQ(log.Count("Couldn't load physics"), 1);
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.entries[0].mode, 0x8011);
        EXPECT_FALSE(IsPhysicsKitLoaded());
        EXPECT_EQ(GetPhysicsScene(), nullptr);
        const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
        ASSERT_NE(hooks.physicsFixedStep, nullptr);
        hooks.physicsFirstFixedStep();
        hooks.physicsFixedStep();
        hooks.physicsAfterFixedSteps();
        hooks.physicsAfterLateUpdate();
        GetEngineCallbacks().onPreviousScenesDestroyed.Invoke();
        m_Manager->SetDefaultContactOffset(-1.0f); // without a kit the setter stores anything
        EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), -1.0f);
        m_Manager->SetDefaultContactOffset(0.01f);
        EXPECT_EQ(log.Count("The default contact offset"), 0);
        PxStandInSetFailure(PxStandInFailure::eNone);
        RestartKit();
        EXPECT_TRUE(IsPhysicsKitLoaded());
    }

    PxStandInSetFailure(PxStandInFailure::eExtensions);
    LogRecorder log;
    RestartKit();
    EXPECT_EQ(log.Count("PxInitExtensions failed!"), 1);
    EXPECT_EQ(log.Count("Couldn't load physics"), 0);
    EXPECT_TRUE(IsPhysicsKitLoaded());
    EXPECT_NE(GetPhysicsScene(), nullptr);
    EXPECT_NE(GetKitCooking(), nullptr);
}

// Kit errors: warnings are dropped (by the error level, and by the stream itself), debug
// info is one plain message without position, the rest are errors with the kit's file and
// line.
TEST_F(PhysicsWorldTest, KitErrorsReachTheLogByKind)
{
    LogRecorder log;
    GetKitFoundation()->error(PxErrorCode::eINVALID_PARAMETER, "PxScene.cpp", 41, "bad parameter");
    GetKitFoundation()->error(PxErrorCode::eOUT_OF_MEMORY, "PxAlloc.cpp", 7, "no memory");
    GetKitFoundation()->error(PxErrorCode::eDEBUG_INFO, "PxInfo.cpp", 3, "kit info");
    GetKitFoundation()->error(PxErrorCode::eDEBUG_WARNING, "PxWarn.cpp", 3, "kit warning");
    GetKitFoundation()->error(PxErrorCode::ePERF_WARNING, "PxPerf.cpp", 3, "kit slow");
    GetPhysicsErrorStream().reportError(PxErrorCode::eDEBUG_WARNING, "direct warning", "x.cpp", 1);
    GetPhysicsErrorStream().reportError(PxErrorCode::ePERF_WARNING, "direct slow", "x.cpp", 1);
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].message, "bad parameter");
    EXPECT_EQ(log.entries[0].file, "PxScene.cpp");
    EXPECT_EQ(log.entries[0].line, 41);
    EXPECT_EQ(log.entries[0].mode, kLogModeError);
    EXPECT_EQ(log.entries[1].file, "PxAlloc.cpp");
    EXPECT_EQ(log.entries[1].mode, kLogModeError);
    EXPECT_EQ(log.entries[2].message, "kit info");
    EXPECT_EQ(log.entries[2].file, "");
    EXPECT_EQ(log.entries[2].mode, kLogModeLog);
}

// The step is one kit task on the engine job queue; the main thread runs queued jobs
// until the completion task has run. Without worker threads (no queue: jobs run where they
// are scheduled) the step still completes.
TEST_F(PhysicsWorldTest, AStepCompletesWithAndWithoutWorkers)
{
    EXPECT_STREQ(GetCompletionTask(0).getName(), "Completion Task");
    PxScene& scene = *GetPhysicsScene();
    PxRigidDynamic* body = AddFallingBox(scene, PxVec3(0.0f, 10.0f, 0.0f));
    for (int workers : {0, 1, 3}) {
        SCOPED_TRACE(workers);
        if (workers > 0)
            CreateJobQueue("Physics Test Jobs", "Physics Test Worker", workers);
        EXPECT_EQ(GetPhysxJobDispatcher().getWorkerCount(), static_cast<uint32_t>(workers));
        const float before = body->getGlobalPose().p.y;
        for (int i = 0; i < 5; ++i)
            SimulateAndWait(scene, 0.02f, GetCompletionTask(0));
        EXPECT_TRUE(GetCompletionTask(0).IsDone());
        EXPECT_EQ(GetCompletionTask(0).getReference(), 0);
        EXPECT_LT(body->getGlobalPose().p.y, before);
        DestroyJobQueue();
    }
    body->release();
}

// An unload that leaves nothing rigid rebuilds the scene with the module materials set
// again and the manager's settings re-applied; one that leaves a static actor keeps the
// scene. Both empty the trigger tables.
TEST_F(PhysicsWorldTest, UnloadRebuildsAnEmptySceneAndKeepsOneWithStaticActors)
{
    m_Manager->SetGravity(Vector3f(0.0f, -3.0f, 0.0f));
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        PxScene* before = GetPhysicsScene();
        m_Manager->GetTriggerStayPairs()[ShapePair{nullptr, nullptr}] = TriggerPairEntry{};
        GetEngineCallbacks().onPreviousScenesDestroyed.Invoke();
        EXPECT_NE(GetPhysicsScene(), nullptr);
        EXPECT_TRUE(m_Manager->GetTriggerStayPairs().empty());
        EXPECT_EQ(GetPhysicsScene()->getSimulationEventCallback(0), m_Manager);
        EXPECT_FLOAT_EQ(GetPhysicsScene()->getGravity().y, -3.0f);
        (void)before;
        PxMaterial* a = GetModuleMaterial(0);
        PxMaterial* b = GetModuleMaterial(1);
        EXPECT_FLOAT_EQ(a->getStaticFriction(), 1.0f);
        EXPECT_FLOAT_EQ(a->getDynamicFriction(), 1.0f);
        EXPECT_FLOAT_EQ(a->getRestitution(), 0.01f);
        EXPECT_FLOAT_EQ(b->getStaticFriction(), 0.0f);
        EXPECT_FLOAT_EQ(b->getDynamicFriction(), 0.0f);
        EXPECT_FLOAT_EQ(b->getRestitution(), 1.0f);
        EXPECT_NE(b->getFlags() & PxMaterialFlag::eDISABLE_FRICTION, 0);
        // Changed values are set back by the next rebuild.
        a->setRestitution(0.5f);
        b->setStaticFriction(0.5f);
    }

    PxRigidStatic* ground = GetKitPhysics()->createRigidStatic(PxTransform());
    ground->attachShape(*GetKitPhysics()->createShape(PxBoxGeometry(PxVec3(5, 0.5f, 5)), *GetModuleMaterial(0)));
    GetPhysicsScene()->addActor(*ground);
    PxScene* kept = GetPhysicsScene();
    m_Manager->GetTriggerTrackedPairs()[ShapePair{nullptr, nullptr}] = TriggerPairEntry{};
    GetEngineCallbacks().onPreviousScenesDestroyed.Invoke();
    EXPECT_EQ(GetPhysicsScene(), kept);
    EXPECT_EQ(GetPhysicsScene()->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC), 1u);
    EXPECT_TRUE(m_Manager->GetTriggerTrackedPairs().empty());
    ground->release();
}

// The filter: a clear matrix bit or a never-collide word suppresses the pair; word2 bit 0
// on one side and bit 2 on the other adds continuous detection; triggers get touch found
// and lost only; the body's extra flags come from word0's upper bits.
TEST_F(PhysicsWorldTest, TheFilterShaderDecidesPairsFromLayersAndFilterWords)
{
    PxPhysics& physics = *GetKitPhysics();
    PxShape* a = physics.createShape(PxSphereGeometry(0.5f), *GetModuleMaterial(0));
    PxShape* b = physics.createShape(PxSphereGeometry(0.5f), *GetModuleMaterial(0));
    struct Case
    {
        PxFilterData dataA, dataB;
        bool triggerB;
        bool kept;
        PxPairFlags flags;
    };
    const PxPairFlags contact = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    const PxPairFlags touches = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    m_Manager->SetIgnoreCollision(5, 6, true);
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, false, true, contact},
        {{5, 0, 0, 0}, {6, 0, 0, 0}, false, false, 0},
        {{0, 0, 0x10, 0}, {0, 0, 0, 0}, false, false, 0},
        {{0, 0, 0, 0}, {0, 0, 0x10, 0}, false, false, 0},
        {{0, 0, 1, 0}, {0, 0, 4, 0}, false, true, contact | PxPairFlag::eDETECT_CCD_CONTACT},
        {{0, 0, 4, 0}, {0, 0, 1, 0}, false, true, contact | PxPairFlag::eDETECT_CCD_CONTACT},
        {{0, 0, 1, 0}, {0, 0, 1, 0}, false, true, contact},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, true, true, touches},
        {{PxPairFlag::eNOTIFY_TOUCH_PERSISTS << 8, 0, 0, 0},
         {0, 0, 0, 0},
         false,
         true,
         contact | PxPairFlag::eNOTIFY_TOUCH_PERSISTS},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        a->setSimulationFilterData(c.dataA);
        b->setSimulationFilterData(c.dataB);
        b->setFlag(PxShapeFlag::eTRIGGER_SHAPE, c.triggerB);
        PxPairFlags flags = 0;
        const PxFilterFlags result = GetPhysicsScene()->filterShapePair(*a, *b, flags);
        EXPECT_EQ((result & PxFilterFlag::eSUPPRESS) == 0, c.kept);
        if (c.kept) {
            EXPECT_EQ(flags, c.flags);
        }
    }
    a->release();
    b->release();
}

// Two bodies on layers whose matrix bit is clear fall through each other.
TEST_F(PhysicsWorldTest, AClearMatrixBitLetsBodiesPass)
{
    PxScene& scene = *GetPhysicsScene();
    PxRigidStatic* ground = GetKitPhysics()->createRigidStatic(PxTransform());
    PxShape* groundShape = GetKitPhysics()->createShape(PxBoxGeometry(PxVec3(5, 0.5f, 5)), *GetModuleMaterial(0));
    ground->attachShape(*groundShape);
    scene.addActor(*ground);
    PxRigidDynamic* box = AddFallingBox(scene, PxVec3(0.0f, 1.5f, 0.0f));
    PxShape* boxShape = nullptr;
    box->getShapes(&boxShape, 1);
    groundShape->setSimulationFilterData(PxFilterData(8, 0, 0, 0));
    boxShape->setSimulationFilterData(PxFilterData(9, 0, 0, 0));
    m_Manager->SetIgnoreCollision(8, 9, true);
    for (int i = 0; i < 60; ++i)
        SimulateAndWait(scene, 0.02f, GetCompletionTask(0));
    EXPECT_LT(box->getGlobalPose().p.y, -1.0f);
    m_Manager->SetIgnoreCollision(8, 9, false);
    box->release();
    ground->release();
}
