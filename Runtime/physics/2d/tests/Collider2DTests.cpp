// Colliders keep their fixtures on the right body: a move that keeps the collider-to-body
// relation rebuilds nothing, one that changes it rebuilds; re-parenting finds the new body;
// colliders without a body sit on the ground body; layers refilter and wake.
#include <gtest/gtest.h>

#include <box2d/b2_contact.h>

#include "Runtime/physics/2d/tests/Physics2DTestSupport.h"

namespace {

class Collider2DTest : public Physics2DTest
{
protected:
    TestBoxCollider2D& BoxOf(GameObject& gameObject)
    {
        return *static_cast<TestBoxCollider2D*>(gameObject.FindComponentOfType(TestBoxCollider2D::kClassID));
    }
};

bool MatricesNear(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > 0.0001f)
            return false;
    return true;
}

} // namespace

TEST_F(Collider2DTest, OnlyMovesThatChangeTheRelationToTheBodyRebuild)
{
    Rigidbody2D& body = Body("ship", Vector3f(0.0f, 0.0f, 0.0f), Rigidbody2D::kKinematic);
    TestBoxCollider2D& own = BoxOf(body.GetGameObject());
    GameObject& wing = Make("wing", &body.GetGameObject());
    wing.GetTransform()->SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
    TestBoxCollider2D& child = Add<TestBoxCollider2D>(wing);
    ASSERT_EQ(child.GetFirstBody(), body.GetBody());
    EXPECT_EQ(child.GetAttachedRigidbody(false), &body);
    const int ownBuilds = own.m_Builds;
    const int childBuilds = child.m_Builds;

    // The whole ship moves and turns: both colliders keep their relation to the body.
    body.GetTransformPtr()->SetPositionAndRotation(Vector3f(4.0f, 1.0f, 0.0f),
                                                   AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.5f));
    EXPECT_EQ(own.m_Builds, ownBuilds);
    EXPECT_EQ(child.m_Builds, childBuilds);
    EXPECT_EQ(body.GetBody()->GetPosition().x, 4.0f);

    // The wing moves on the ship: it is rebuilt with its new offset.
    wing.GetTransform()->SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(own.m_Builds, ownBuilds);
    EXPECT_EQ(child.m_Builds, childBuilds + 1);
    EXPECT_NEAR(child.GetRelativeMatrix().GetPosition().x, 3.0f, 0.0001f);
    EXPECT_NEAR(child.GetRelativeMatrix().GetPosition().y, 0.0f, 0.0001f);
    EXPECT_TRUE(child.OverlapPoint(Vector2f(4.0f + 3.0f * std::cos(0.5f), 1.0f + 3.0f * std::sin(0.5f))));
}

TEST_F(Collider2DTest, CollidersFindTheirBodyThroughTheHierarchy)
{
    // Without a body above it a collider lives on the ground body with its world matrix.
    GameObject& rock = Make("rock");
    rock.GetTransform()->SetLocalPosition(Vector3f(2.0f, 3.0f, 0.0f));
    rock.GetTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    TestBoxCollider2D& box = Add<TestBoxCollider2D>(rock);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFirstBody(), GetGroundBody());
    EXPECT_EQ(box.GetAttachedRigidbody(false), nullptr);
    EXPECT_TRUE(MatricesNear(box.GetRelativeMatrix(), rock.GetTransform()->GetLocalToWorldMatrix()));
    EXPECT_TRUE(box.OverlapPoint(Vector2f(2.9f, 3.9f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(3.1f, 3.0f)));

    // Under a GameObject with an active body it moves onto that body.
    Rigidbody2D& carrier = Body("carrier", Vector3f(-5.0f, 0.0f, 0.0f));
    rock.GetTransform()->SetParent(carrier.GetTransformPtr(), true);
    EXPECT_EQ(box.GetFirstBody(), carrier.GetBody());
    EXPECT_EQ(box.GetAttachedRigidbody(false), &carrier);
    EXPECT_NEAR(box.GetRelativeMatrix().GetPosition().x, 7.0f, 0.0001f);
    EXPECT_TRUE(box.OverlapPoint(Vector2f(2.9f, 3.9f)));

    // The carrier's GameObject switches off: its colliders leave silently; the rock's box
    // goes with it.
    Add<TestMessageRecorder2D>(carrier.GetGameObject());
    carrier.GetGameObject().SetActive(false);
    EXPECT_EQ(carrier.GetBody(), nullptr);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_TRUE(BoxOf(carrier.GetGameObject()).GetFixtures().empty());
    EXPECT_TRUE(TestMessageRecorder2D::s_Messages.empty());
    EXPECT_EQ(GetGroundBody()->GetFixtureList(), nullptr);

    // Back on: the body is rebuilt and the colliders join it again.
    carrier.GetGameObject().SetActive(true);
    ASSERT_NE(carrier.GetBody(), nullptr);
    EXPECT_EQ(box.GetFirstBody(), carrier.GetBody());
    EXPECT_EQ(box.GetAttachedRigidbody(true), &carrier);
}

TEST_F(Collider2DTest, DisablingTheBodyMovesItsCollidersToTheGround)
{
    Rigidbody2D& body = Body("crate", Vector3f(1.0f, 1.0f, 0.0f));
    TestBoxCollider2D& box = BoxOf(body.GetGameObject());
    ASSERT_EQ(box.GetFirstBody(), body.GetBody());
    body.GetGameObject().SetActive(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 1);
    // A collider whose own GameObject stays active but whose component is switched off
    // leaves too, and comes back on the ground when the body is gone.
    body.GetGameObject().SetActive(true);
    box.SetEnabled(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    box.SetEnabled(true);
    EXPECT_EQ(box.GetFirstBody(), body.GetBody());
    DestroyObjectImmediate(&body);
    EXPECT_EQ(box.GetFirstBody(), GetGroundBody());
}

TEST_F(Collider2DTest, ALayerChangeWakesTheBody)
{
    Rigidbody2D& body = Body("sleeper", Vector3f(0.0f, 0.0f, 0.0f));
    body.GetBody()->SetAwake(false);
    body.GetGameObject().SetLayer(5);
    EXPECT_TRUE(body.GetBody()->IsAwake());
}

TEST_F(Collider2DTest, FixturesTakeTheMassRuleAndTheVelocityThreshold)
{
    Rigidbody2D& body = Body("heavy", Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 1.0f);
    body.SetMass(4.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 4.0f);
    body.SetUseAutoMass(true);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 1.0f); // a unit box of density 1
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    body.SetUseAutoMass(false);
    body.SetMass(2.0f);
    // Another fixture change keeps the component's mass.
    TestBoxCollider2D& box = BoxOf(body.GetGameObject());
    box.m_Split = true;
    box.Recreate(true, 0);
    EXPECT_EQ(box.GetFixtures().size(), 2u);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 2.0f);
    body.SetConstraints(Rigidbody2D::kFreezeRotation);
    EXPECT_TRUE(body.GetBody()->IsFixedRotation());
    EXPECT_EQ(body.GetBody()->GetInertia(), 0.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 2.0f);

    m_Settings->m_VelocityThreshold = 3.0f;
    m_Settings->PushTuningValues();
    for (b2Fixture* fixture : box.GetFixtures())
        EXPECT_EQ(fixture->GetRestitutionThreshold(), 3.0f);
    box.Recreate(true, 0);
    for (b2Fixture* fixture : box.GetFixtures())
        EXPECT_EQ(fixture->GetRestitutionThreshold(), 3.0f);
}
