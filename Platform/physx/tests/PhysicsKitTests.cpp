// The physics kit stand-in on its own: task references and dispatch, allocation through
// the foundation's allocator, the filter shader on the broadphase, the trigger, contact
// and joint-break reports handed out by fetchResults, batched raycasts, controllers and
// cloth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/physx/PxBatchQuery.h"
#include "Platform/physx/PxCloth.h"
#include "Platform/physx/PxController.h"
#include "Platform/physx/PxRigidActor.h"

using namespace physx;

namespace {

struct CountingAllocator : PxAllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++live;
        ++total;
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void deallocate(void* pointer) override
    {
        --live;
        std::free(pointer);
    }
    int live = 0;
    int total = 0;
};

struct RecordingErrors : PxErrorCallback
{
    void reportError(PxErrorCode::Enum code, const char* message, const char*, int) override
    {
        codes.push_back(code);
        messages.push_back(message);
    }
    std::vector<int> codes;
    std::vector<std::string> messages;
};

// Runs every task at once on the calling thread.
struct InlineDispatcher : PxCpuDispatcher
{
    void submitTask(PxBaseTask& task) override
    {
        submitted.push_back(task.getName());
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
    std::vector<std::string> submitted;
};

struct NamedTask : PxLightCpuTask
{
    explicit NamedTask(const char* taskName) : name(taskName) {}
    void run() override { ++runs; }
    const char* getName() const override { return name; }
    const char* name;
    int runs = 0;
};

// Triggers report found and lost; contacts are solved and report everything, by the
// layers in word0 (layer 7 never collides).
PxFilterFlags TestShader(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1, PxFilterData d1,
                         PxPairFlags& flags, const void*, uint32_t)
{
    if (d0.word0 == 7 || d1.word0 == 7)
        return PxFilterFlag::eSUPPRESS;
    if (PxFilterObjectIsTrigger(a0) || PxFilterObjectIsTrigger(a1)) {
        flags = PxPairFlag::eTRIGGER_DEFAULT;
        return PxFilterFlag::eDEFAULT;
    }
    flags = PxPairFlag::eCONTACT_DEFAULT | PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS |
            PxPairFlag::eNOTIFY_TOUCH_LOST | PxPairFlag::eNOTIFY_CONTACT_POINTS;
    return PxFilterFlag::eDEFAULT;
}

struct EventLog : PxSimulationEventCallback
{
    void onConstraintBreak(PxConstraintInfo* infos, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            broken.push_back(infos[i].externalReference);
    }
    void onWake(PxActor**, uint32_t) override {}
    void onSleep(PxActor**, uint32_t) override {}
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i) {
            PxContactPairPoint points[16];
            const uint32_t n = pairs[i].extractContacts(points, 16);
            contacts.push_back({header.actors[0], pairs[i].shapes[0], pairs[i].events, n,
                                n > 0 ? points[0].normal : PxVec3(), pairs[i].flags});
        }
    }
    void onTrigger(PxTriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            triggers.push_back(pairs[i]);
    }
    struct Contact
    {
        PxRigidActor* actor0;
        PxShape* shape0;
        uint32_t events;
        uint32_t points;
        PxVec3 normal;
        uint16_t flags;
    };
    std::vector<Contact> contacts;
    std::vector<PxTriggerPair> triggers;
    std::vector<void*> broken;
};

class PhysicsKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Foundation = PxCreateFoundation(kPxPhysicsVersion, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = PxCreatePhysics(kPxPhysicsVersion, *m_Foundation, PxTolerancesScale());
        ASSERT_NE(m_Physics, nullptr);
        PxSceneDesc description(m_Physics->getTolerancesScale());
        description.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        description.filterShader = &TestShader;
        description.cpuDispatcher = &m_Dispatcher;
        m_Scene = m_Physics->createScene(description);
        ASSERT_NE(m_Scene, nullptr);
        m_Scene->setSimulationEventCallback(&m_Events);
        m_Material = m_Physics->createMaterial(0.5f, 0.5f, 0.0f);
    }
    void TearDown() override
    {
        if (m_Scene != nullptr)
            m_Scene->release();
        if (m_Physics != nullptr)
            m_Physics->release();
        if (m_Foundation != nullptr)
            m_Foundation->release();
        EXPECT_EQ(m_Allocator.live, 0);
    }

    PxRigidActor* Add(bool dynamic, const PxVec3& position, const PxGeometry& geometry, bool trigger = false,
                      uint32_t layer = 0)
    {
        PxRigidActor* actor = dynamic ? static_cast<PxRigidActor*>(m_Physics->createRigidDynamic(PxTransform(position)))
                                      : m_Physics->createRigidStatic(PxTransform(position));
        PxShape* shape = m_Physics->createShape(geometry, *m_Material);
        if (trigger) {
            shape->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
            shape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
        }
        shape->setSimulationFilterData(PxFilterData(layer, 0, 0, 0));
        actor->attachShape(*shape);
        m_Scene->addActor(*actor);
        return actor;
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            m_Scene->simulate(0.02f);
            m_Scene->fetchResults(true);
        }
    }
    static PxShape* ShapeOf(PxRigidActor* actor)
    {
        PxShape* shape = nullptr;
        actor->getShapes(&shape, 1);
        return shape;
    }

    CountingAllocator m_Allocator;
    RecordingErrors m_Errors;
    InlineDispatcher m_Dispatcher;
    EventLog m_Events;
    PxFoundation* m_Foundation = nullptr;
    PxPhysics* m_Physics = nullptr;
    PxScene* m_Scene = nullptr;
    PxMaterial* m_Material = nullptr;
};

} // namespace

