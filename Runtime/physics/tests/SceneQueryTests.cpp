// The scene queries through the raycast interface the physics manager's class set-up
// installs: the filter rules of rays (distance 0, triggers, layers), all-hits rays over many
// colliders, triangle indices of cooked meshes, the camera's ray hook, the candidate
// collection of particle batches and the particle segment sweeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Platform/physx/PxMeshes.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/RaycastInterface.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/MemoryStream.h"
#include "Runtime/physics/PhysXRaycast.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/physics/tests/PhysicsTestSupport.h"

namespace {

const Vector3f kRight(1.0f, 0.0f, 0.0f);

class SceneQueryTest : public PhysicsObjectTest
{
protected:
    GameObject& Make(const Vector3f& position, uint32_t layer = 0)
    {
        return PhysicsObjectTest::Make("Object", position, layer);
    }
    TestBoxCollider& Box(const Vector3f& position, float size = 1.0f, uint32_t layer = 0, bool trigger = false)
    {
        GameObject& object = Make(position, layer);
        TestBoxCollider& box = Add<TestBoxCollider>(object);
        box.size = Vector3f(size, size, size);
        box.SetIsTrigger(trigger);
        box.Create(nullptr);
        return box;
    }
    TestHeightFieldCollider& Field(const Vector3f& position)
    {
        GameObject& object = Make(position);
        TestHeightFieldCollider& field = Add<TestHeightFieldCollider>(object);
        const int16_t samples[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
        physx::PxHeightFieldDesc description;
        description.nbRows = 3;
        description.nbColumns = 3;
        description.samples = samples;
        field.field = GetKitPhysics()->createHeightField(description);
        field.Create(nullptr);
        return field;
    }
    static IRaycast& Queries()
    {
        IRaycast* raycast = GetRaycastInterface();
        EXPECT_NE(raycast, nullptr);
        return *raycast;
    }
};

} // namespace

TEST_F(SceneQueryTest, RaysApplyTheStartInsideTriggerAndLayerRules)
{
    TestBoxCollider& inside = Box(Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    TestBoxCollider& beyond = Box(Vector3f(5.0f, 0.0f, 0.0f));
    TestBoxCollider& trigger = Box(Vector3f(0.0f, 5.0f, 0.0f), 1.0f, 0, true);
    TestBoxCollider& layered = Box(Vector3f(0.0f, 0.0f, 5.0f), 1.0f, 31);
    struct Case
    {
        const char* what;
        Vector3f origin;
        Vector3f direction;
        int mask;
        int triggerMode;
        bool queriesHitTriggers;
        float distance;
        Collider* expected;
    };
    const Case cases[] = {
        {"a ray from inside skips its box", Vector3f(0, 0, 0), kRight, -1, 0, true, 100.0f, &beyond},
        {"an infinite distance is the largest float", Vector3f(0, 0, 0), kRight, -1, 0, true, INFINITY, &beyond},
        {"too short", Vector3f(0, 0, 0), kRight, -1, 0, true, 3.0f, nullptr},
        {"mode 1 hides a trigger", Vector3f(0, 3, 0), Vector3f(0, 1, 0), -1, 1, true, 10.0f, nullptr},
        {"mode 2 shows a trigger", Vector3f(0, 3, 0), Vector3f(0, 1, 0), -1, 2, false, 10.0f, &trigger},
        {"mode 0 follows the settings", Vector3f(0, 3, 0), Vector3f(0, 1, 0), -1, 0, true, 10.0f, &trigger},
        {"mode 0 follows the settings off", Vector3f(0, 3, 0), Vector3f(0, 1, 0), -1, 0, false, 10.0f, nullptr},
        {"mode 7 acts as 0", Vector3f(0, 3, 0), Vector3f(0, 1, 0), -1, 7, false, 10.0f, nullptr},
        {"mode 7 acts as 0 on", Vector3f(0, 3, 0), Vector3f(0, 1, 0), -1, 7, true, 10.0f, &trigger},
        {"layer 31 with bit 31", Vector3f(0, 0, 3), Vector3f(0, 0, 1), INT32_MIN, 0, true, 10.0f, &layered},
        {"layer 31 without bit 31", Vector3f(0, 0, 3), Vector3f(0, 0, 1), 0x7FFFFFFF, 0, true, 10.0f, nullptr},
        {"mask 0 hits nothing", Vector3f(-5, 0, 0), kRight, 0, 0, true, 100.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Manager->SetQueriesHitTriggers(c.queriesHitTriggers);
        RaycastHit hit;
        const bool found = Queries().Raycast(Ray(c.origin, c.direction), c.mask, c.triggerMode, hit, c.distance);
        EXPECT_EQ(found, c.expected != nullptr);
        if (found) {
            EXPECT_EQ(hit.m_Collider, c.expected);
        }
        dynamic_array<RaycastHit> all(kMemLabelTempAlloc);
        Queries().RaycastAll(Ray(c.origin, c.direction), c.mask, c.triggerMode, all, c.distance);
        ASSERT_EQ(all.size(), c.expected != nullptr ? 1u : 0u);
        if (!all.empty()) {
            EXPECT_EQ(all[0].m_Collider, c.expected);
        }
    }
    // The hit itself: the near face of the far box, facing the ray, no triangle.
    RaycastHit hit;
    ASSERT_TRUE(Queries().Raycast(Ray(Vector3f(0, 0, 0), kRight), -1, 0, hit, 100.0f));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.faceIndex, -1);
    EXPECT_EQ(Queries().GetHitGameObject(hit), beyond.GetGameObjectPtr());
    EXPECT_EQ(inside.GetShape() != nullptr, true);
}

TEST_F(SceneQueryTest, AnAllHitsRayThroughThreeHundredCollidersReportsEachOnce)
{
    std::set<Collider*> boxes;
    for (int i = 0; i < 300; ++i)
        boxes.insert(&Box(Vector3f(2.0f * static_cast<float>(i) + 2.0f, 0.0f, 0.0f)));
    dynamic_array<RaycastHit> all(kMemLabelTempAlloc);
    all.push_back(RaycastHit());
    Queries().RaycastAll(Ray(Vector3f(0, 0, 0), kRight), -1, 0, all, INFINITY);
    // The caller's entries stay in front.
    ASSERT_EQ(all.size(), 301u);
    EXPECT_EQ(all[0].m_Collider, nullptr);
    std::set<Collider*> reported;
    for (size_t i = 1; i < all.size(); ++i)
        reported.insert(all[i].m_Collider);
    EXPECT_EQ(reported, boxes);
}

TEST_F(SceneQueryTest, ATriangleMeshHitReportsTheSourceTriangle)
{
    // A quad at x = 10 facing -x; source triangle 0 has no area and is dropped by cooking.
    const float vertices[] = {10, -1, -1, 10, 1, -1, 10, 1, 1, 10, -1, 1};
    const uint16_t triangles[] = {0, 0, 1, 0, 1, 2, 0, 2, 3};
    physx::PxTriangleMeshDesc description;
    description.points = {vertices, 12, 4};
    description.triangles = {triangles, 6, 3};
    description.flags = physx::PxMeshFlag::e16_BIT_INDICES;
    MemoryStream stream(nullptr, 0);
    ASSERT_TRUE(GetKitCooking()->cookTriangleMesh(description, stream));
    physx::PxTriangleMesh* mesh = GetKitPhysics()->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbTriangles(), 2u);

    GameObject& object = Make(Vector3f(0, 0, 0));
    TestMeshCollider& collider = Add<TestMeshCollider>(object);
    collider.cooked = mesh;
    collider.Create(nullptr);
    mesh->release();
    struct Case
    {
        float y, z;
        int32_t face;
    };
    // Triangle 1 is (0, 1, 2): y > z side; triangle 2 is (0, 2, 3).
    for (const Case& c : {Case{0.5f, -0.5f, 1}, Case{-0.5f, 0.5f, 2}}) {
        RaycastHit hit;
        ASSERT_TRUE(Queries().Raycast(Ray(Vector3f(0, c.y, c.z), kRight), -1, 0, hit, 100.0f));
        EXPECT_EQ(hit.m_Collider, &collider);
        EXPECT_EQ(hit.faceIndex, c.face);
        EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    }
}

TEST_F(SceneQueryTest, ACameraRayReturnsTheHitCollidersGameObject)
{
    TestBoxCollider& box = Box(Vector3f(0, 0, 10));
    GameObject& holder = Make(Vector3f(0, 0, 0));
    Camera& camera = Add<Camera>(holder);
    EXPECT_EQ(camera.RaycastTry(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 2)), 100.0f, 0), box.GetGameObjectPtr());
    EXPECT_EQ(camera.RaycastTry(Ray(Vector3f(0, 0, 0), Vector3f(0, 2, 0)), 100.0f, 0), nullptr);
    // A collider under a body answers with the body's GameObject.
    GameObject& parent = Make(Vector3f(0, 0, 20));
    Rigidbody& body = Add<Rigidbody>(parent);
    body.SetKinematic(true);
    GameObject& child = Make(Vector3f(0, 0, 20));
    m_Objects.pop_back(); // destroyed with its parent
    child.GetTransform()->SetParent(parent.GetTransform());
    TestBoxCollider& part = Add<TestBoxCollider>(child);
    part.Create(&body);
    RaycastHit hit;
    ASSERT_TRUE(Queries().Raycast(Ray(Vector3f(0, 0, 15), Vector3f(0, 0, 1)), -1, 0, hit, 100.0f));
    EXPECT_EQ(hit.m_Collider, &part);
    EXPECT_EQ(Queries().GetHitGameObject(hit), &parent);
}

