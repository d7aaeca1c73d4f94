// Character controllers of the scene's controller manager moved with the engine's filter
// and hit report: which controllers block each other, and which touches are collected for
// "OnControllerColliderHit".
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/physx/PxController.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/ControllerCallbacks.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/physics/tests/PhysicsTestSupport.h"

namespace {

class ControllerTest : public PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        GetControllerHitReport().GetHits().clear();
    }
    void TearDown() override
    {
        PhysicsObjectTest::TearDown();
        GetControllerHitReport().GetHits().clear();
    }
    // A controller; with listen, its GameObject handles "OnControllerColliderHit".
    TestCharacterController& Controller(const char* name, const Vector3f& position, int layer, bool listen)
    {
        GameObject& object = Make(name, position, layer);
        if (listen)
            Add<PhysicsListener>(object);
        TestCharacterController& controller = Add<TestCharacterController>(object);
        EXPECT_NE(controller.MakeKitController(), nullptr);
        return controller;
    }
    // A static box centred at (3, 1, 0).
    TestBoxCollider& Wall(const Vector3f& size)
    {
        TestBoxCollider& box = Add<TestBoxCollider>(Make("Wall", Vector3f(3.0f, 1.0f, 0.0f)));
        box.size = size;
        box.Create(nullptr);
        return box;
    }
    static uint8_t Move(TestCharacterController& controller, const physx::PxVec3& displacement)
    {
        physx::PxControllerFilters filters(nullptr, nullptr, &GetControllerFilterCallback());
        return controller.controller->move(displacement, 0.0001f, 0.02f, filters);
    }
};

TEST_F(ControllerTest, ControllersCollideUnlessTheirLayersOrCollidersIgnoreEachOther)
{
    enum Case
    {
        kSameLayer,
        kClearedMatrixBit,
        kIgnoredColliders,
    };
    for (Case c : {kSameLayer, kClearedMatrixBit, kIgnoredColliders}) {
        SCOPED_TRACE(static_cast<int>(c));
        const int otherLayer = c == kClearedMatrixBit ? 9 : 8;
        m_Manager->SetIgnoreCollision(8, 9, true);
        TestCharacterController& mover = Controller("Mover", Vector3f(0.0f, 1.0f, 0.0f), 8, true);
        TestCharacterController& standing = Controller("Standing", Vector3f(3.0f, 1.0f, 0.0f), otherLayer, false);
        if (c == kIgnoredColliders)
            mover.SetIgnoring(&standing, true);
        GetControllerHitReport().GetHits().clear();

        const uint8_t flags = Move(mover, physx::PxVec3(6.0f, 0.0f, 0.0f));
        const double x = mover.controller->getPosition().x;
        const dynamic_array<ControllerHitRecord>& hits = GetControllerHitReport().GetHits();
        if (c == kSameLayer) {
            // Stopped at the other capsule: the two radii apart.
            EXPECT_NEAR(x, 2.0, 0.05);
            EXPECT_EQ(flags, physx::PxControllerCollisionFlag::eCOLLISION_SIDES);
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0].hit, &standing);
        } else {
            EXPECT_NEAR(x, 6.0, 1e-4);
            EXPECT_EQ(flags, 0);
            EXPECT_TRUE(hits.empty());
        }
        m_Manager->SetIgnoreCollision(8, 9, false);
        DestroyObjects();
    }
}

TEST_F(ControllerTest, AMoveIntoABoxRecordsOneHitOnlyWithAHandler)
{
    TestBoxCollider& box = Wall(Vector3f(1.0f, 4.0f, 4.0f));

    TestCharacterController& listening = Controller("Listening", Vector3f(0.0f, 1.0f, 0.0f), 0, true);
    Move(listening, physx::PxVec3(4.0f, 0.0f, 0.0f));
    // Stopped at the wall's face (x 2.5) by its radius, the contact offset short.
    EXPECT_NEAR(listening.controller->getPosition().x, 2.0, 0.05);
    const dynamic_array<ControllerHitRecord>& hits = GetControllerHitReport().GetHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].hit, &box);
    EXPECT_FLOAT_EQ(hits[0].moveDirection.x, 1.0f);
    EXPECT_FLOAT_EQ(hits[0].moveDirection.y, 0.0f);
    EXPECT_FLOAT_EQ(hits[0].moveLength, 4.0f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 2.5f, 0.05f);

    // The same move without a handler on the GameObject: blocked, nothing collected.
    GetControllerHitReport().GetHits().clear();
    TestCharacterController& deaf = Controller("Deaf", Vector3f(0.0f, 1.0f, 1.5f), 0, false);
    Move(deaf, physx::PxVec3(4.0f, 0.0f, 0.0f));
    EXPECT_NEAR(deaf.controller->getPosition().x, 2.0, 0.05);
    EXPECT_TRUE(GetControllerHitReport().GetHits().empty());
}

TEST_F(ControllerTest, AMoveSlidesAlongAWallItMeetsAtAnAngle)
{
    Wall(Vector3f(1.0f, 4.0f, 40.0f));
    TestCharacterController& mover = Controller("Mover", Vector3f(0.0f, 1.0f, 0.0f), 0, true);
    const uint8_t flags = Move(mover, physx::PxVec3(4.0f, 0.0f, 4.0f));
    EXPECT_EQ(flags, physx::PxControllerCollisionFlag::eCOLLISION_SIDES);
    const physx::PxExtendedVec3 at = mover.controller->getPosition();
    EXPECT_NEAR(at.x, 2.0, 0.05);
    // The part of the move into the wall is lost, the part along it kept.
    EXPECT_GT(at.z, 3.0);
    EXPECT_LE(at.z, 4.0 + 1e-4);
    EXPECT_EQ(GetControllerHitReport().GetHits().size(), 1u);
}

} // namespace
