// Test components of the 2D physics tests (the system registers no concrete collider, rigid
// body or joint) and a fixture that runs frames of the player loop on a fake clock with the
// 2D settings in the manager context.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/scenes/tests/SceneTestSupport.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/2d/Collider2D.h"
#include "Runtime/physics/2d/CollisionListener2D.h"
#include "Runtime/physics/2d/ContactReceiver2D.h"
#include "Runtime/physics/2d/Joint2D.h"
#include "Runtime/physics/2d/Physics2DManager.h"
#include "Runtime/physics/2d/Physics2DSettings.h"
#include "Runtime/physics/2d/Physics2DWorld.h"
#include "Runtime/physics/2d/Rigidbody2D.h"
#include "Runtime/player/loop/PlayerLoop.h"

// A box of m_Size around m_Offset; m_Split builds it as two halves (two fixtures).
class TestBoxCollider2D : public Collider2D
{
    VORLA_OBJECT_CLASS(TestBoxCollider2D, Collider2D, 61)

public:
    TestBoxCollider2D(MemoryLabel label, CreationMode mode) : Collider2D(label, mode) {}

    void CreateShape(int argument) override
    {
        (void)argument;
        ++m_Builds;
        Matrix4x4f matrix;
        b2Body* body = GetRelativeTransform(nullptr, matrix);
        const int parts = m_Split ? 2 : 1;
        const float width = m_Size.x / static_cast<float>(parts);
        for (int part = 0; part < parts; ++part) {
            const float left = m_Offset.x - 0.5f * m_Size.x + width * static_cast<float>(part);
            const Vector3f corners[4] = {Vector3f(left, m_Offset.y - 0.5f * m_Size.y, 0.0f),
                                         Vector3f(left + width, m_Offset.y - 0.5f * m_Size.y, 0.0f),
                                         Vector3f(left + width, m_Offset.y + 0.5f * m_Size.y, 0.0f),
                                         Vector3f(left, m_Offset.y + 0.5f * m_Size.y, 0.0f)};
            b2Vec2 points[4];
            for (int i = 0; i < 4; ++i) {
                const Vector3f p = matrix.MultiplyPoint3(corners[i]);
                points[i].Set(p.x, p.y);
            }
            b2PolygonShape shape;
            shape.Set(points, 4);
            b2FixtureDef definition;
            definition.shape = &shape;
            definition.density = m_Density;
            definition.isSensor = m_IsTrigger;
            AddFixture(body, definition);
        }
        FinishShapes(body, matrix);
    }
    void SetPolygon(void* data) override { (void)data; }

    Vector2f m_Size{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    float m_Density = 1.0f;
    bool m_IsTrigger = false;
    bool m_Split = false;
    int m_Builds = 0;
};

// A circle of m_Radius around the transform's origin.
class TestCircleCollider2D : public Collider2D
{
    VORLA_OBJECT_CLASS(TestCircleCollider2D, Collider2D, 58)

public:
    TestCircleCollider2D(MemoryLabel label, CreationMode mode) : Collider2D(label, mode) {}

    void CreateShape(int) override
    {
        Matrix4x4f matrix;
        b2Body* body = GetRelativeTransform(nullptr, matrix);
        const Vector3f centre = matrix.MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f));
        b2CircleShape shape;
        shape.m_p.Set(centre.x, centre.y);
        shape.m_radius = m_Radius;
        b2FixtureDef definition;
        definition.shape = &shape;
        definition.density = 1.0f;
        definition.isSensor = m_IsTrigger;
        AddFixture(body, definition);
        FinishShapes(body, matrix);
    }
    void SetPolygon(void*) override {}

    float m_Radius = 0.5f;
    bool m_IsTrigger = false;
};

// A revolute joint between the GameObject's body and the ground at the body's position.
class TestJoint2D : public Joint2D
{
    VORLA_OBJECT_CLASS(TestJoint2D, Joint2D, 231)

public:
    TestJoint2D(MemoryLabel label, CreationMode mode) : Joint2D(label, mode) {}
    ~TestJoint2D() override { DestroyJoint(); }

    void RecreateJoint() override
    {
        DestroyJoint();
        Rigidbody2D* body = static_cast<Rigidbody2D*>(GetGameObject().FindComponentOfType(Rigidbody2D::kClassID));
        if (body == nullptr || body->GetBody() == nullptr)
            return;
        b2RevoluteJointDef definition;
        definition.Initialize(GetGroundBody(), body->GetBody(), body->GetBody()->GetPosition() + m_AnchorOffset);
        definition.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Joint2D*>(this));
        m_Joint = GetBox2DWorld()->CreateJoint(&definition);
        if (Physics2DManager* manager = GetCurrentPhysics2DManager())
            manager->AddBreakableJoint(*this);
    }
    void OnBodyChanged(bool editing) override
    {
        (void)editing;
        ++m_BodyChanges;
    }

    b2Vec2 m_AnchorOffset{0.0f, 0.0f};
    int m_BodyChanges = 0;

