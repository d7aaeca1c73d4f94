// Bodies, colliders and the fixed step through the player loop: poses written back to the
// Transforms, interpolation between steps, and the trigger, collision and joint-break
// messages that reach the objects that touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/physx/PxRigidActor.h"
#include "Platform/physx/PxVehicle.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/PhysicsVehicle.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/physics/tests/PhysicsTestSupport.h"
#include "Runtime/player/loop/PlayerLoop.h"

using physx::PxPairFlag;

namespace {

const uint32_t kReportAll = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS |
                            PxPairFlag::eNOTIFY_TOUCH_LOST | PxPairFlag::eNOTIFY_CONTACT_POINTS;

class PhysicsLoopTest : public PhysicsFrameTest
{
protected:
    // A unit box on a body; with report, its shapes ask for every contact report.
    Rigidbody& Body(GameObject& object, bool report = false)
    {
        Rigidbody& body = Add<Rigidbody>(object);
        if (report) {
            body.SetExtraPairFlags(kReportAll);
            for (size_t i = 0; i < object.GetComponentCount(); ++i)
                if (IsDerivedFrom(object.GetComponentAtIndex(i), Collider::kClassID))
                    static_cast<Collider*>(object.GetComponentAtIndex(i))->Create(&body);
        }
        return body;
    }
    GameObject& Ground()
    {
        GameObject& ground = Make("Ground", Vector3f(0.0f, -0.5f, 0.0f));
        Add<TestBoxCollider>(ground).size = Vector3f(20.0f, 1.0f, 20.0f);
        static_cast<Collider*>(ground.GetComponentAtIndex(1))->Create(nullptr);
        return ground;
    }
    static std::vector<std::string> Messages(const char* prefix)
    {
        std::vector<std::string> out;
        for (const std::string& message : PhysicsListener::s_Messages)
            if (message.rfind(prefix, 0) == 0)
                out.push_back(message);
        return out;
    }
};

} // namespace

TEST_F(PhysicsLoopTest, BodyOperationsKeepTheKitConsistent)
{
    GameObject& object = Make("Body", Vector3f(0.0f, 5.0f, 0.0f));
    Add<TestBoxCollider>(object);
    Rigidbody& body = Body(object);
    ASSERT_NE(body.GetActor(), nullptr);

    // Rotations: unit within 0.01 accepted, others refused with the text and no change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Quaternionf rotation;
        bool accepted;
    } rotations[] = {{{0, 0, 0, 1.005f}, true},
                     {{0, 0, 0, 1.02f}, false},
                     {{nan, 0, 0, 1}, false},
                     {{0, 0, 0, std::numeric_limits<float>::infinity()}, false},
                     {{0, 0.70710677f, 0, 0.70710677f}, true}};
    for (const auto& row : rotations) {
        LogRecorder log;
        const physx::PxQuat before = body.GetActor()->getGlobalPose().q;
        body.SetRotation(row.rotation);
        EXPECT_EQ(log.Count("Rotation quaternions must be unit length."), row.accepted ? 0 : 1);
        if (!row.accepted) {
            EXPECT_EQ(body.GetActor()->getGlobalPose().q.w, before.w);
        } else {
            EXPECT_FLOAT_EQ(body.GetActor()->getGlobalPose().q.y, row.rotation.y);
        }
    }

    body.SetConstraints(0x0A);
    body.SetVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    const physx::PxVec3 velocity = body.GetActor()->getLinearVelocity();
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.y, 2.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    body.SetConstraints(0);

    // A kinematic body moved gets a target and a pose, and its state bit 0 is cleared.
    body.SetKinematic(true);
    body.SetStateWord(1);
    body.SetPosition(Vector3f(3.0f, 4.0f, 5.0f));
    physx::PxTransform target;
    ASSERT_TRUE(body.GetActor()->getKinematicTarget(target));
    EXPECT_EQ(target.p.x, 3.0f);
    EXPECT_EQ(body.GetActor()->getGlobalPose().p.z, 5.0f);
    EXPECT_EQ(body.GetStateWord() & 1, 0);
}

