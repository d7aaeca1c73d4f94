// Contacts through the player loop: Box2D's fixture contacts become one record per pair of
// colliders, and the steps' dispatch sends the collision and trigger messages to the bodies
// and colliders; the filter keeps apart what the layer matrix, body types and receivers say.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Runtime/physics/2d/tests/Physics2DTestSupport.h"

namespace {

typedef std::vector<std::string> Messages;

class ContactTest : public Physics2DTest
{
public:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        // No gravity: bodies stay where the tests put them.
        m_Settings->m_Gravity = Vector2f(0.0f, 0.0f);
        m_Settings->AwakeAfterLoad(0);
    }

    // A wide static box without a body (its fixtures sit on the ground body).
    TestBoxCollider2D& Floor(const char* name = "floor", bool trigger = false)
    {
        GameObject& floor = Make(name);
        Add<TestMessageRecorder2D>(floor);
        TestBoxCollider2D& box = Add<TestBoxCollider2D>(floor);
        box.m_Size = Vector2f(10.0f, 1.0f);
        box.m_IsTrigger = trigger;
        box.Recreate(true, 0);
        return box;
    }
    // A unit box with a body, resting on the floor's top (overlapping it a little).
    Rigidbody2D& Crate(const char* name = "crate", float y = 0.99f, int type = Rigidbody2D::kDynamic)
    {
        Rigidbody2D& body = Body(name, Vector3f(0.0f, y, 0.0f), type);
        Add<TestMessageRecorder2D>(body.GetGameObject());
        return body;
    }
    static TestBoxCollider2D& BoxOf(Component& component)
    {
        return *static_cast<TestBoxCollider2D*>(
            component.GetGameObject().FindComponentOfType(TestBoxCollider2D::kClassID));
    }
    // The messages of the next fixed step, sorted (the pairs' order is the map's).
    Messages Step()
    {
        TestMessageRecorder2D::s_Messages.clear();
        Steps(1);
        Messages messages = TestMessageRecorder2D::s_Messages;
        std::sort(messages.begin(), messages.end());
        return messages;
    }
};

} // namespace

TEST_F(ContactTest, APairOfCollidersIsOneRecordWhateverTheirFixtures)
{
    TestBoxCollider2D& floor = Floor();
    Rigidbody2D& crate = Crate();
    TestBoxCollider2D& box = BoxOf(crate);
    box.m_Split = true;
    box.Recreate(true, 0);
    ASSERT_EQ(box.GetFixtures().size(), 2u);

    // The body and its collider share a GameObject: it hears each message once.
    EXPECT_EQ(Step(), (Messages{"OnCollisionEnter2D crate <- floor", "OnCollisionEnter2D floor <- crate"}));
    const ContactRecord2D* record = GetCollisionListener2D()->FindRecord(&floor, &box);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fixtureContacts, 2);
    EXPECT_EQ(record->pointCount, 2);
    EXPECT_EQ(Step(), (Messages{"OnCollisionStay2D crate <- floor", "OnCollisionStay2D floor <- crate"}));

    // Lifted off: both fixture contacts end, one exit.
    crate.GetTransformPtr()->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(Step(), (Messages{"OnCollisionExit2D crate <- floor", "OnCollisionExit2D floor <- crate"}));
    EXPECT_EQ(GetCollisionListener2D()->FindRecord(&floor, &box), nullptr);
    EXPECT_EQ(Step(), Messages{});
}

TEST_F(ContactTest, SensorsMakeTriggerPairs)
{
    Floor("zone", true);
    Crate();
    EXPECT_EQ(Step(), (Messages{"OnTriggerEnter2D crate <- zone", "OnTriggerEnter2D zone <- crate"}));
    EXPECT_EQ(Step(), (Messages{"OnTriggerStay2D crate <- zone", "OnTriggerStay2D zone <- crate"}));
}