TEST(PhysicsKitTasks, AContinuationRunsWhenItsLastReferenceGoes)
{
    InlineDispatcher dispatcher;
    PxTaskManager manager(dispatcher);
    NamedTask completion("completion");
    completion.setContinuation(manager, nullptr);
    NamedTask step("step");
    step.setContinuation(manager, &completion);
    EXPECT_EQ(completion.getReference(), 2);
    step.removeReference(); // runs the step, which releases its hold on the completion
    EXPECT_EQ(step.runs, 1);
    EXPECT_EQ(completion.runs, 0);
    completion.removeReference();
    EXPECT_EQ(completion.runs, 1);
    EXPECT_EQ(dispatcher.submitted, (std::vector<std::string>{"step", "completion"}));
}

TEST(PhysicsKitStart, CreationChecksTheVersionAndTheFailureSwitch)
{
    CountingAllocator allocator;
    RecordingErrors errors;
    EXPECT_EQ(PxCreateFoundation(0x03040000, allocator, errors), nullptr);
    EXPECT_EQ(errors.codes, std::vector<int>{PxErrorCode::eINVALID_PARAMETER});
    PxStandInSetFailure(PxStandInFailure::eFoundation);
    EXPECT_EQ(PxCreateFoundation(kPxPhysicsVersion, allocator, errors), nullptr);
    PxStandInSetFailure(PxStandInFailure::ePhysics);
    PxFoundation* foundation = PxCreateFoundation(kPxPhysicsVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    EXPECT_EQ(PxCreatePhysics(kPxPhysicsVersion, *foundation, PxTolerancesScale()), nullptr);
    PxStandInSetFailure(PxStandInFailure::eExtensions);
    PxPhysics* physics = PxCreatePhysics(kPxPhysicsVersion, *foundation, PxTolerancesScale());
    ASSERT_NE(physics, nullptr);
    EXPECT_FALSE(PxInitExtensions(*physics));
    PxStandInSetFailure(PxStandInFailure::eNone);
    EXPECT_TRUE(PxInitExtensions(*physics));
    // The error level filters what reaches the callback.
    foundation->setErrorLevel(~static_cast<uint32_t>(PxErrorCode::eDEBUG_WARNING));
    foundation->error(PxErrorCode::eDEBUG_WARNING, "f", 1, "dropped");
    foundation->error(PxErrorCode::eINTERNAL_ERROR, "f", 1, "kept");
    EXPECT_EQ(errors.messages.back(), "kept");
    EXPECT_EQ(physics->getPvdConnectionManager(), nullptr);
    physics->release();
    foundation->release();
    EXPECT_EQ(allocator.live, 0);
}

// A box dropped on a static ground through a trigger volume: the world's memory comes
// from the foundation's allocator; the trigger reports found then lost, the contact found
// then persists with points whose normal points from the ground up to the box.
TEST_F(PhysicsKitTest, AFallingBoxReportsItsTriggerAndGroundContacts)
{
    EXPECT_GT(m_Allocator.total, 0);
    PxRigidActor* ground = Add(false, PxVec3(0, -0.5f, 0), PxBoxGeometry(PxVec3(10, 0.5f, 10)));
    PxRigidActor* trigger = Add(false, PxVec3(0, 3, 0), PxBoxGeometry(PxVec3(2, 0.5f, 2)), true);
    PxRigidActor* box = Add(true, PxVec3(0, 4, 0), PxBoxGeometry(PxVec3(0.25f, 0.25f, 0.25f)));
    PxSimulationStatistics statistics;
    m_Scene->getSimulationStatistics(statistics);
    EXPECT_EQ(statistics.nbDynamicBodies, 1u);
    EXPECT_EQ(statistics.nbStaticBodies, 2u);
    Step(120);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.25f, 0.05f);
    ASSERT_EQ(m_Events.triggers.size(), 2u);
    EXPECT_EQ(m_Events.triggers[0].status, PxPairFlag::eNOTIFY_TOUCH_FOUND);
    EXPECT_EQ(m_Events.triggers[0].triggerShape, ShapeOf(trigger));
    EXPECT_EQ(m_Events.triggers[0].otherShape, ShapeOf(box));
    EXPECT_EQ(m_Events.triggers[1].status, PxPairFlag::eNOTIFY_TOUCH_LOST);
    ASSERT_GE(m_Events.contacts.size(), 2u);
    EXPECT_EQ(m_Events.contacts[0].events, PxPairFlag::eNOTIFY_TOUCH_FOUND);
    EXPECT_GE(m_Events.contacts[0].points, 1u);
    EXPECT_LE(m_Events.contacts[0].points, 4u);
    const EventLog::Contact& first = m_Events.contacts[0];
    const float up = first.actor0 == box ? first.normal.y : -first.normal.y;
    EXPECT_GT(up, 0.9f);
    EXPECT_EQ(m_Events.contacts[1].events, PxPairFlag::eNOTIFY_TOUCH_PERSISTS);

    // The box's shape goes while touching: the pair is reported lost, as removed.
    m_Events.contacts.clear();
    PxShape* boxShape = ShapeOf(box);
    boxShape->release();
    Step();
    ASSERT_EQ(m_Events.contacts.size(), 1u);
    EXPECT_EQ(m_Events.contacts[0].events, PxPairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_NE(m_Events.contacts[0].flags & (PxContactPairFlag::eREMOVED_SHAPE_0 | PxContactPairFlag::eREMOVED_SHAPE_1),
              0);
    box->release();
    ground->release();
    trigger->release();
}

TEST_F(PhysicsKitTest, ATriggerShapeReleasedWhileTouchingIsReportedAsRemoved)
{
    PxRigidActor* trigger = Add(false, PxVec3(0, 0, 0), PxBoxGeometry(PxVec3(2, 2, 2)), true);
    PxRigidActor* ball = Add(true, PxVec3(0, 0, 0), PxSphereGeometry(0.5f));
    static_cast<PxRigidDynamic*>(ball)->setLinearVelocity(PxVec3(0, 0, 0));
    m_Scene->setGravity(PxVec3(0, 0, 0));
    Step(2);
    ASSERT_EQ(m_Events.triggers.size(), 1u);
    PxShape* triggerShape = ShapeOf(trigger);
    triggerShape->release();
    m_Events.triggers.clear();
    Step();
    ASSERT_EQ(m_Events.triggers.size(), 1u);
    EXPECT_EQ(m_Events.triggers[0].status, PxPairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_EQ(m_Events.triggers[0].flags, PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER);
    EXPECT_EQ(m_Events.triggers[0].triggerShape, triggerShape); // a key only: never dereferenced
    EXPECT_EQ(m_Events.triggers[0].otherShape, ShapeOf(ball));
    trigger->release();
    ball->release();
}

// A suppressed pair neither collides nor reports.
TEST_F(PhysicsKitTest, ASuppressedPairPassesThroughSilently)
{
    PxRigidActor* ground = Add(false, PxVec3(0, -0.5f, 0), PxBoxGeometry(PxVec3(10, 0.5f, 10)), false, 7);
    PxRigidActor* box = Add(true, PxVec3(0, 1, 0), PxBoxGeometry(PxVec3(0.25f, 0.25f, 0.25f)));
    Step(60);
    EXPECT_LT(box->getGlobalPose().p.y, -1.0f);
    EXPECT_TRUE(m_Events.contacts.empty());
    box->release();
    ground->release();
}

TEST_F(PhysicsKitTest, AJointBreaksAboveItsForceAndIsReportedOnce)
{
    PxRigidActor* box = Add(true, PxVec3(0, 2, 0), PxBoxGeometry(PxVec3(0.25f, 0.25f, 0.25f)));
    static_cast<PxRigidDynamic*>(box)->setMass(10.0f);
    PxJoint* strong = PxFixedJointCreate(*m_Physics, box, nullptr);
    ASSERT_NE(strong, nullptr);
    int tag = 0;
    strong->userData = &tag;
    strong->setBreakForce(1.0f, 1.0f);
    m_Scene->addJoint(*strong);
    Step(10);
    EXPECT_TRUE(strong->isBroken());
    EXPECT_EQ(m_Events.broken, std::vector<void*>{&tag});
    strong->release();
    box->release();
}

TEST(PhysicsKitContacts, ExtractionStopsAtTheBuffer)
{
    std::vector<PxContactPairPoint> points(40);
    for (size_t i = 0; i < points.size(); ++i)
        points[i].separation = static_cast<float>(i);
    PxContactPair pair;
    pair.contactStream = points.data();
    pair.contactCount = 40;
    PxContactPairPoint buffer[16];
    EXPECT_EQ(pair.extractContacts(buffer, 16), 16u);
    EXPECT_EQ(buffer[15].separation, 15.0f);
}

// Rejects shapes whose query word2 is 7.
PxQueryHitType::Enum SkipSevens(PxFilterData, PxFilterData object, const void*, uint32_t, uint16_t&)
{
    return object.word2 == 7 ? PxQueryHitType::eNONE : PxQueryHitType::eBLOCK;
}

TEST_F(PhysicsKitTest, ABatchQueryRunsItsShaderAndNeverQueuesPastItsResults)
{
    PxRigidActor* near = Add(false, PxVec3(0.0f, 1.0f, 0.0f), PxBoxGeometry(PxVec3(0.5f, 0.1f, 0.5f)));
    Add(false, PxVec3(0.0f, -1.0f, 0.0f), PxBoxGeometry(PxVec3(0.5f, 0.1f, 0.5f)));
    PxShape* nearShape = nullptr;
    near->getShapes(&nearShape, 1);
    nearShape->setQueryFilterData(PxFilterData(0, 0, 7, 0));

    // Three result slots, of which the batch may use two.
    PxRaycastQueryResult results[3];
    results[2].userData = &results;
    PxBatchQueryDesc description(2, 0, 0);
    description.userRaycastResultBuffer = results;
    description.preFilterShader = &SkipSevens;
    PxBatchQuery* batch = m_Scene->createBatchQuery(description);
    ASSERT_NE(batch, nullptr);
    const PxQueryFilterData filter(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC);
    for (int i = 0; i < 3; ++i)
        batch->raycast(PxVec3(0.0f, 3.0f, 0.0f), PxVec3(0.0f, -1.0f, 0.0f), 10.0f, 0, PxHitFlag::eDEFAULT, filter);
    EXPECT_EQ(batch->getNbQueued(), 2u);
    ASSERT_EQ(m_Errors.codes.size(), 1u);
    EXPECT_EQ(m_Errors.codes[0], PxErrorCode::eINVALID_OPERATION);
    batch->execute();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i].queryStatus, PxBatchQueryStatus::eSUCCESS);
        ASSERT_TRUE(results[i].hasBlock);
        // Past the rejected box to the lower one.
        EXPECT_NEAR(results[i].block.position.y, -0.9f, 1e-4f);
    }
    EXPECT_EQ(results[2].queryStatus, PxBatchQueryStatus::ePENDING);
    EXPECT_EQ(results[2].userData, &results);
    EXPECT_EQ(batch->getNbQueued(), 0u);
    batch->release();
}