TEST_F(SceneQueryTest, CandidatesKeepTheHeightFieldsInReverseOrderAtTheEnd)
{
    for (int i = 0; i < 5; ++i)
        Box(Vector3f(static_cast<float>(i), 0, 0), 0.5f);
    Collider* fields[2] = {&Field(Vector3f(-1, -1, -1)), &Field(Vector3f(1, -1, -1))};
    dynamic_array<SceneCandidate> all(kMemLabelTempAlloc);
    ASSERT_EQ(CollectSceneCandidates(Vector3f(2, 0, 0), Vector3f(5, 5, 5), 16, all, -1, true, 0), 7);
    dynamic_array<SceneCandidate> four(kMemLabelTempAlloc);
    ASSERT_EQ(CollectSceneCandidates(Vector3f(2, 0, 0), Vector3f(5, 5, 5), 4, four, -1, true, 0), 4);
    auto colliderOf = [](const SceneCandidate& c) { return static_cast<Collider*>(c.shape->userData); };
    // The uncapped list: five boxes, then the fields in reverse order of discovery.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(all[i].shape->getGeometryType(), physx::PxGeometryType::eBOX);
    EXPECT_NE(std::find(fields, fields + 2, colliderOf(all[5])), fields + 2);
    EXPECT_NE(colliderOf(all[5]), colliderOf(all[6]));
    // Capacity 4: two boxes, then the same two fields in the same (reversed) order.
    EXPECT_EQ(four[0].shape->getGeometryType(), physx::PxGeometryType::eBOX);
    EXPECT_EQ(four[1].shape->getGeometryType(), physx::PxGeometryType::eBOX);
    EXPECT_EQ(colliderOf(four[2]), colliderOf(all[5]));
    EXPECT_EQ(colliderOf(four[3]), colliderOf(all[6]));
    EXPECT_EQ(four[3].faceIndex, -1);
    // Static colliders only, and a mask that takes nothing.
    EXPECT_EQ(CollectSceneCandidates(Vector3f(2, 0, 0), Vector3f(5, 5, 5), 16, all, 0, true, 0), 0);
}