TEST_F(ContactTest, AContactThatBeginsAndEndsBeforeItsDispatchSendsEnterThenExit)
{
    TestBoxCollider2D& floor = Floor();
    TestReceiver2D& receiver = Add<TestReceiver2D>(floor.GetGameObject());
    floor.SetUsedByReceiver(true);
    MessagePayload added;
    added.type = 2;
    added.pointerValue = static_cast<Object*>(&receiver);
    floor.GetGameObject().SendMessage(kOnDidAddComponent, &added);
    ASSERT_EQ(floor.GetReceiver(), &receiver);
    // The receiver's step (after the world step, before the dispatch) switches the crate's
    // body off, which ends the contact that began in this step.
    receiver.m_SwitchOffOtherOnStep = true;
    Rigidbody2D& crate = Crate();
    TestMessageRecorder2D::s_Messages.clear();
    Steps(1);
    EXPECT_EQ(TestMessageRecorder2D::s_Messages.size(), 4u);
    Messages floorMessages;
    for (const std::string& message : TestMessageRecorder2D::s_Messages)
        if (message.find(" floor ") != std::string::npos)
            floorMessages.push_back(message);
    EXPECT_EQ(floorMessages, (Messages{"OnCollisionEnter2D floor <- crate", "OnCollisionExit2D floor <- crate"}));
    EXPECT_EQ(receiver.m_Begins, 1);
    EXPECT_GE(receiver.m_PreSolves, 1);
    EXPECT_EQ(receiver.m_Steps, 1);
    EXPECT_TRUE(receiver.m_Contacts.empty());
    crate.GetBody()->SetEnabled(true);
}

TEST_F(ContactTest, StaysPauseWhileTheBodiesSleep)
{
    Floor();
    Rigidbody2D& crate = Crate();
    Step();
    crate.GetBody()->SetAwake(false);
    EXPECT_EQ(Step(), Messages{});
    EXPECT_EQ(Step(), Messages{});
    crate.GetBody()->SetAwake(true);
    EXPECT_EQ(Step(), (Messages{"OnCollisionStay2D crate <- floor", "OnCollisionStay2D floor <- crate"}));
}