TEST_F(PhysicsLoopTest, ABodyWithOnlyATriggerGetsAPlainMassDistribution)
{
    GameObject& object = Make("Trigger body", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider& box = Add<TestBoxCollider>(object);
    box.center = Vector3f(2.0f, 0.0f, 0.0f);
    box.SetIsTrigger(true);
    Rigidbody& body = Body(object);
    body.SetMass(7.0f);
    body.SetAutomaticMass(true, true);
    body.UpdateMassDistribution();
    const physx::PxRigidDynamic& actor = *body.GetActor();
    EXPECT_EQ(actor.getCMassLocalPose().p.x, 0.0f);
    EXPECT_EQ(actor.getMass(), 7.0f);
    EXPECT_EQ(actor.getMassSpaceInertiaTensor().x, 1.0f);
    EXPECT_EQ(actor.getMassSpaceInertiaTensor().z, 1.0f);

    // A solid shape moves the centre to it.
    box.SetIsTrigger(false);
    EXPECT_NEAR(body.GetActor()->getCMassLocalPose().p.x, 2.0f, 1e-5f);
}

TEST_F(PhysicsLoopTest, WheelsWithANegativeSprungMassShareTheMassEvenly)
{
    GameObject& object = Make("Car", Vector3f());
    Add<TestBoxCollider>(object);
    Rigidbody& body = Body(object);
    PhysicsVehicle vehicle;
    // A centre of mass outside the wheels: one computed mass is negative.
    for (const Vector3f& offset : {Vector3f(3, 0, 1), Vector3f(3, 0, 2), Vector3f(4, 0, 1), Vector3f(4, 0, 2)}) {
        PhysicsWheel wheel;
        wheel.centreOffset = offset;
        vehicle.wheels.push_back(wheel);
    }
    UpdateWheelSprungMasses(body, vehicle, 1000.0f);
    for (const PhysicsWheel& wheel : vehicle.wheels)
        EXPECT_FLOAT_EQ(wheel.sprungMass, 250.0f);
    // Balanced wheels keep the kit's masses, more on the nearer axle.
    PhysicsVehicle balanced;
    for (const Vector3f& offset : {Vector3f(-1, 0, 1), Vector3f(1, 0, 1), Vector3f(-1, 0, -3), Vector3f(1, 0, -3)}) {
        PhysicsWheel wheel;
        wheel.centreOffset = offset;
        balanced.wheels.push_back(wheel);
    }
    UpdateWheelSprungMasses(body, balanced, 1000.0f);
    EXPECT_NEAR(balanced.wheels[0].sprungMass, 375.0f, 0.01f);
    EXPECT_NEAR(balanced.wheels[2].sprungMass, 125.0f, 0.01f);
}

TEST_F(PhysicsLoopTest, CapsuleExtentsAndLayerChangesReachTheShape)
{
    GameObject& object = Make("Capsule", Vector3f());
    CapsuleCollider& capsule = Add<CapsuleCollider>(object);
    capsule.radius = 0.5f;
    capsule.height = 1.0f;
    capsule.direction = 1;
    CapsuleCollider::Extents extents = capsule.GetGlobalExtents(Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(extents.cylinderLength, 0.00001f);
    EXPECT_FLOAT_EQ(extents.radius, 0.5f);
    object.GetTransform()->SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    capsule.height = 4.0f;
    extents = capsule.GetGlobalExtents(Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(extents.radius, 1.0f);
    EXPECT_FLOAT_EQ(extents.cylinderLength, 4.0f * 3.0f - 2.0f);
    // The height setter keeps the kit radius and sets the half height.
    capsule.Create(nullptr);
    ASSERT_NE(capsule.GetShape(), nullptr);
    capsule.SetHeight(6.0f);
    physx::PxCapsuleGeometry geometry;
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry));
    EXPECT_FLOAT_EQ(geometry.halfHeight, (6.0f * 3.0f - 2.0f) * 0.5f);
    EXPECT_FLOAT_EQ(geometry.radius, 1.0f);

    // A layer change rewrites both records: the layer, the collider's address, word2 and
    // word0's upper bits kept.
    physx::PxShape& shape = *capsule.GetShape();
    shape.setSimulationFilterData(physx::PxFilterData(0x1200 | 3, 0, 0x55, 0));
    shape.setQueryFilterData(physx::PxFilterData(0x3400 | 3, 0, 0x66, 0));
    object.SetLayer(9);
    const physx::PxFilterData simulation = shape.getSimulationFilterData();
    const physx::PxFilterData query = shape.getQueryFilterData();
    EXPECT_EQ(simulation.word0, 0x1200u | 9);
    EXPECT_EQ(query.word0, 0x1200u | 9);
    EXPECT_EQ(simulation.word2, 0x55u);
    EXPECT_EQ(query.word2, 0x66u);
    EXPECT_EQ(Collider::FromFilterData(simulation), &capsule);
    EXPECT_EQ(Collider::FromFilterData(query), &capsule);
}

TEST_F(PhysicsLoopTest, AStaticSceneNeverSimulates)
{
    GameObject& a = Ground();
    Add<PhysicsListener>(a);
    GameObject& trigger = Make("Trigger", Vector3f(0.0f, 0.0f, 0.0f));
    Add<TestBoxCollider>(trigger).SetIsTrigger(true);
    Add<PhysicsListener>(trigger);
    const uint32_t steps = GetPhysicsScene()->getStepCount();
    for (int i = 0; i < 10; ++i)
        Frame(0.02);
    EXPECT_EQ(GetPhysicsScene()->getStepCount(), steps);
    EXPECT_TRUE(PhysicsListener::s_Messages.empty());
}

// A box falls onto the ground: the Transform follows the kit, the collider hears nothing
// of those writes, and both sides get the collision with their own recipient side.
TEST_F(PhysicsLoopTest, ADroppedBoxLandsAndReportsTheCollision)
{
    GameObject& ground = Ground();
    Add<PhysicsListener>(ground);
    GameObject& box = Make("Box", Vector3f(0.0f, 2.0f, 0.0f));
    Add<TestBoxCollider>(box);
    Add<PhysicsListener>(box);
    Body(box, true);
    const uint32_t steps = GetPhysicsScene()->getStepCount();
    TestBoxCollider::s_TransformChanges = 0;
    for (int i = 0; i < 100; ++i)
        Frame(0.02);
    EXPECT_GE(GetPhysicsScene()->getStepCount() - steps, 90u);
    EXPECT_NEAR(box.GetTransform()->GetPosition().y, 0.5f, 0.05f);
    EXPECT_EQ(TestBoxCollider::s_TransformChanges, 0);
    const std::vector<std::string> enters = Messages("OnCollisionEnter");
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(enters[0].find("side 0") != std::string::npos, true);
    EXPECT_EQ(enters[1].find("side 1") != std::string::npos, true);
    EXPECT_FALSE(Messages("OnCollisionStay").empty());
    // Moving the Transform outside the step reaches the collider again.
    ground.GetTransform()->SetPosition(Vector3f(0.0f, -0.6f, 0.0f));
    EXPECT_GT(TestBoxCollider::s_TransformChanges, 0);
}

TEST_F(PhysicsLoopTest, InterpolationAndExtrapolationDrawBetweenSteps)
{
    m_Manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& a = Make("Interpolated", Vector3f(0.0f, 10.0f, 0.0f));
    Add<TestSphereCollider>(a);
    Rigidbody& interpolated = Body(a);
    interpolated.SetInterpolation(Rigidbody::kInterpolate);
    GameObject& b = Make("Extrapolated", Vector3f(5.0f, 10.0f, 0.0f));
    Add<TestSphereCollider>(b);
    Rigidbody& extrapolated = Body(b);
    extrapolated.SetInterpolation(Rigidbody::kExtrapolate);
    extrapolated.SetRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));

    interpolated.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    extrapolated.SetVelocity(Vector3f(0.0f, 0.0f, 2.0f));
    extrapolated.SetAngularVelocity(Vector3f());
    // Frames of whole fixed steps, then half a step: the interpolating body is drawn
    // halfway between the poses before and after the last step (0.02 apart).
    Frame(0.02);
    Frame(0.02);
    // (A frame advances the clock by at least 0.00001.)
    Frame(0.0);
    EXPECT_NEAR(m_Time->GetCurTime() - m_Time->GetFixedTime(), 0.0, 2e-5);
    const float current = interpolated.GetPosition().x;
    EXPECT_NEAR(a.GetTransform()->GetPosition().x, current - 0.02f, 1e-4f);
    Frame(0.01);
    const double elapsed = m_Time->GetCurTime() - m_Time->GetFixedTime();
    EXPECT_NEAR(elapsed, 0.01, 2e-5);
    EXPECT_EQ(interpolated.GetPosition().x, current);
    EXPECT_NEAR(a.GetTransform()->GetPosition().x, current - 0.02f + 0.02f * static_cast<float>(elapsed / 0.02), 1e-5f);
    const Vector3f kit = extrapolated.GetPosition();
    EXPECT_NEAR(b.GetTransform()->GetPosition().z, kit.z + 2.0f * static_cast<float>(elapsed), 1e-5f);
    EXPECT_NEAR(b.GetTransform()->GetRotation().y, 0.70710677f, 1e-5f);
    EXPECT_NEAR(b.GetTransform()->GetRotation().w, 0.70710677f, 1e-5f);
}