TEST_F(SceneQueryTest, ParticleSegmentsSweepAndTest)
{
    TestBoxCollider& box = Box(Vector3f(0, 0, 0), 2.0f);
    dynamic_array<ParticleSegment> segments(kMemLabelTempAlloc);
    segments.push_back(ParticleSegment{1, Vector3f(-5, 0, 0), Vector3f(5, 0, 0), 0.5f}); // crosses the box
    segments.push_back(ParticleSegment{2, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.5f});  // zero length inside
    segments.push_back(ParticleSegment{3, Vector3f(-5, 4, 0), Vector3f(5, 4, 0), 0.5f}); // passes above
    dynamic_array<ParticleSegmentHit> hits(kMemLabelTempAlloc);
    hits.resize(segments.size());
    ASSERT_EQ(Queries().SweepParticleSegments(segments, hits, -1, true, 8, 0, false), 1);
    EXPECT_EQ(hits[0].segmentIndex, 0);
    EXPECT_EQ(hits[0].colliderInstanceID, box.GetInstanceID());
    EXPECT_EQ(hits[0].bodyInstanceID, box.GetInstanceID());
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, -1.0f, 1e-2f);
    EXPECT_EQ(Queries().SweepParticleSegments(segments, hits, -1, true, 0, 0, false), 0);

    dynamic_array<ParticleSegmentTest> tests(kMemLabelTempAlloc);
    for (const ParticleSegment& s : segments) {
        ParticleSegmentTest test;
        static_cast<ParticleSegment&>(test) = s;
        test.result = false;
        tests.push_back(test);
    }
    Collider* colliders[] = {&box};
    Queries().TestSegmentsAgainstColliders(tests, colliders, 1);
    EXPECT_TRUE(tests[0].result);
    EXPECT_TRUE(tests[1].result) << "a zero-length segment is an overlap test at its start";
    EXPECT_FALSE(tests[2].result);
}
