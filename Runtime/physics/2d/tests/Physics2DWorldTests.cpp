// The 2D world through the player loop: bodies fall and their transforms follow, poses are
// interpolated between steps, sleeping and broken bodies are handled, joints break, the
// world is rebuilt after an unload that emptied it, and constraints become wheel joints.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <box2d/b2_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/physics/2d/Physics2DGeometry.h"
#include "Runtime/physics/2d/tests/Physics2DTestSupport.h"

namespace {

class Physics2DWorldTest : public Physics2DTest
{
};

int JointCount(const b2Body* body)
{
    int count = 0;
    for (const b2JointEdge* edge = const_cast<b2Body*>(body)->GetJointList(); edge != nullptr; edge = edge->next)
        ++count;
    return count;
}

} // namespace

TEST_F(Physics2DWorldTest, GravityWakesOnlyDynamicBodiesThatFeelIt)
{
    Rigidbody2D& dynamic = Body("dynamic", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D& weightless = Body("weightless", Vector3f(5.0f, 0.0f, 0.0f));
    weightless.SetGravityScale(0.0f);
    Rigidbody2D& kinematic = Body("kinematic", Vector3f(10.0f, 0.0f, 0.0f), Rigidbody2D::kKinematic);
    struct Case
    {
        Vector2f gravity;
        bool dynamicAwake;
    };
    for (const Case& c :
         {Case{Vector2f(0.0f, 0.0f), false}, Case{Vector2f(0.0f, -1.0f), true}, Case{Vector2f(2.0f, 0.0f), true}}) {
        SCOPED_TRACE(c.gravity.x + c.gravity.y);
        for (Rigidbody2D* body : {&dynamic, &weightless, &kinematic})
            body->GetBody()->SetAwake(false);
        m_Settings->m_Gravity = c.gravity;
        m_Settings->AwakeAfterLoad(0);
        EXPECT_EQ(GetBox2DWorld()->GetGravity().x, c.gravity.x);
        EXPECT_EQ(GetBox2DWorld()->GetGravity().y, c.gravity.y);
        EXPECT_EQ(dynamic.GetBody()->IsAwake(), c.dynamicAwake);
        EXPECT_FALSE(weightless.GetBody()->IsAwake());
        EXPECT_FALSE(kinematic.GetBody()->IsAwake());
    }
}

TEST_F(Physics2DWorldTest, AFallingBodyMovesItsTransformAndKeepsItsTilt)
{
    Rigidbody2D& body = Body("falling", Vector3f(1.0f, 5.0f, 3.0f));
    Transform& transform = *body.GetTransformPtr();
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.3f);
    transform.SetRotation(tilt);
    body.GetBody()->SetAngularVelocity(1.0f);
    Steps(10);
    const b2Vec2 simulated = body.GetBody()->GetPosition();
    EXPECT_LT(simulated.y, 5.0f);
    const Vector3f position = transform.GetPosition();
    EXPECT_EQ(position.x, simulated.x);
    EXPECT_EQ(position.y, simulated.y);
    EXPECT_FLOAT_EQ(position.z, 3.0f);
    // The twist about Z is the body's angle; the tilt about X stays.
    const Quaternionf expected = ZRotation(body.GetBody()->GetAngle()) * tilt;
    EXPECT_TRUE(CompareApproximately(transform.GetRotation(), expected, 0.0001f));
    EXPECT_NEAR(ZAngleOfRotation(transform.GetRotation()), body.GetBody()->GetAngle(), 0.0001f);
}

