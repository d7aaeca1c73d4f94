// The physics API as scripts in loaded levels use it through the player loop: 3D and 2D ray
// casts over colliders built in the scene, the colliders' attached bodies, and the Collision
// and Collision2D objects that collision messages hand to the scripts on both sides.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/physics/2d/tests/Physics2DTestSupport.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Scripting/VorlaEngine/objects/Collision.h"
#include "Scripting/VorlaEngine/objects/Collision2D.h"
#include "Scripting/VorlaEngine/physics/ControllerColliderHit.h"
#include "Scripting/VorlaEngine/physics/Physics.h"
#include "Scripting/VorlaEngine/physics/Physics2D.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestBoxCollider2D)

namespace PhysicsScripts {

// What one collision handler saw, copied out of the managed objects.
struct SeenContact
{
    VorlaEngine::Vector3 point;
    VorlaEngine::Vector3 normal;
    int32_t thisID;
    int32_t otherID;
};
struct SeenCollision
{
    int32_t receiver = 0; // the receiving GameObject
    int32_t collider = 0;
    int32_t rigidbody = 0;
    int32_t other = 0;
    int32_t transform = 0;
    VorlaEngine::Vector3 relativeVelocity;
    VorlaEngine::Vector3 legacyImpactForce;
    std::vector<SeenContact> contacts;
};
struct SeenCollision2D
{
    int32_t receiver = 0;
    int32_t collider = 0;
    int32_t rigidbody = 0;
    int32_t gameObject = 0;
    VorlaEngine::Vector2 relativeVelocity;
    std::vector<VorlaEngine::Vector2> normals;
    std::vector<int32_t> contactColliders;
};
std::vector<SeenCollision> gSeen;
std::vector<SeenCollision2D> gSeen2D;
int gBareEnters = 0;

int32_t IDOf(Ref<VorlaEngine::Object> object)
{
    return VorlaEngine::Object::op_Inequality(object, nullptr) ? object->GetInstanceID() : 0;
}

class Hitter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Hitter, VorlaEngine::ScriptBehaviour)
    void OnCollisionEnter(Ref<VorlaEngine::Collision> collision)
    {
        SeenCollision seen;
        seen.receiver = IDOf(get_gameObject());
        seen.collider = IDOf(collision->get_collider());
        seen.rigidbody = IDOf(collision->get_rigidbody());
        seen.other = IDOf(collision->get_other());
        seen.transform = IDOf(collision->get_transform());
        seen.relativeVelocity = collision->get_relativeVelocity();
        seen.legacyImpactForce = collision->get_legacyImpactForce();
        Ref<Array<VorlaEngine::ContactPoint>> contacts = collision->get_contacts();
        for (int32_t i = 0; i < contacts->get_Length(); ++i) {
            const VorlaEngine::ContactPoint& contact = contacts[i];
            seen.contacts.push_back({contact.m_Point, contact.m_Normal, contact.m_ThisColliderInstanceID,
                                     contact.m_OtherColliderInstanceID});
        }
        // The enumerator walks the same contacts.
        Ref<System::Collections::IEnumerator> walk = collision->GetEnumerator();
        int32_t walked = 0;
        while (walk->MoveNext())
            ++walked;
        EXPECT_EQ(contacts->get_Length(), walked);
        gSeen.push_back(seen);
    }
};

class Hitter2D : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Hitter2D, VorlaEngine::ScriptBehaviour)
    void OnCollisionEnter2D(Ref<VorlaEngine::Collision2D> collision)
    {
        SeenCollision2D seen;
        seen.receiver = IDOf(get_gameObject());
        seen.collider = IDOf(collision->get_collider());
        seen.rigidbody = IDOf(collision->get_rigidbody());
        seen.gameObject = IDOf(collision->get_gameObject());
        seen.relativeVelocity = collision->get_relativeVelocity();
        Ref<Array<VorlaEngine::ContactPoint2D>> contacts = collision->get_contacts();
        for (int32_t i = 0; i < contacts->get_Length(); ++i) {
            seen.normals.push_back(contacts[i].m_Normal);
            seen.contactColliders.push_back(IDOf(contacts[i].m_Collider));
        }
        gSeen2D.push_back(seen);
    }
};