protected:
    void JoinUpdateManager() override { RecreateJoint(); }
    void LeaveUpdateManager() override { DestroyJoint(); }

private:
    void DestroyJoint()
    {
        if (m_Joint != nullptr && GetBox2DWorld() != nullptr)
            GetBox2DWorld()->DestroyJoint(m_Joint);
        m_Joint = nullptr;
        m_BreakableNode.Unlink();
    }
};

// Records the 2D messages its GameObject receives: "<message> <other name>".
class TestMessageRecorder2D : public Behaviour
{
    VORLA_OBJECT_CLASS(TestMessageRecorder2D, Behaviour, 62)

public:
    TestMessageRecorder2D(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}
    static void InitializeClass();

    static std::vector<std::string> s_Messages;
    // Called after each recorded message (a script's handler).
    static std::function<void(const std::string&)> s_OnMessage;

protected:
    void JoinUpdateManager() override {}
    void LeaveUpdateManager() override {}
};

// A contact receiver that stores its contacts, counts the calls and, when asked, switches
// the other body off from its step (a change between the step's contacts and their dispatch).
class TestReceiver2D : public Behaviour, public ContactReceiver2D
{
    VORLA_OBJECT_CLASS(TestReceiver2D, Behaviour, 63)

public:
    TestReceiver2D(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

    void OnContactBegin(const ContactEntry2D&) override { ++m_Begins; }
    void OnContactPreSolve(const ContactEntry2D&) override { ++m_PreSolves; }
    void Step(float) override
    {
        ++m_Steps;
        if (m_SwitchOffOtherOnStep && !m_Contacts.empty()) {
            m_Contacts[0].otherBody->SetEnabled(false);
            m_SwitchOffOtherOnStep = false;
        }
    }
    bool StoresContacts() override { return true; }
    bool RejectsAllCollisions() override { return m_RejectAll; }
    bool IsReceiverEnabled() const override { return GetEnabled(); }

    int m_Begins = 0;
    int m_PreSolves = 0;
    int m_Steps = 0;
    bool m_RejectAll = false;
    bool m_SwitchOffOtherOnStep = false;

protected:
    void JoinUpdateManager() override {}
    void LeaveUpdateManager() override {}
};

void RegisterPhysics2DTestClasses();

class Physics2DTest : public ::testing::Test
{
public:
    static double s_Now;
    static double FakeClock() { return s_Now; }

    void SetUp() override
    {
        s_Now = 10.0;
        SetRealClockSource(&FakeClock);
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInContext(ManagerContext::kTimeManager, m_Time);
        m_Settings = static_cast<Physics2DSettings*>(
            CreateObjectByClassID(Physics2DSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Settings->Reset();
        m_Settings->AwakeAfterLoad(0);
        SetManagerInContext(ManagerContext::kPhysics2DSettings, m_Settings);
        TestMessageRecorder2D::s_Messages.clear();
        TestMessageRecorder2D::s_OnMessage = nullptr;
        ASSERT_NE(GetCurrentPhysics2DManager(), nullptr);
        ASSERT_NE(GetBox2DWorld(), nullptr);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            if (Object::IDToPointer(gameObject->GetInstanceID()) == gameObject)
                DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        SetManagerInContext(ManagerContext::kPhysics2DSettings, nullptr);
        DestroySingleObject(m_Settings);
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        SetRealClockSource(nullptr);
        // Every test leaves the world as it found it: the ground body alone.
        EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 1);
    }

    GameObject& Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = CreateTestGameObject(name, parent);
        if (parent == nullptr)
            m_Objects.push_back(&gameObject);
        return gameObject;
    }
    template <class T> T& Add(GameObject& gameObject)
    {
        T* component = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        component->Reset();
        if constexpr (std::is_base_of_v<Behaviour, T>)
            component->SetEnabled(true);
        gameObject.AppendComponent(*component);
        component->AwakeAfterLoad(4);
        return *component;
    }
    // A GameObject at position with a rigid body and a box.
    Rigidbody2D& Body(const char* name, const Vector3f& position, int type = Rigidbody2D::kDynamic)
    {
        GameObject& gameObject = Make(name);
        gameObject.GetTransform()->SetPosition(position);
        Rigidbody2D& body = Add<Rigidbody2D>(gameObject);
        body.SetBodyType(type);
        Add<TestBoxCollider2D>(gameObject);
        return body;
    }
    // One frame of the player loop, realSeconds after the previous one.
    void Frame(double realSeconds)
    {
        s_Now += realSeconds;
        PlayerLoop();
    }
    // Frames of one fixed step each.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(m_Time->GetFixedDeltaTime());
    }

    TimeManager* m_Time = nullptr;
    Physics2DSettings* m_Settings = nullptr;
    std::vector<GameObject*> m_Objects;
};