TEST_F(Physics2DWorldTest, FramesBetweenStepsInterpolateOrExtrapolate)
{
    Rigidbody2D& smooth = Body("interpolated", Vector3f(0.0f, 0.0f, 0.0f));
    smooth.SetInterpolation(Rigidbody2D::kInterpolate);
    Rigidbody2D& ahead = Body("extrapolated", Vector3f(10.0f, 0.0f, 0.0f));
    ahead.SetInterpolation(Rigidbody2D::kExtrapolate);
    const float step = m_Time->GetFixedDeltaTime();
    Steps(3);
    Frame(0.0);
    ASSERT_TRUE(smooth.m_Record.poseValid);
    const Vector3f start = smooth.m_Record.startPosition;
    const Vector3f simulated = smooth.m_Record.simulatedPosition;
    ASSERT_NE(start.y, simulated.y);
    const float stepsBefore = static_cast<float>(m_Time->GetFixedTime());

    // Half a step later no fixed step is due: only the interpolation runs.
    Frame(0.5 * step);
    ASSERT_EQ(static_cast<float>(m_Time->GetFixedTime()), stepsBefore);
    const float elapsed = static_cast<float>(m_Time->GetFrameTime()) - static_cast<float>(m_Time->GetFixedTime());
    const float w = elapsed / step;
    ASSERT_NEAR(w, 0.5f, 0.001f);
    EXPECT_FLOAT_EQ(smooth.GetTransformPtr()->GetPosition().y, simulated.y * w + start.y * (1.0f - w));
    const float velocity = ahead.GetBody()->GetLinearVelocity().y;
    EXPECT_FLOAT_EQ(ahead.GetTransformPtr()->GetPosition().y, ahead.m_Record.simulatedPosition.y + elapsed * velocity);

    // Past the next step's time (a frame that has not stepped yet): interpolation stops at
    // the simulated pose, extrapolation goes on.
    s_Now += 1.25 * step;
    m_Time->Update();
    GetCurrentPhysics2DManager()->Interpolate();
    const float late = static_cast<float>(m_Time->GetFrameTime()) - static_cast<float>(m_Time->GetFixedTime());
    ASSERT_GT(late / step, 1.0f);
    EXPECT_EQ(smooth.GetTransformPtr()->GetPosition().y, simulated.y);
    EXPECT_FLOAT_EQ(ahead.GetTransformPtr()->GetPosition().y, ahead.m_Record.simulatedPosition.y + late * velocity);
}

TEST_F(Physics2DWorldTest, SleepingBodiesAreNotWrittenAndBrokenOnesRestartAtTheOrigin)
{
    Rigidbody2D& body = Body("sleeper", Vector3f(2.0f, 2.0f, 4.0f));
    body.GetBody()->SetAwake(false);
    body.GetBody()->SetTransform(b2Vec2(7.0f, 7.0f), 0.0f);
    Steps(2);
    EXPECT_EQ(body.GetTransformPtr()->GetPosition().x, 2.0f);

    body.GetBody()->SetTransform(b2Vec2(std::numeric_limits<float>::quiet_NaN(), 1.0f), INFINITY);
    body.GetBody()->SetAwake(true);
    body.GetBody()->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
    Steps(1);
    const Vector3f position = body.GetTransformPtr()->GetPosition();
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(position.z, 4.0f);
    EXPECT_EQ(body.GetBody()->GetPosition().x, 0.0f);
    EXPECT_EQ(body.GetBody()->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(body.GetBody()->GetAngle(), 0.0f);
}

TEST(Joint2DBreakTest, LimitsOfInfinityNeverBreakAndTorquesCompareSigned)
{
    struct Case
    {
        float breakForce, breakTorque, force, torque;
        bool breaks;
    };
    const Case cases[] = {
        {INFINITY, INFINITY, 1.0e30f, 1.0e30f, false},
        {5.0f, INFINITY, 6.0f, 0.0f, true},
        {5.0f, INFINITY, 5.0f, 0.0f, false},
        {INFINITY, 2.0f, 0.0f, -100.0f, false},
        {INFINITY, 2.0f, 0.0f, 2.5f, true},
        {INFINITY, -1.0f, 0.0f, -0.5f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Joint2DBreaks(c.breakForce, c.breakTorque, c.force, c.torque), c.breaks)
            << c.breakForce << " " << c.breakTorque << " " << c.force << " " << c.torque;
}

TEST_F(Physics2DWorldTest, OverloadedJointsBreakWithTheirMessage)
{
    // Two bodies hanging from hinges at their left and right; gravity pulls on each.
    Rigidbody2D& left = Body("left", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D& right = Body("right", Vector3f(10.0f, 0.0f, 0.0f));
    Add<TestMessageRecorder2D>(left.GetGameObject());
    Add<TestMessageRecorder2D>(right.GetGameObject());
    TestJoint2D& leftJoint = Add<TestJoint2D>(left.GetGameObject());
    TestJoint2D& rightJoint = Add<TestJoint2D>(right.GetGameObject());
    ASSERT_NE(leftJoint.GetJoint(), nullptr);
    Steps(3);
    EXPECT_TRUE(TestMessageRecorder2D::s_Messages.empty());

    const int32_t leftID = leftJoint.GetInstanceID();
    leftJoint.m_BreakForce = 0.1f;
    Steps(1);
    EXPECT_EQ(TestMessageRecorder2D::s_Messages, std::vector<std::string>{"OnJointBreak2D left joint"});
    EXPECT_EQ(Object::IDToPointer(leftID), nullptr);
    EXPECT_EQ(JointCount(left.GetBody()), 0);
    (void)rightJoint;
}

TEST_F(Physics2DWorldTest, ANegativeReactionTorqueNeverExceedsAPositiveLimit)
{
    // A weld off the body's centre carries its weight as a torque, of opposite signs on the
    // two sides.
    Rigidbody2D* bodies[2] = {&Body("a", Vector3f(0.0f, 0.0f, 0.0f)), &Body("b", Vector3f(10.0f, 0.0f, 0.0f))};
    b2Joint* welds[2];
    for (int i = 0; i < 2; ++i) {
        b2WeldJointDef definition;
        const b2Vec2 at = bodies[i]->GetBody()->GetPosition();
        definition.Initialize(GetGroundBody(), bodies[i]->GetBody(), at + b2Vec2(i == 0 ? -1.0f : 1.0f, 0.0f));
        welds[i] = GetBox2DWorld()->CreateJoint(&definition);
    }
    Steps(2);
    const float inverseStep = 1.0f / m_Time->GetFixedDeltaTime();
    const float torques[2] = {welds[0]->GetReactionTorque(inverseStep), welds[1]->GetReactionTorque(inverseStep)};
    ASSERT_LT(torques[0] * torques[1], 0.0f);
    const float limit = 0.5f * std::fabs(torques[0]);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Joint2DBreaks(INFINITY, limit, 0.0f, torques[i]), torques[i] > 0.0f) << torques[i];
    for (b2Joint* weld : welds)
        GetBox2DWorld()->DestroyJoint(weld);
}

TEST_F(Physics2DWorldTest, AnUnloadRebuildsOnlyAnEmptyWorld)
{
    m_Settings->m_Gravity = Vector2f(0.0f, -2.0f);
    {
        Rigidbody2D& body = Body("survivor", Vector3f(0.0f, 0.0f, 0.0f));
        GetBox2DWorld()->SetGravity(b2Vec2(5.0f, 5.0f));
        GetEngineCallbacks().onPreviousScenesDestroyed.Invoke();
        EXPECT_EQ(GetBox2DWorld()->GetGravity().x, 5.0f);
        EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 2);
        EXPECT_EQ(body.GetBody()->GetWorld(), GetBox2DWorld());
        DestroyObjectImmediate(&body.GetGameObject());
        m_Objects.clear();
    }
    GetEngineCallbacks().onPreviousScenesDestroyed.Invoke();
    EXPECT_EQ(GetBox2DWorld()->GetGravity().x, 0.0f);
    EXPECT_EQ(GetBox2DWorld()->GetGravity().y, -2.0f);
    EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 1);
    EXPECT_EQ(GetGroundBody()->GetType(), b2_staticBody);
    // The rebuilt world steps: a new body falls in it.
    m_Settings->AwakeAfterLoad(0);
    Rigidbody2D& faller = Body("faller", Vector3f(0.0f, 0.0f, 0.0f));
    Steps(2);
    EXPECT_LT(faller.GetTransformPtr()->GetPosition().y, 0.0f);
}