TEST_F(PhysicsKitTest, ReleasingTheControllerManagerReleasesItsControllers)
{
    PxControllerManager* manager = PxCreateControllerManager(*m_Scene);
    PxCapsuleControllerDesc description;
    description.material = m_Material;
    EXPECT_EQ(manager->createController(PxCapsuleControllerDesc()), nullptr) << "no material";
    PxController* first = manager->createController(description);
    description.position = PxExtendedVec3(3.0, 0.0, 0.0);
    PxController* second = manager->createController(description);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager->getNbControllers(), 2u);
    EXPECT_EQ(m_Scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 2u);
    EXPECT_EQ(manager->findController(second->getActor()), second);
    // Without a filter the two capsules block each other.
    const PxControllerFilters filters;
    first->move(PxVec3(5.0f, 0.0f, 0.0f), 0.0f, 0.02f, filters);
    EXPECT_NEAR(first->getPosition().x, 2.0, 0.05);
    first->release();
    EXPECT_EQ(manager->getNbControllers(), 1u);
    manager->release();
    EXPECT_EQ(m_Scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 0u);
}

// A 3 x 3 grid hanging in the XY plane from its top row (kSpacing apart).
struct Grid
{
    PxVec3 points[9];
    float invMasses[9];
    uint16_t triangles[24];
    PxClothMeshDesc Description()
    {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                points[y * 3 + x] = PxVec3(0.5f * static_cast<float>(x), -0.5f * static_cast<float>(y), 0.0f);
                invMasses[y * 3 + x] = y == 0 ? 0.0f : 1.0f;
            }
        int t = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const uint16_t a = static_cast<uint16_t>(y * 3 + x), b = static_cast<uint16_t>(a + 1),
                               c = static_cast<uint16_t>(a + 3), d = static_cast<uint16_t>(c + 1);
                for (uint16_t index : {a, c, b, b, c, d})
                    triangles[t++] = index;
            }
        PxClothMeshDesc description;
        description.points = {points, sizeof(PxVec3), 9};
        description.invMasses = {invMasses, sizeof(float), 9};
        description.triangles = {triangles, 3 * sizeof(uint16_t), 8};
        description.flags = PxClothMeshDesc::e16_BIT_INDICES;
        return description;
    }
};