TEST_F(ContactTest, TheFilterKeepsApartWhatMayNotTouch)
{
    struct Case
    {
        const char* name;
        std::function<void(ContactTest&, TestBoxCollider2D& floor, Rigidbody2D& crate)> arrange;
        Messages expected;
    };
    const Case cases[] = {
        {"a cleared matrix bit",
         [](ContactTest& test, TestBoxCollider2D& floor, Rigidbody2D& crate) {
             floor.GetGameObject().SetLayer(8);
             crate.GetGameObject().SetLayer(9);
             test.m_Settings->m_LayerCollisionMatrix[8] &= ~(1u << 9);
             test.m_Settings->m_LayerCollisionMatrix[9] &= ~(1u << 8);
         },
         {}},
        {"a cleared bit of other layers",
         [](ContactTest& test, TestBoxCollider2D& floor, Rigidbody2D& crate) {
             floor.GetGameObject().SetLayer(8);
             crate.GetGameObject().SetLayer(9);
             test.m_Settings->m_LayerCollisionMatrix[8] &= ~(1u << 10);
         },
         {"OnCollisionEnter2D crate <- floor", "OnCollisionEnter2D floor <- crate"}},
        {"a kinematic body on a static collider",
         [](ContactTest&, TestBoxCollider2D&, Rigidbody2D& crate) { crate.SetBodyType(Rigidbody2D::kKinematic); },
         {}},
        {"a kinematic trigger over a dynamic body",
         [](ContactTest& test, TestBoxCollider2D& floor, Rigidbody2D& crate) {
             floor.SetEnabled(false);
             crate.SetBodyType(Rigidbody2D::kKinematic);
             BoxOf(crate).m_IsTrigger = true;
             BoxOf(crate).Recreate(true, 0);
             test.Crate("ball", 0.5f);
         },
         {"OnTriggerEnter2D ball <- crate", "OnTriggerEnter2D crate <- ball"}},
        // Box2D as shipped pairs no two bodies of which neither is dynamic, before it asks
        // the filter: a kinematic body in a static trigger stays apart too.
        {"a kinematic body in a static trigger",
         [](ContactTest&, TestBoxCollider2D& floor, Rigidbody2D& crate) {
             crate.SetBodyType(Rigidbody2D::kKinematic);
             floor.m_IsTrigger = true;
             floor.Recreate(true, 0);
         },
         {}},
        {"a disabled collider",
         [](ContactTest&, TestBoxCollider2D& floor, Rigidbody2D&) { floor.SetEnabled(false); },
         {}},
        {"a receiver that rejects everything with its collider mask in force",
         [](ContactTest& test, TestBoxCollider2D& floor, Rigidbody2D&) {
             TestReceiver2D& receiver = test.Add<TestReceiver2D>(floor.GetGameObject());
             receiver.m_UseColliderMask = true;
             receiver.m_RejectAll = true;
             floor.SetReceiver(&receiver);
             floor.SetUsedByReceiver(true);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Settings->Reset();
        m_Settings->m_Gravity = Vector2f(0.0f, 0.0f);
        m_Settings->AwakeAfterLoad(0);
        TestBoxCollider2D& floor = Floor();
        Rigidbody2D& crate = Crate();
        c.arrange(*this, floor, crate);
        EXPECT_EQ(Step(), c.expected);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        Step();
    }
}

TEST_F(ContactTest, ARebuiltColliderStillTouchingEntersOnce)
{
    Floor();
    Rigidbody2D& crate = Crate();
    Step();
    BoxOf(crate).Recreate(true, 0);
    EXPECT_EQ(Step(), (Messages{"OnCollisionStay2D crate <- floor", "OnCollisionStay2D floor <- crate"}));
    // Moved off while rebuilt: the exit comes once.
    BoxOf(crate).m_Offset = Vector2f(0.0f, 3.0f);
    BoxOf(crate).Recreate(true, 0);
    EXPECT_EQ(Step(), (Messages{"OnCollisionExit2D crate <- floor", "OnCollisionExit2D floor <- crate"}));
}

TEST_F(ContactTest, SwitchingOffAGameObjectEndsItsContactsSilently)
{
    Floor();
    Rigidbody2D& crate = Crate();
    Step();
    crate.GetGameObject().SetActive(false);
    EXPECT_EQ(Step(), Messages{});
    EXPECT_EQ(GetCollisionListener2D()->GetRecordCount(), 0u);
    crate.GetGameObject().SetActive(true);
    EXPECT_EQ(Step(), (Messages{"OnCollisionEnter2D crate <- floor", "OnCollisionEnter2D floor <- crate"}));
}

TEST_F(ContactTest, AColliderChangedByAHandlerStopsItsMessagesWhenTheSettingsSaySo)
{
    for (const bool changeStops : {true, false}) {
        SCOPED_TRACE(changeStops);
        m_Settings->m_ChangeStopsCallbacks = changeStops;
        TestBoxCollider2D& floor = Floor();
        Rigidbody2D& crate = Crate();
        // The first handler switches the floor's collider off, whichever side hears first.
        TestMessageRecorder2D::s_OnMessage = [&floor](const std::string&) {
            TestMessageRecorder2D::s_OnMessage = nullptr;
            floor.SetEnabled(false);
        };
        EXPECT_EQ(Step().size(), changeStops ? 1u : 2u);
        EXPECT_EQ(Step(), Messages{});
        TestMessageRecorder2D::s_OnMessage = nullptr;
        DestroyObjectImmediate(&crate.GetGameObject());
        DestroyObjectImmediate(&floor.GetGameObject());
        m_Objects.clear();
    }
}