TEST_F(PhysicsLoopTest, ADeferredMessageQueuedTwiceIsLoggedOnce)
{
    GameObject& object = Make("Noisy", Vector3f());
    DeferredPhysicsMessage first, second;
    first.text = second.text = "The mesh collider's mesh is not readable.";
    first.object = second.object = &object;
    LogRecorder log;
    m_Manager->AddDeferredMessage(first);
    m_Manager->FixedUpdate();
    m_Manager->AddDeferredMessage(second);
    m_Manager->FixedUpdate();
    EXPECT_EQ(log.Count("The mesh collider's mesh is not readable. Scene hierarchy path \"Noisy\""), 1);
    EXPECT_FALSE(first.IsLinked());
}

TEST_F(PhysicsLoopTest, TriggerPairsAcrossOneStepAndAfterAShapeGoes)
{
    GameObject& zone = Make("Zone", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider& trigger = Add<TestBoxCollider>(zone);
    trigger.size = Vector3f(4, 4, 4);
    trigger.SetIsTrigger(true);
    Add<PhysicsListener>(zone);
    GameObject& ball = Make("Ball", Vector3f(0.0f, 0.0f, 0.0f));
    TestSphereCollider& sphere = Add<TestSphereCollider>(ball);
    Add<PhysicsListener>(ball);
    Body(ball);

    // Enter and leave reported in one step: enter, then exit, no stay.
    physx::PxTriggerPair pairs[2];
    for (int i = 0; i < 2; ++i) {
        pairs[i].triggerShape = trigger.GetShape();
        pairs[i].otherShape = sphere.GetShape();
        pairs[i].status = i == 0 ? PxPairFlag::eNOTIFY_TOUCH_FOUND : PxPairFlag::eNOTIFY_TOUCH_LOST;
    }
    m_Manager->onTrigger(pairs, 2);
    m_Manager->DispatchMessages();
    EXPECT_EQ(PhysicsListener::s_Messages,
              (std::vector<std::string>{"OnTriggerEnter(Zone<-Ball)", "OnTriggerEnter(Ball<-Zone)",
                                        "OnTriggerExit(Zone<-Ball)", "OnTriggerExit(Ball<-Zone)"}));
    ASSERT_EQ(m_Manager->GetTriggerStayPairs().size(), 1u);
    EXPECT_TRUE(m_Manager->GetTriggerStayPairs().begin()->second.removed);

    // Through the loop: entered, then stays each step.
    PhysicsListener::s_Messages.clear();
    m_Manager->SetGravity(Vector3f());
    Frame(0.02);
    Frame(0.02);
    EXPECT_EQ(Messages("OnTriggerEnter").size(), 2u);
    EXPECT_GE(Messages("OnTriggerStay").size(), 2u);
    EXPECT_EQ(m_Manager->GetTriggerStayPairs().size(), 1u);

    // The trigger's shape goes while touching: the exit names the remembered colliders,
    // sent before the shape goes; the kit's own report of the removed pair adds nothing.
    PhysicsListener::s_Messages.clear();
    trigger.SetEnabled(false);
    EXPECT_EQ(Messages("OnTriggerExit"),
              (std::vector<std::string>{"OnTriggerExit(Zone<-Ball)", "OnTriggerExit(Ball<-Zone)"}));
    Frame(0.02);
    Frame(0.02);
    EXPECT_EQ(Messages("OnTriggerExit").size(), 2u);
    EXPECT_TRUE(Messages("OnTriggerStay").empty());
    EXPECT_TRUE(m_Manager->GetTriggerStayPairs().empty());

    // A touching collider destroyed with its GameObject reports its exit before it goes.
    trigger.SetEnabled(true);
    Frame(0.02);
    Frame(0.02);
    ASSERT_EQ(m_Manager->GetTriggerStayPairs().size(), 1u);
    PhysicsListener::s_Messages.clear();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &ball));
    DestroyGameObjectHierarchy(ball);
    EXPECT_EQ(Messages("OnTriggerExit"),
              (std::vector<std::string>{"OnTriggerExit(Zone<-Ball)", "OnTriggerExit(Ball<-Zone)"}));
    Frame(0.02);
    Frame(0.02);
    EXPECT_EQ(Messages("OnTriggerExit").size(), 2u);
    EXPECT_TRUE(Messages("OnTriggerStay").empty());
    // Nothing dynamic is left, so no step erases the flagged entry; it is only skipped.
    ASSERT_EQ(m_Manager->GetTriggerStayPairs().size(), 1u);
    EXPECT_TRUE(m_Manager->GetTriggerStayPairs().begin()->second.removed);
}