TEST_F(PhysicsKitTest, AFabricHoldsItsEdgesBendsAndTethers)
{
    Grid grid;
    PxClothMeshDesc description = grid.Description();
    PxClothFabric* fabric = PxClothFabricCreate(*m_Physics, description, PxVec3(0.0f, -1.0f, 0.0f), true);
    ASSERT_NE(fabric, nullptr);
    // Six upright edges and the four diagonals (steeper than 60 degrees off the horizontal
    // count as vertical), six level edges, one bend across each of the eight inner edges,
    // and a tether for each of the six free particles.
    EXPECT_EQ(fabric->getNbConstraints(PxClothFabricPhaseType::eVERTICAL), 10u);
    EXPECT_EQ(fabric->getNbConstraints(PxClothFabricPhaseType::eHORIZONTAL), 6u);
    EXPECT_EQ(fabric->getNbConstraints(PxClothFabricPhaseType::eBENDING), 8u);
    EXPECT_EQ(fabric->getNbTethers(), 6u);

    // Bad indices give no fabric.
    grid.triangles[5] = 9;
    EXPECT_EQ(PxClothFabricCreate(*m_Physics, description, PxVec3(0.0f, -1.0f, 0.0f), true), nullptr);
    grid.triangles[5] = 4;

    PxClothParticle particles[9];
    for (int i = 0; i < 9; ++i)
        particles[i] = PxClothParticle(grid.points[i], grid.invMasses[i]);
    PxCloth* cloth = PxCreateCloth(*m_Physics, PxTransform(), *fabric, particles, 0);
    ASSERT_NE(cloth, nullptr);
    m_Scene->addCloth(*cloth);
    EXPECT_EQ(m_Scene->getNbCloths(), 1u);
    // The bottom middle particle may not leave a sphere of 0.1 round its start, and a
    // capsule along z runs through the right column's middle particle.
    PxClothParticleMotionConstraint motion[9];
    for (int i = 0; i < 9; ++i) {
        motion[i].pos = grid.points[i];
        motion[i].radius = i == 7 ? 0.1f : 3.4028235e38f;
    }
    cloth->setMotionConstraints(motion);
    const PxClothCollisionSphere spheres[2] = {{PxVec3(1.0f, -0.5f, -1.0f), 0.2f}, {PxVec3(1.0f, -0.5f, 1.0f), 0.2f}};
    cloth->setCollisionSpheres(spheres, 2);
    cloth->addCollisionCapsule(0, 1);
    cloth->addCollisionCapsule(0, 5);
    EXPECT_EQ(cloth->getNbCollisionCapsules(), 1u) << "a capsule needs two spheres that exist";
    Step(100);
    PxClothParticleData* data = cloth->lockParticleData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(cloth->lockParticleData(), nullptr) << "locked once at a time";
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(data->particles[x].pos.y, grid.points[x].y) << "fixed";
    EXPECT_LE((data->particles[7].pos - grid.points[7]).magnitude(), 0.1f + 1e-5f);
    for (int i = 0; i < 9; ++i) {
        const PxVec3 p = data->particles[i].pos;
        const float dy = p.y + 0.5f, dx = p.x - 1.0f;
        if (std::fabs(p.z) <= 1.0f) {
            EXPECT_GE(std::sqrt(dx * dx + dy * dy), 0.2f - 1e-3f) << i;
        }
    }
    data->unlock();
    const PxBounds3 bounds = cloth->getWorldBounds(1.0f);
    EXPECT_EQ(bounds.maximum.y, 0.0f);
    EXPECT_NEAR(bounds.minimum.y, -1.0f, 0.1f);
    cloth->release();
    EXPECT_EQ(m_Scene->getNbCloths(), 0u);
    fabric->release();
}