TEST_F(Physics2DWorldTest, FrozenAxesAreWheelJointsToTheGround)
{
    Rigidbody2D& body = Body("frozen", Vector3f(3.0f, 0.0f, 0.0f));
    body.SetConstraints(Rigidbody2D::kFreezePositionX | Rigidbody2D::kFreezePositionY);
    ASSERT_EQ(JointCount(body.GetBody()), 2);
    const b2Vec2 axes[2] = {b2Vec2(0.0f, 1.0f), b2Vec2(1.0f, 0.0f)};
    for (int axis = 0; axis < 2; ++axis) {
        b2Joint* joint = body.GetConstraintJoint(axis);
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->GetType(), e_wheelJoint);
        EXPECT_EQ(joint->GetBodyA(), GetGroundBody());
        EXPECT_EQ(joint->GetBodyB(), body.GetBody());
        EXPECT_TRUE(joint->GetCollideConnected());
        const b2WheelJoint* wheel = static_cast<b2WheelJoint*>(joint);
        EXPECT_EQ(wheel->GetLocalAxisA().x, axes[axis].x);
        EXPECT_EQ(wheel->GetLocalAxisA().y, axes[axis].y);
        EXPECT_EQ(wheel->GetStiffness(), 0.0f);
    }
    body.SetConstraints(Rigidbody2D::kFreezePositionX);
    body.GetBody()->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
    Steps(5);
    EXPECT_EQ(JointCount(body.GetBody()), 1);
    EXPECT_NEAR(body.GetTransformPtr()->GetPosition().x, 3.0f, 0.01f);
    EXPECT_LT(body.GetTransformPtr()->GetPosition().y, 0.0f);
    body.SetConstraints(0);
    EXPECT_EQ(JointCount(body.GetBody()), 0);
    EXPECT_EQ(body.GetConstraintJoint(0), nullptr);
    EXPECT_EQ(body.GetConstraintJoint(1), nullptr);
}