TEST_F(PhysicsLoopTest, APairWithoutAStayHandlerGetsNoStaysUntilFoundAgain)
{
    m_Manager->SetGravity(Vector3f());
    GameObject& zone = Make("Zone", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider& trigger = Add<TestBoxCollider>(zone);
    trigger.size = Vector3f(4, 4, 4);
    trigger.SetIsTrigger(true);
    Add<QuietPhysicsListener>(zone);
    GameObject& ball = Make("Ball", Vector3f(0.0f, 0.0f, 0.0f));
    Add<TestSphereCollider>(ball);
    Body(ball);
    Frame(0.02);
    EXPECT_EQ(Messages("OnTriggerEnter"), std::vector<std::string>{"OnTriggerEnter(Zone<-Ball)"});
    EXPECT_EQ(m_Manager->GetTriggerTrackedPairs().size(), 1u);
    Add<PhysicsListener>(ball);
    Frame(0.02);
    Frame(0.02);
    EXPECT_TRUE(Messages("OnTriggerStay").empty());

    // Lost and found again: now it stays.
    ball.GetComponentAtIndex(0)->GetGameObjectPtr();
    static_cast<Rigidbody*>(ball.FindComponentOfType(Rigidbody::kClassID))->SetPosition(Vector3f(10, 0, 0));
    Frame(0.02);
    EXPECT_EQ(Messages("OnTriggerExit").size(), 2u);
    static_cast<Rigidbody*>(ball.FindComponentOfType(Rigidbody::kClassID))->SetPosition(Vector3f(0, 0, 0));
    Frame(0.02);
    Frame(0.02);
    EXPECT_FALSE(Messages("OnTriggerStay").empty());
}

// The kit hands 40 points of one pair: 16 are kept; the second object receives with
// recipient side 1 and sees the first collider.
TEST_F(PhysicsLoopTest, ContactReportsKeepSixteenPointsAndBothSides)
{
    GameObject& first = Make("First", Vector3f());
    TestBoxCollider& a = Add<TestBoxCollider>(first);
    Add<PhysicsListener>(first);
    GameObject& second = Make("Second", Vector3f(0, 3, 0));
    TestBoxCollider& b = Add<TestBoxCollider>(second);
    Add<PhysicsListener>(second);
    std::vector<physx::PxContactPairPoint> points(40);
    for (physx::PxContactPairPoint& point : points) {
        point.normal = physx::PxVec3(0, 1, 0);
        point.impulse = physx::PxVec3(0, 0.5f, 0);
    }
    physx::PxContactPairHeader header;
    physx::PxContactPair pair;
    pair.shapes[0] = a.GetShape();
    pair.shapes[1] = b.GetShape();
    pair.contactStream = points.data();
    pair.contactCount = 40;
    pair.events = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    pair.flags = physx::PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
    m_Manager->onContact(header, &pair, 1);
    ASSERT_EQ(m_Manager->GetCollisionReports().size(), 1u);
    const CollisionReport& report = *m_Manager->GetCollisionReports()[0];
    EXPECT_EQ(report.contacts.size(), 16u);
    EXPECT_FLOAT_EQ(report.impulse.y, 8.0f);
    EXPECT_EQ(report.collider0, &a);
    // A removed shape is skipped; a deleted actor drops the header.
    pair.flags = physx::PxContactPairFlag::eREMOVED_SHAPE_1;
    m_Manager->onContact(header, &pair, 1);
    header.flags = physx::PxContactPairHeaderFlag::eDELETED_ACTOR_0;
    pair.flags = 0;
    m_Manager->onContact(header, &pair, 1);
    EXPECT_EQ(m_Manager->GetCollisionReports().size(), 1u);
    m_Manager->DispatchMessages();
    EXPECT_EQ(PhysicsListener::s_Messages, (std::vector<std::string>{"OnCollisionEnter(First<-Second side 0)",
                                                                     "OnCollisionEnter(Second<-First side 1)"}));
    EXPECT_TRUE(m_Manager->GetCollisionReports().empty());
}

TEST_F(PhysicsLoopTest, BrokenJointsAreReportedWhileActiveAndDestroyed)
{
    m_Manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    GameObject& hanging = Make("Hanging", Vector3f(0, 5, 0));
    Add<TestBoxCollider>(hanging);
    Add<PhysicsListener>(hanging);
    Rigidbody& body = Body(hanging);
    body.SetMass(50.0f);
    TestFixedJoint& joint = Add<TestFixedJoint>(hanging);
    joint.breakForce = 10.0f;
    joint.CreateKitJoint(body, nullptr);
    const int32_t jointID = joint.GetInstanceID();
    for (int i = 0; i < 10; ++i)
        Frame(0.02);
    EXPECT_EQ(Messages("OnJointBreak").size(), 1u);
    EXPECT_EQ(Object::IDToPointer(jointID), nullptr);

    // A joint whose GameObject is inactive is destroyed without a message.
    PhysicsListener::s_Messages.clear();
    GameObject& idle = Make("Idle", Vector3f(5, 5, 0));
    Add<PhysicsListener>(idle);
    TestFixedJoint& quiet = Add<TestFixedJoint>(idle);
    const int32_t quietID = quiet.GetInstanceID();
    idle.SetActive(false);
    physx::PxConstraintInfo info;
    info.externalReference = &quiet;
    m_Manager->onConstraintBreak(&info, 1);
    m_Manager->DispatchMessages();
    EXPECT_TRUE(Messages("OnJointBreak").empty());
    EXPECT_EQ(Object::IDToPointer(quietID), nullptr);
}

TEST_F(PhysicsLoopTest, AClearMatrixBitGivesNoReports)
{
    GameObject& ground = Ground();
    ground.SetLayer(8);
    Add<PhysicsListener>(ground);
    GameObject& box = Make("Box", Vector3f(0.0f, 1.0f, 0.0f));
    box.SetLayer(9);
    Add<TestBoxCollider>(box);
    Add<PhysicsListener>(box);
    Body(box, true);
    m_Manager->SetIgnoreCollision(8, 9, true);
    static_cast<Collider*>(box.GetComponentAtIndex(1))->Create(nullptr);
    for (int i = 0; i < 40; ++i)
        Frame(0.02);
    EXPECT_LT(box.GetTransform()->GetPosition().y, -1.0f);
    EXPECT_TRUE(PhysicsListener::s_Messages.empty());
    m_Manager->SetIgnoreCollision(8, 9, false);
}

// A sphere lands on a mesh collider's triangles; "ForceRecreateCollider" makes a new shape
// for an active, enabled collider only.
TEST_F(PhysicsLoopTest, MeshCollidersCarryBodiesAndCollidersRecreateOnRequest)
{
    GameObject& floor = Make("Floor", Vector3f());
    TestMeshCollider& mesh = Add<TestMeshCollider>(floor);
    mesh.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    mesh.indices = {0, 2, 1, 0, 3, 2};
    mesh.Create(nullptr);
    GameObject& ball = Make("Ball", Vector3f(0.0f, 2.0f, 0.0f));
    Add<TestSphereCollider>(ball);
    Body(ball);
    for (int i = 0; i < 100; ++i)
        Frame(0.02);
    EXPECT_NEAR(ball.GetTransform()->GetPosition().y, 0.5f, 0.05f);

    const physx::PxShape* before = mesh.GetShape();
    ASSERT_NE(before, nullptr);
    floor.SendMessage(kForceRecreateCollider, nullptr);
    EXPECT_NE(mesh.GetShape(), nullptr);
    mesh.SetEnabled(false);
    EXPECT_EQ(mesh.GetShape(), nullptr);
    floor.SendMessage(kForceRecreateCollider, nullptr);
    EXPECT_EQ(mesh.GetShape(), nullptr);
}

// A body destroyed while its GameObject stays: its colliders are rebuilt on the next body
// above them, or as static colliders that still stop a falling body. Colliders leaving
// with their GameObject are not rebuilt.
TEST_F(PhysicsLoopTest, CollidersOutliveTheirDestroyedBody)
{
    physx::PxScene& scene = *GetPhysicsScene();
    const auto count = [&scene](physx::PxActorTypeSelectionFlag::Enum type) { return scene.getNbActors(type); };
    // Children go with their parent's hierarchy, so they are not listed for the clean-up.
    const auto Child = [](const char* name, GameObject& parent) -> GameObject& {
        GameObject* object = CreateGameObject(name, "Transform", nullptr);
        object->GetTransform()->SetParent(parent.GetTransform(), false);
        return *object;
    };
    const auto actorOf = [](const Collider& collider) {
        return collider.GetShape() != nullptr ? collider.GetShape()->getActor() : nullptr;
    };
    // Every dynamic actor in the scene belongs to a live body that still owns it.
    const auto noStrayActors = [&scene]() {
        physx::PxActor* actors[16];
        const uint32_t n = scene.getActors(physx::PxActorTypeSelectionFlag::eRIGID_DYNAMIC, actors, 16);
        for (uint32_t i = 0; i < n; ++i) {
            const Rigidbody* body = static_cast<const Rigidbody*>(actors[i]->userData);
            if (body == nullptr || body->GetActor() != actors[i])
                return false;
        }
        return true;
    };

    Ground();
    GameObject& shelf = Make("Shelf", Vector3f(0.0f, 1.0f, 0.0f));
    TestBoxCollider& shelfBox = Add<TestBoxCollider>(shelf);
    shelfBox.size = Vector3f(4.0f, 1.0f, 4.0f);
    Rigidbody& shelfBody = Body(shelf);
    shelfBody.SetKinematic(true);
    ASSERT_EQ(actorOf(shelfBox), shelfBody.GetActor());

    // A deck two bodies down: losing the nearer body moves its shape to the farther one.
    GameObject& carrier = Make("Carrier", Vector3f(6.0f, 1.0f, 0.0f));
    Rigidbody& carrierBody = Body(carrier);
    carrierBody.SetKinematic(true);
    GameObject& middle = Child("Middle", carrier);
    Rigidbody& middleBody = Body(middle);
    middleBody.SetKinematic(true);
    GameObject& deck = Child("Deck", middle);
    TestBoxCollider& deckBox = Add<TestBoxCollider>(deck);
    ASSERT_EQ(actorOf(deckBox), middleBody.GetActor());

    const uint32_t dynamics = count(physx::PxActorTypeSelectionFlag::eRIGID_DYNAMIC);
    const uint32_t statics = count(physx::PxActorTypeSelectionFlag::eRIGID_STATIC);
    DestroyObjectDelayed(&shelfBody, 0.0f);
    DestroyObjectDelayed(&middleBody, 0.0f);
    Frame(0.02);
    EXPECT_EQ(count(physx::PxActorTypeSelectionFlag::eRIGID_DYNAMIC), dynamics - 2);
    EXPECT_EQ(count(physx::PxActorTypeSelectionFlag::eRIGID_STATIC), statics + 1);
    ASSERT_NE(actorOf(shelfBox), nullptr);
    EXPECT_EQ(actorOf(shelfBox)->getType(), physx::PxActorType::eRIGID_STATIC);
    EXPECT_EQ(actorOf(shelfBox)->userData, nullptr);
    EXPECT_NEAR(actorOf(shelfBox)->getGlobalPose().p.y, 1.0f, 1e-5f);
    EXPECT_EQ(actorOf(deckBox), carrierBody.GetActor());
    EXPECT_TRUE(noStrayActors());

    // A box dropped over the shelf lands on its top, not on the ground below.
    GameObject& box = Make("Box", Vector3f(0.0f, 4.0f, 0.0f));
    Add<TestBoxCollider>(box);
    Body(box);
    for (int i = 0; i < 100; ++i)
        Frame(0.02);
    EXPECT_NEAR(box.GetTransform()->GetPosition().y, 2.0f, 0.05f);
    EXPECT_TRUE(noStrayActors());

    // A body leaving with its deactivated GameObject leaves no collider behind, and comes
    // back with its collider on it.
    carrier.SetActive(false);
    EXPECT_EQ(deckBox.GetShape(), nullptr);
    EXPECT_EQ(carrierBody.GetActor(), nullptr);
    carrier.SetActive(true);
    ASSERT_NE(carrierBody.GetActor(), nullptr);
    EXPECT_EQ(actorOf(deckBox), carrierBody.GetActor());

    // A disabled collider stays without a shape when its body goes; the whole GameObject
    // destroyed rebuilds nothing.
    deckBox.SetEnabled(false);
    const uint32_t staticsBefore = count(physx::PxActorTypeSelectionFlag::eRIGID_STATIC);
    DestroyObjectDelayed(&carrierBody, 0.0f);
    Frame(0.02);
    EXPECT_EQ(deckBox.GetShape(), nullptr);
    EXPECT_EQ(count(physx::PxActorTypeSelectionFlag::eRIGID_STATIC), staticsBefore);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &box));
    DestroyObjectDelayed(&box, 0.0f);
    Frame(0.02);
    EXPECT_EQ(count(physx::PxActorTypeSelectionFlag::eRIGID_STATIC), staticsBefore);
    EXPECT_EQ(count(physx::PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 0u);
    EXPECT_TRUE(noStrayActors());
}