// Takes the message without its argument.
class BareHitter2D : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(BareHitter2D, VorlaEngine::ScriptBehaviour)
    void OnCollisionEnter2D() { ++gBareEnters; }
};

// Declares the 3D message with the 2D argument.
int gWrongCalls = 0;
class WrongHitter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(WrongHitter, VorlaEngine::ScriptBehaviour)
    void OnCollisionEnter(Ref<VorlaEngine::Collision2D>) { ++gWrongCalls; }
};

} // namespace PhysicsScripts

TARNIC_DEFINE_CLASS(PhysicsScripts::WrongHitter, "PhysicsScripts", "WrongHitter",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PhysicsScripts::WrongHitter, OnCollisionEnter); })
TARNIC_DEFINE_CLASS(PhysicsScripts::Hitter, "PhysicsScripts", "Hitter",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PhysicsScripts::Hitter, OnCollisionEnter); })
TARNIC_DEFINE_CLASS(PhysicsScripts::Hitter2D, "PhysicsScripts", "Hitter2D",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PhysicsScripts::Hitter2D, OnCollisionEnter2D); })
TARNIC_DEFINE_CLASS(PhysicsScripts::BareHitter2D, "PhysicsScripts", "BareHitter2D",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PhysicsScripts::BareHitter2D, OnCollisionEnter2D); })