namespace {

// Kit vehicles registered as the vehicle components would: in the module's list, with one
// wheel result record each, marked dirty, and the wheel count set.
class VehicleLoopTest : public PhysicsLoopTest
{
protected:
    void TearDown() override
    {
        for (physx::PxVehicleWheels* vehicle : GetVehicles())
            vehicle->release();
        GetVehicles().clear();
        GetVehicleWheelQueryResults().clear();
        GetDirtyVehicles().clear();
        GetDirtyVehicleFlags().ClearAll();
        SetVehicleWheelCount(0);
        PhysicsLoopTest::TearDown();
    }
    // A box body with wheels at the offsets (from its centre), each probing down over
    // droop; its wheel raycasts carry the box collider.
    physx::PxVehicleWheels& Vehicle(const char* name, const Vector3f& position, const Vector3f& size,
                                    const std::vector<physx::PxVec3>& offsets, float droop, float mass = 1000.0f)
    {
        GameObject& object = Make(name, position);
        TestBoxCollider& box = Add<TestBoxCollider>(object);
        box.size = size;
        Rigidbody& body = Body(object);
        body.SetMass(mass);
        EXPECT_EQ(box.GetShape()->getActor(), body.GetActor());
        physx::PxVehicleWheelsSimData wheels(static_cast<uint32_t>(offsets.size()));
        uint32_t w = 0;
        for (const physx::PxVec3& offset : offsets) {
            physx::PxVehicleSuspensionData suspension;
            suspension.mMaxDroop = droop;
            suspension.mSprungMass = mass / static_cast<float>(offsets.size());
            wheels.setSuspensionData(w, suspension);
            wheels.setWheelCentreOffset(w, offset);
            wheels.setSceneQueryFilterData(w, physx::PxFilterData(0, box.AddressLow(), 0, box.AddressHigh()));
            ++w;
        }
        physx::PxVehicleWheels* vehicle = physx::PxVehicleWheels::create(body.GetActor(), wheels);
        const uint32_t index = static_cast<uint32_t>(GetVehicles().size());
        GetVehicles().push_back(vehicle);
        m_Results.emplace_back(size_t(kPxMaxWheels));
        physx::PxVehicleWheelQueryResult record;
        GetVehicleWheelQueryResults().push_back(record);
        MarkVehicleDirty(index);
        SetVehicleWheelCount(GetVehicleWheelCount() + vehicle->getNbWheels());
        return *vehicle;
    }
    // Points each vehicle's record at its storage (the records move as vehicles are added).
    void BindResults()
    {
        for (size_t i = 0; i < m_Results.size(); ++i) {
            GetVehicleWheelQueryResults()[i].wheelQueryResults = m_Results[i].data();
            GetVehicleWheelQueryResults()[i].nbWheelQueryResults = static_cast<uint32_t>(m_Results[i].size());
        }
    }
    static uint32_t Tag(physx::PxVehicleWheels& vehicle)
    {
        physx::PxShape* shape = nullptr;
        vehicle.getRigidDynamicActor()->getShapes(&shape, 1);
        return shape->getQueryFilterData().word2;
    }

    static constexpr size_t kPxMaxWheels = physx::kPxMaxNbWheels;
    std::vector<std::vector<physx::PxWheelQueryResult>> m_Results;
};

TEST_F(VehicleLoopTest, SuspensionRaysSkipTheirOwnVehicleButHitAnother)
{
    // The upper vehicle's wheel sits above its own box: its ray crosses the box first.
    physx::PxVehicleWheels& lower = Vehicle("Lower", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 1.0f, 4.0f),
                                            {physx::PxVec3(1.5f, -1.0f, 1.5f)}, 0.5f);
    physx::PxVehicleWheels& upper = Vehicle("Upper", Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f),
                                            {physx::PxVec3(0.0f, 1.0f, 0.0f)}, 3.0f);
    // Bits 0-15 of word2 survive the tag.
    physx::PxShape* upperShape = nullptr;
    upper.getRigidDynamicActor()->getShapes(&upperShape, 1);
    physx::PxFilterData data = upperShape->getQueryFilterData();
    data.word2 |= 0x0003;
    upperShape->setQueryFilterData(data);
    BindResults();

    EXPECT_EQ(UpdateVehicles(0.02f), 2u);
    EXPECT_EQ(Tag(lower), 1u << 16);
    EXPECT_EQ(Tag(upper), (2u << 16) | 0x0003u);
    EXPECT_EQ(upper.mWheelsSimData.getSceneQueryFilterData(0).word2, 2u << 16);

    physx::PxShape* lowerShape = nullptr;
    lower.getRigidDynamicActor()->getShapes(&lowerShape, 1);
    const physx::PxWheelQueryResult& upperWheel = m_Results[1][0];
    EXPECT_FALSE(upperWheel.isInAir);
    EXPECT_EQ(upperWheel.tireContactShape, lowerShape);
    EXPECT_NEAR(upperWheel.tireContactPoint.y, 0.5f, 1e-3f);
    // The lower vehicle's wheel under its own box meets nothing.
    EXPECT_TRUE(m_Results[0][0].isInAir);
    EXPECT_EQ(m_Results[0][0].tireContactShape, nullptr);
}