void RegisterPhysicsLevelTestClasses()
{
    RegisterClassID(Rigidbody::kClassID, &Rigidbody::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestBoxCollider::kClassID, &TestBoxCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestMeshCollider::kClassID, &TestMeshCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(Rigidbody2D::kClassID, &Rigidbody2D::RegisterTypeOnce, &Rigidbody2D::InitializeClass, nullptr,
                    nullptr);
    RegisterClassID(TestBoxCollider2D::kClassID, &TestBoxCollider2D::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

// Inside the namespace, Object and GameObject name the managed classes.
namespace VorlaEngine::physics_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Thrown;

namespace {

const uint32_t kReportAll = physx::PxPairFlag::eNOTIFY_TOUCH_FOUND | physx::PxPairFlag::eNOTIFY_TOUCH_PERSISTS |
                            physx::PxPairFlag::eNOTIFY_TOUCH_LOST | physx::PxPairFlag::eNOTIFY_CONTACT_POINTS;

template <class T> T* WrapperOf(::Object* object)
{
    return static_cast<T*>(::GetManagedWrapper(object));
}

// A loaded level with the 3D physics manager and the 2D settings in their context slots;
// native GameObjects carry the colliders and bodies the scripts cast against and touch.
class ScriptPhysics : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        ProbeLevelTest::SetUp();
        m_Manager = static_cast<PhysicsManager*>(
            CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
        SetManagerInContext(ManagerContext::kPhysicsManager, m_Manager);
        m_Manager->AwakeAfterLoad(0);
        m_Settings2D = static_cast<Physics2DSettings*>(
            CreateObjectByClassID(Physics2DSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Settings2D->Reset();
        m_Settings2D->AwakeAfterLoad(0);
        SetManagerInContext(ManagerContext::kPhysics2DSettings, m_Settings2D);
        ASSERT_NE(GetCurrentPhysics2DManager(), nullptr);
        PhysicsScripts::gSeen.clear();
        PhysicsScripts::gSeen2D.clear();
        PhysicsScripts::gBareEnters = 0;
    }
    void TearDown() override
    {
        for (::GameObject* object : m_Objects)
            DestroyObjectImmediate(object);
        m_Objects.clear();
        ProbeLevelTest::TearDown();
        SetManagerInContext(ManagerContext::kPhysics2DSettings, nullptr);
        DestroySingleObject(m_Settings2D);
        SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
    }

    ::GameObject& Make(const char* name, const Vector3f& position, ::GameObject* parent = nullptr)
    {
        ::GameObject* object = CreateGameObject(name, "Transform", nullptr);
        object->GetTransform()->SetPosition(position);
        if (parent != nullptr)
            object->GetTransform()->SetParent(parent->GetTransform(), true);
        else
            m_Objects.push_back(object);
        return *object;
    }
    template <class T> T& Add(::GameObject& object)
    {
        EngineString error;
        ::Component* component = AddComponent(object, T::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        if constexpr (std::is_base_of_v<::Behaviour, T>)
            static_cast<::Behaviour*>(component)->SetEnabled(true);
        return *static_cast<T*>(component);
    }
    TestBoxCollider& StaticBox(::GameObject& object)
    {
        TestBoxCollider& box = Add<TestBoxCollider>(object);
        box.Create(nullptr);
        return box;
    }
    // A unit box on a body whose shapes ask for every contact report.
    ::Rigidbody& BoxBody(::GameObject& object)
    {
        Add<TestBoxCollider>(object);
        ::Rigidbody& body = Add<::Rigidbody>(object);
        body.SetExtraPairFlags(kReportAll);
        for (size_t i = 0; i < object.GetComponentCount(); ++i)
            if (IsDerivedFrom(object.GetComponentAtIndex(i), ::Collider::kClassID))
                static_cast<::Collider*>(object.GetComponentAtIndex(i))->Create(&body);
        return body;
    }
    // The root GameObject of a newly loaded level whose one script is of the class.
    ::GameObject& LoadScripted(std::vector<ScriptingClassPtr> classes)
    {
        std::vector<::ScriptBehaviour*> loaded = LoadLevel(classes, true);
        EXPECT_EQ(classes.size(), loaded.size());
        return loaded.front()->GetGameObject();
    }
    template <class Done> void FramesUntil(Done done)
    {
        for (int i = 0; i < 60 && !done(); ++i)
            Frame(0.02);
    }

    PhysicsManager* m_Manager = nullptr;
    Physics2DSettings* m_Settings2D = nullptr;
    std::vector<::GameObject*> m_Objects;
};

void ExpectVector(Vector3 expected, Vector3 actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace

TEST_F(ScriptPhysics, RaysNormaliseTheirDirectionAndRefuseATinyOne)
{
    LoadProbes();
    ::GameObject& target = Make("Target", Vector3f(0, 0, 5));
    TestBoxCollider& box = StaticBox(target);
    InUpdate([&](Probe&) {
        const Vector3 origin(0, 0, 0);
        const float far = std::numeric_limits<float>::infinity();
        Ref<Array<RaycastHit>> none =
            Physics::RaycastAll(origin, Vector3(0, 0, 1e-6f), far, -1, QueryTriggerInteraction::UseGlobal);
        ASSERT_TRUE(none != nullptr) << "an empty array, never null";
        EXPECT_EQ(0, none->get_Length());

        RaycastHit unit{};
        ASSERT_TRUE(Physics::Raycast(origin, Vector3(0, 0, 1), unit, far, -1, QueryTriggerInteraction::UseGlobal));
        EXPECT_TRUE(Object::op_Equality(unit.get_collider(), WrapperOf<Collider>(&box)));
        ExpectVector(Vector3(0, 0, 4.5f), unit.get_point());
        ExpectVector(Vector3(0, 0, -1), unit.get_normal());
        EXPECT_NEAR(4.5f, unit.get_distance(), 1e-4f);
        EXPECT_EQ(-1, unit.m_FaceID);

        // Any length casts the same ray, also through the Ray forms.
        RaycastHit longer{};
        ASSERT_TRUE(Physics::Raycast(Ray(origin, Vector3(0, 0, 1)), longer, far, -1));
        RaycastHit scaled{};
        ASSERT_TRUE(Physics::Raycast(origin, Vector3(0, 0, 10), scaled, far, -1, QueryTriggerInteraction::UseGlobal));
        EXPECT_FLOAT_EQ(unit.get_distance(), scaled.get_distance());
        EXPECT_FLOAT_EQ(unit.get_distance(), longer.get_distance());
        EXPECT_TRUE(Object::op_Equality(scaled.get_collider(), unit.get_collider()));

        // A zero direction: false, and the collider the record held is gone.
        EXPECT_FALSE(Physics::Raycast(origin, Vector3(0, 0, 0), scaled, far, -1, QueryTriggerInteraction::UseGlobal));
        EXPECT_TRUE(scaled.get_collider() == nullptr);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE(Physics::Raycast(origin, Vector3(0, nan, 1), unit, far, -1, QueryTriggerInteraction::UseGlobal));

        Ref<Array<RaycastHit>> all = Physics::RaycastAll(Ray(origin, Vector3(0, 0, 1)), far, -1);
        ASSERT_EQ(1, all->get_Length());
        EXPECT_TRUE(Object::op_Equality(all[0].get_collider(), WrapperOf<Collider>(&box)));
        EXPECT_NEAR(4.5f, all[0].get_distance(), 1e-4f);
        EXPECT_EQ(0, Physics::RaycastAll(Ray(origin, Vector3(0, 1, 0)), far, -1)->get_Length());
        EXPECT_EQ(0, Physics::RaycastAll(Ray(origin, Vector3(0, 0, 1)), far, 0)->get_Length()) << "layer mask";
    });
}

TEST_F(ScriptPhysics, ATriangleMeshHitGivesItsFaceIndex)
{
    LoadProbes();
    // A quad at z = 10 facing -z: triangle 0 where y > x, triangle 1 where y < x.
    ::GameObject& wall = Make("Wall", Vector3f(0, 0, 0));
    TestMeshCollider& mesh = Add<TestMeshCollider>(wall);
    mesh.vertices = {physx::PxVec3(-1, -1, 10), physx::PxVec3(-1, 1, 10), physx::PxVec3(1, 1, 10),
                     physx::PxVec3(1, -1, 10)};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.Create(nullptr);
    InUpdate([&](Probe&) {
        const float far = std::numeric_limits<float>::infinity();
        const struct
        {
            Vector3 origin;
            int32_t face;
        } cases[] = {{Vector3(-0.5f, 0.5f, 0), 0}, {Vector3(0.5f, -0.5f, 0), 1}};
        for (const auto& c : cases) {
            RaycastHit hit{};
            ASSERT_TRUE(Physics::Raycast(c.origin, Vector3(0, 0, 1), hit, far, -1, QueryTriggerInteraction::UseGlobal));
            EXPECT_EQ(c.face, hit.m_FaceID);
            EXPECT_NEAR(10.0f, hit.get_distance(), 1e-3f);
            EXPECT_TRUE(Object::op_Equality(hit.get_collider(), WrapperOf<Collider>(&mesh)));
        }
    });
}

TEST_F(ScriptPhysics, AttachedBodiesComeFromTheGameObjectOrAParent)
{
    LoadProbes();
    ::GameObject& parent = Make("Parent", Vector3f(0, 0, 0));
    ::Rigidbody& body = Add<::Rigidbody>(parent);
    ::GameObject& child = Make("Child", Vector3f(0, 0, 0), &parent);
    TestBoxCollider& childBox = Add<TestBoxCollider>(child);
    ::GameObject& loose = Make("Loose", Vector3f(5, 0, 0));
    TestBoxCollider& looseBox = StaticBox(loose);

    ::GameObject& parent2D = Make("Parent2D", Vector3f(0, 10, 0));
    ::Rigidbody2D& body2D = Add<::Rigidbody2D>(parent2D);
    ::GameObject& child2D = Make("Child2D", Vector3f(0, 10, 0), &parent2D);
    TestBoxCollider2D& childBox2D = Add<TestBoxCollider2D>(child2D);
    ::GameObject& loose2D = Make("Loose2D", Vector3f(20, 0, 0));
    TestBoxCollider2D& looseBox2D = Add<TestBoxCollider2D>(loose2D);
    InUpdate([&](Probe&) {
        EXPECT_TRUE(
            Object::op_Equality(WrapperOf<Collider>(&childBox)->get_attachedRigidbody(), WrapperOf<Rigidbody>(&body)));
        EXPECT_TRUE(WrapperOf<Collider>(&looseBox)->get_attachedRigidbody() == nullptr);
        EXPECT_TRUE(Object::op_Equality(WrapperOf<Collider2D>(&childBox2D)->get_attachedRigidbody(),
                                        WrapperOf<Rigidbody2D>(&body2D)));
        EXPECT_TRUE(WrapperOf<Collider2D>(&looseBox2D)->get_attachedRigidbody() == nullptr);

        Ref<Collider> gone = WrapperOf<Collider>(&looseBox);
        Ref<Collider2D> gone2D = WrapperOf<Collider2D>(&looseBox2D);
        Object::DestroyImmediate(gone);
        Object::DestroyImmediate(gone2D);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { gone->get_attachedRigidbody(); }));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { gone2D->get_attachedRigidbody(); }));
    });
}

TEST_F(ScriptPhysics, TwoDimensionalRaysReportZerosOrTheColliderTheyMeet)
{
    LoadProbes();
    ::GameObject& wall = Make("Wall", Vector3f(5, 0, 0));
    TestBoxCollider2D& box = Add<TestBoxCollider2D>(wall);
    InUpdate([&](Probe&) {
        const float far = std::numeric_limits<float>::infinity();
        RaycastHit2D miss = Physics2D::Raycast(Vector2(0, 0), Vector2(0, 1), far, -1);
        EXPECT_TRUE(miss.get_collider() == nullptr);
        EXPECT_EQ(0.0f, miss.m_Centroid.x);
        EXPECT_EQ(0.0f, miss.get_point().x);
        EXPECT_EQ(0.0f, miss.get_point().y);
        EXPECT_EQ(0.0f, miss.get_normal().x);
        EXPECT_EQ(0.0f, miss.m_Distance);
        EXPECT_EQ(0.0f, miss.get_fraction());
        EXPECT_TRUE(miss.get_transform() == nullptr);
        EXPECT_TRUE(miss.get_rigidbody() == nullptr);

        RaycastHit2D hit = Physics2D::Raycast(Vector2(0, 0), Vector2(1, 0), far, -1);
        EXPECT_TRUE(Object::op_Equality(hit.get_collider(), WrapperOf<Collider2D>(&box)));
        EXPECT_NEAR(4.5f, hit.get_point().x, 1e-3f);
        EXPECT_NEAR(-1.0f, hit.get_normal().x, 1e-4f);
        EXPECT_TRUE(hit.get_rigidbody() == nullptr);
        // Without a body the hit's Transform is the collider's.
        EXPECT_TRUE(Object::op_Equality(hit.get_transform(), WrapperOf<Transform>(wall.GetTransform())));

        Ref<Array<RaycastHit2D>> nothing =
            Physics2D::GetRayIntersectionAll(Ray(Vector3(0, 0, -10), Vector3(0, 0, 1)), far, -1);
        ASSERT_TRUE(nothing != nullptr) << "an empty array, never null";
        EXPECT_EQ(0, nothing->get_Length());
        Ref<Array<RaycastHit2D>> through =
            Physics2D::GetRayIntersectionAll(Ray(Vector3(5, 0, -10), Vector3(0, 0, 1)), far, -1);
        ASSERT_EQ(1, through->get_Length());
        EXPECT_TRUE(Object::op_Equality(through[0].get_collider(), WrapperOf<Collider2D>(&box)));
    });
}

TEST_F(ScriptPhysics, BothBoxesOfACollisionSeeTheOtherSide)
{
    ::GameObject& below = LoadScripted({PhysicsScripts::Hitter::StaticClass()});
    ::GameObject& above = LoadScripted({PhysicsScripts::Hitter::StaticClass()});
    below.GetTransform()->SetPosition(Vector3f(0, 0, 0));
    above.GetTransform()->SetPosition(Vector3f(0, 1.2f, 0));
    ::Rigidbody& belowBody = BoxBody(below);
    belowBody.SetKinematic(true);
    ::Rigidbody& aboveBody = BoxBody(above);
    aboveBody.SetVelocity(Vector3f(0, -5, 0));
    const int32_t belowBox = below.GetComponentAtIndex(2)->GetInstanceID();
    const int32_t aboveBox = above.GetComponentAtIndex(2)->GetInstanceID();
    ASSERT_TRUE(IsDerivedFrom(below.GetComponentAtIndex(2), ::Collider::kClassID));

    FramesUntil([] { return PhysicsScripts::gSeen.size() >= 2; });
    ASSERT_EQ(2u, PhysicsScripts::gSeen.size());
    const PhysicsScripts::SeenCollision* seenBelow = nullptr;
    const PhysicsScripts::SeenCollision* seenAbove = nullptr;
    for (const PhysicsScripts::SeenCollision& seen : PhysicsScripts::gSeen)
        (seen.receiver == below.GetInstanceID() ? seenBelow : seenAbove) = &seen;
    ASSERT_NE(seenBelow, nullptr);
    ASSERT_NE(seenAbove, nullptr);
    EXPECT_EQ(above.GetInstanceID(), seenAbove->receiver);

    EXPECT_EQ(aboveBox, seenBelow->collider);
    EXPECT_EQ(aboveBody.GetInstanceID(), seenBelow->rigidbody);
    EXPECT_EQ(aboveBody.GetInstanceID(), seenBelow->other) << "the body when there is one";
    EXPECT_EQ(above.GetTransform()->GetInstanceID(), seenBelow->transform);
    EXPECT_EQ(belowBox, seenAbove->collider);
    EXPECT_EQ(belowBody.GetInstanceID(), seenAbove->rigidbody);

    // Measured after the step's solve, so small but not zero.
    EXPECT_GT(std::fabs(seenBelow->relativeVelocity.y), 1e-3f);
    ExpectVector(
        Vector3(-seenBelow->relativeVelocity.x, -seenBelow->relativeVelocity.y, -seenBelow->relativeVelocity.z),
        seenAbove->relativeVelocity);
    ExpectVector(seenBelow->relativeVelocity, seenBelow->legacyImpactForce, 0.0f);
    ExpectVector(seenAbove->relativeVelocity, seenAbove->legacyImpactForce, 0.0f);

    ASSERT_FALSE(seenBelow->contacts.empty());
    ASSERT_EQ(seenBelow->contacts.size(), seenAbove->contacts.size());
    for (size_t i = 0; i < seenBelow->contacts.size(); ++i) {
        const PhysicsScripts::SeenContact& a = seenBelow->contacts[i];
        const PhysicsScripts::SeenContact& b = seenAbove->contacts[i];
        EXPECT_EQ(belowBox, a.thisID);
        EXPECT_EQ(aboveBox, a.otherID);
        EXPECT_EQ(aboveBox, b.thisID);
        EXPECT_EQ(belowBox, b.otherID);
        ExpectVector(a.point, b.point, 0.0f);
        ExpectVector(Vector3(-a.normal.x, -a.normal.y, -a.normal.z), b.normal, 0.0f);
        EXPECT_NEAR(1.0f, std::fabs(a.normal.y), 1e-3f);
    }
}

TEST_F(ScriptPhysics, ACollisionWithAColliderWithoutBodyGivesTheCollider)
{
    PhysicsScripts::gWrongCalls = 0;
    ::GameObject& box =
        LoadScripted({PhysicsScripts::Hitter::StaticClass(), PhysicsScripts::WrongHitter::StaticClass()});
    box.GetTransform()->SetPosition(Vector3f(0, 1.2f, 0));

    ::GameObject& ground = Make("Ground", Vector3f(0, 0, 0));
    TestBoxCollider& groundBox = StaticBox(ground);
    BoxBody(box).SetVelocity(Vector3f(0, -5, 0));

    FramesUntil([] { return !PhysicsScripts::gSeen.empty(); });
    ASSERT_EQ(1u, PhysicsScripts::gSeen.size());
    const PhysicsScripts::SeenCollision& seen = PhysicsScripts::gSeen[0];
    EXPECT_EQ(groundBox.GetInstanceID(), seen.collider);
    EXPECT_EQ(0, seen.rigidbody);
    EXPECT_EQ(groundBox.GetInstanceID(), seen.other) << "the collider without a body";
    EXPECT_EQ(ground.GetTransform()->GetInstanceID(), seen.transform);
    // A handler whose parameter is not a Collision is refused when the script loads (a
    // script error), never called with one.
    EXPECT_EQ(0, PhysicsScripts::gWrongCalls);
}

TEST_F(ScriptPhysics, TwoDimensionalCollisionsSeenFromEachSide)
{
    ::GameObject& below = LoadScripted({PhysicsScripts::Hitter2D::StaticClass()});
    ::GameObject& above =
        LoadScripted({PhysicsScripts::Hitter2D::StaticClass(), PhysicsScripts::BareHitter2D::StaticClass()});
    below.GetTransform()->SetPosition(Vector3f(0, 0, 0));
    above.GetTransform()->SetPosition(Vector3f(0, 1.5f, 0));
    ::Rigidbody2D& belowBody = Add<::Rigidbody2D>(below);
    belowBody.SetBodyType(::Rigidbody2D::kKinematic);
    TestBoxCollider2D& belowBox = Add<TestBoxCollider2D>(below);
    ::Rigidbody2D& aboveBody = Add<::Rigidbody2D>(above);
    TestBoxCollider2D& aboveBox = Add<TestBoxCollider2D>(above);
    aboveBody.SetVelocity(Vector2f(0, -5));

    FramesUntil([] { return PhysicsScripts::gSeen2D.size() >= 2; });
    ASSERT_EQ(2u, PhysicsScripts::gSeen2D.size());
    EXPECT_EQ(1, PhysicsScripts::gBareEnters) << "a handler without a parameter still gets the message";
    const PhysicsScripts::SeenCollision2D* seenBelow = nullptr;
    const PhysicsScripts::SeenCollision2D* seenAbove = nullptr;
    for (const PhysicsScripts::SeenCollision2D& seen : PhysicsScripts::gSeen2D)
        (seen.receiver == below.GetInstanceID() ? seenBelow : seenAbove) = &seen;
    ASSERT_NE(seenBelow, nullptr);
    ASSERT_NE(seenAbove, nullptr);

    EXPECT_EQ(aboveBox.GetInstanceID(), seenBelow->collider);
    EXPECT_EQ(aboveBody.GetInstanceID(), seenBelow->rigidbody);
    EXPECT_EQ(above.GetInstanceID(), seenBelow->gameObject);
    EXPECT_EQ(belowBox.GetInstanceID(), seenAbove->collider);
    EXPECT_EQ(belowBody.GetInstanceID(), seenAbove->rigidbody);
    EXPECT_EQ(below.GetInstanceID(), seenAbove->gameObject);

    EXPECT_GT(std::fabs(seenBelow->relativeVelocity.y), 1.0f);
    EXPECT_EQ(-seenBelow->relativeVelocity.x, seenAbove->relativeVelocity.x);
    EXPECT_EQ(-seenBelow->relativeVelocity.y, seenAbove->relativeVelocity.y);
    ASSERT_FALSE(seenBelow->normals.empty());
    ASSERT_EQ(seenBelow->normals.size(), seenAbove->normals.size());
    for (size_t i = 0; i < seenBelow->normals.size(); ++i) {
        EXPECT_EQ(-seenBelow->normals[i].x, seenAbove->normals[i].x);
        EXPECT_EQ(-seenBelow->normals[i].y, seenAbove->normals[i].y);
        EXPECT_NEAR(1.0f, std::fabs(seenBelow->normals[i].y), 1e-3f);
        EXPECT_EQ(aboveBox.GetInstanceID(), seenBelow->contactColliders[i]);
        EXPECT_EQ(belowBox.GetInstanceID(), seenAbove->contactColliders[i]);
    }
}

TEST_F(ScriptPhysics, RecordsWithoutTheirReferencesFailAsNullReferences)
{
    LoadProbes();
    ::GameObject& target = Make("Target", Vector3f(0, 0, 0));
    TestBoxCollider& box = StaticBox(target);
    InUpdate([&](Probe&) {
        // The runtime's own null dereference, not an engine call's.
        const std::string nullReference =
            "System.NullReferenceException: Object reference not set to an instance of an object.";
        Ref<ControllerColliderHit> hit = TarnicNew<ControllerColliderHit>();
        hit->set_push(true);
        EXPECT_TRUE(hit->get_push());
        EXPECT_EQ(1, hit->m_Push);
        EXPECT_EQ(nullReference, Thrown([&] { hit->get_rigidbody(); }));
        EXPECT_EQ(nullReference, Thrown([&] { hit->get_gameObject(); }));
        EXPECT_EQ(nullReference, Thrown([&] { hit->get_transform(); }));
        hit->m_Collider = WrapperOf<Collider>(&box);
        EXPECT_TRUE(Object::op_Equality(hit->get_transform(), WrapperOf<Transform>(target.GetTransform())));
        EXPECT_TRUE(hit->get_rigidbody() == nullptr);

        Ref<Collision> collision = TarnicNew<Collision>();
        EXPECT_EQ(nullReference, Thrown([&] { collision->GetEnumerator(); }));
        EXPECT_EQ(nullReference, Thrown([&] { collision->get_transform(); }));
        EXPECT_TRUE(collision->get_other() == nullptr);
        ExpectVector(Vector3(0, 0, 0), collision->get_legacyFrictionForce(), 0.0f);
        Ref<Collision2D> collision2D = TarnicNew<Collision2D>();
        EXPECT_EQ(nullReference, Thrown([&] { collision2D->get_gameObject(); }));
    });
}

} // namespace VorlaEngine::physics_level_tests