TEST_F(VehicleLoopTest, AVehicleMarkedDirtyTwiceIsTaggedOnce)
{
    Vehicle("Car", Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), {physx::PxVec3(0.0f, -0.5f, 0.0f)}, 0.2f);
    MarkVehicleDirty(0);
    EXPECT_EQ(GetDirtyVehicles().size(), 1u);
    // A component that appends again by hand: the flag check still tags once.
    GetDirtyVehicles().push_back(0);
    BindResults();
    EXPECT_EQ(UpdateVehicles(0.02f), 1u);
    EXPECT_TRUE(GetDirtyVehicles().empty());
    EXPECT_FALSE(GetDirtyVehicleFlags().Test(0));
    // Nothing is pending at the next step.
    EXPECT_EQ(UpdateVehicles(0.02f), 0u);
}

TEST_F(VehicleLoopTest, TheRaycastBufferFollowsTheWheelCountAndNeverOverflows)
{
    ASSERT_NE(GetVehicleRaycastResults(), nullptr);
    EXPECT_EQ(GetVehicleRaycastResults()->capacity, 128u);
    EXPECT_EQ(GetVehicleRaycastResults()->preFilterShader, &VehicleRaycastPreFilter);
    EXPECT_EQ(GetVehicleBatchQuery()->getDesc().maxRaycastsPerExecute, 128u);

    // Seven vehicles of 20 wheels while the components report no wheels: 140 raycasts do
    // not fit the 128 results; the rest are skipped with an error, never written.
    const std::vector<physx::PxVec3> twenty(20, physx::PxVec3(0.0f, -0.5f, 0.0f));
    for (int i = 0; i < 7; ++i)
        Vehicle("Bus", Vector3f(static_cast<float>(i) * 3.0f, 1.0f, 0.0f), Vector3f(1, 1, 1), twenty, 0.2f);
    BindResults();
    SetVehicleWheelCount(0);
    {
        LogRecorder log;
        UpdateVehicles(0.02f);
        EXPECT_EQ(log.Count("fewer raycasts than the vehicles have wheels"), 1);
    }
    EXPECT_EQ(GetVehicleRaycastResults()->capacity, 128u);

    // 200 wheels: the next update replaces the buffer by one for 232 raycasts.
    SetVehicleWheelCount(200);
    const VehicleRaycastResults* before = GetVehicleRaycastResults();
    UpdateVehicles(0.02f);
    ASSERT_NE(GetVehicleRaycastResults(), nullptr);
    EXPECT_NE(GetVehicleRaycastResults(), before);
    EXPECT_EQ(GetVehicleRaycastResults()->capacity, 232u);
    EXPECT_EQ(GetVehicleBatchQuery()->getDesc().maxRaycastsPerExecute, 232u);
    EXPECT_EQ(GetVehicleBatchQuery()->getDesc().userRaycastResultBuffer, GetVehicleRaycastResults()->results);
    // Now every wheel is probed: the last bus's wheels report in the air (no ground).
    EXPECT_TRUE(m_Results[6][19].isInAir);
    EXPECT_NEAR(m_Results[6][19].suspLineLength, 0.3f + 0.2f + 0.5f, 1e-5f);
}

TEST_F(VehicleLoopTest, AVehicleRestsOnItsSuspensionThroughTheFixedStep)
{
    Ground();
    Vehicle("Car", Vector3f(0.0f, 1.0f, 0.0f), Vector3f(2.0f, 0.5f, 3.0f),
            {physx::PxVec3(-1.0f, -0.25f, 1.5f), physx::PxVec3(1.0f, -0.25f, 1.5f), physx::PxVec3(-1.0f, -0.25f, -1.5f),
             physx::PxVec3(1.0f, -0.25f, -1.5f)},
            0.3f);
    BindResults();
    for (int i = 0; i < 150; ++i)
        Frame(0.02);
    // Held by the springs at rest length (wheel centres one radius above the ground, 0.25
    // below the body's), each carrying its sprung mass; the box never reaches the ground.
    EXPECT_NEAR(m_Objects.back()->GetTransform()->GetPosition().y, 0.75f, 0.01f);
    for (const physx::PxWheelQueryResult& wheel : {m_Results[0][0], m_Results[0][3]}) {
        EXPECT_FALSE(wheel.isInAir);
        EXPECT_NEAR(wheel.suspSpringForce, 250.0f * 9.81f, 25.0f);
        EXPECT_NEAR(wheel.tireContactPoint.y, 0.0f, 1e-3f);
    }
}

} // namespace
