// The 2D queries over colliders placed through their GameObjects: rays along segments and
// from 3D, circle casts and point tests, their filters (layers, depth, triggers), the
// particle modules' batch calls and the camera's 2D ray test.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/physics/2d/Physics2DQueries.h"
#include "Runtime/physics/2d/Physics2DTuning.h"
#include "Runtime/physics/2d/tests/Physics2DTestSupport.h"

namespace {

const uint32_t kAll = 0xFFFFFFFFu;

class QueryTest : public Physics2DTest
{
public:
    // A unit box without a body at (x, y) and depth z.
    TestBoxCollider2D& Box(const char* name, float x, float y, float z = 0.0f, bool trigger = false)
    {
        GameObject& gameObject = Make(name);
        gameObject.GetTransform()->SetPosition(Vector3f(x, y, z));
        TestBoxCollider2D& box = Add<TestBoxCollider2D>(gameObject);
        if (trigger) {
            box.m_IsTrigger = true;
            box.Recreate(true, 0);
        }
        return box;
    }
    int Ray2D(const Vector2f& origin, const Vector2f& direction, RaycastHit2D* hits, int capacity,
              float distance = INFINITY, float minDepth = -INFINITY, float maxDepth = INFINITY, int flags = 0)
    {
        return Raycast2D(origin, direction, kAll, nullptr, flags, hits, capacity, distance, minDepth, maxDepth);
    }
    int Circle(const Vector2f& origin, const Vector2f& direction, RaycastHit2D* hits, int capacity, float radius,
               float distance = 10.0f)
    {
        return CircleCast2D(origin, direction, kAll, nullptr, 0, hits, capacity, radius, distance, -INFINITY, INFINITY);
    }
};

} // namespace

TEST_F(QueryTest, ARayFromInsideReportsItsColliderOnceAtTheStart)
{
    TestBoxCollider2D& inner = Box("inner", 0.0f, 0.0f);
    TestBoxCollider2D& outer = Box("outer", 3.0f, 0.0f);
    RaycastHit2D hits[4];
    ASSERT_EQ(Ray2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 4, 10.0f), 2);
    EXPECT_EQ(hits[0].collider, &inner);
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].normal[0], -1.0f);
    EXPECT_EQ(hits[0].normal[1], 0.0f);
    EXPECT_EQ(hits[1].collider, &outer);
    EXPECT_NEAR(hits[1].point[0], 2.5f, 0.0001f);
    EXPECT_NEAR(hits[1].fraction, 0.25f, 0.0001f);
    EXPECT_NEAR(hits[1].distance, 2.5f, 0.0001f);

    // Without start-in-collider hits the inner box is left out, unless the flag asks.
    m_Settings->m_QueriesStartInColliders = false;
    ASSERT_EQ(Ray2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 4, 10.0f), 1);
    EXPECT_EQ(hits[0].collider, &outer);
    EXPECT_EQ(Ray2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 4, 10.0f, -INFINITY, INFINITY,
                    kRaycast2DStartInColliders),
              2);

    // Results beyond the capacity are dropped, never written.
    m_Settings->m_QueriesStartInColliders = true;
    hits[1].collider = nullptr;
    EXPECT_EQ(Ray2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 1, 10.0f), 1);
    EXPECT_EQ(hits[1].collider, nullptr);
    EXPECT_EQ(Ray2D(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 0, 10.0f), 0);
}

TEST_F(QueryTest, AnUnboundedRayGivesFractionsEqualToDistances)
{
    Box("far", 40.0f, 0.0f);
    RaycastHit2D hit;
    ASSERT_EQ(Ray2D(Vector2f(0.0f, 0.0f), Vector2f(2.0f, 0.0f), &hit, 1), 1);
    EXPECT_NEAR(hit.distance, 39.5f, 0.001f);
    EXPECT_NEAR(hit.fraction, hit.distance, 0.01f);
}

TEST_F(QueryTest, FiltersHideTriggersLayersAndDepths)
{
    TestBoxCollider2D& zone = Box("zone", 0.0f, 0.0f, 0.0f, true);
    TestBoxCollider2D& deep = Box("deep", 3.0f, 0.0f, 5.0f);
    RaycastHit2D hits[4];
    dynamic_array<Collider2D*> colliders(kMemLabelTempAlloc);
    EXPECT_EQ(Ray2D(Vector2f(-3.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 4), 2);
    EXPECT_EQ(OverlapPoint2D(Vector2f(0.0f, 0.0f), kAll, nullptr, colliders, -INFINITY, INFINITY), 1);

    m_Settings->m_QueriesHitTriggers = false;
    ASSERT_EQ(Ray2D(Vector2f(-3.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 4), 1);
    EXPECT_EQ(hits[0].collider, &deep);
    EXPECT_EQ(OverlapPoint2D(Vector2f(0.0f, 0.0f), kAll, nullptr, colliders, -INFINITY, INFINITY), 0);
    EXPECT_EQ(Circle(Vector2f(-3.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 4, 0.25f), 1);
    m_Settings->m_QueriesHitTriggers = true;

    // Depth: the deep box lies at z 5; the range's ends may come in either order.
    EXPECT_EQ(Ray2D(Vector2f(-3.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 4, INFINITY, 0.0f, 1.0f), 1);
    EXPECT_EQ(Ray2D(Vector2f(-3.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 4, INFINITY, 6.0f, 4.0f), 1);
    EXPECT_EQ(hits[0].collider, &deep);
    // Layers and the collider to ignore.
    deep.GetGameObject().SetLayer(3);
    EXPECT_EQ(Raycast2D(Vector2f(-3.0f, 0.0f), Vector2f(1.0f, 0.0f), ~(1u << 3), nullptr, 0, hits, 4, INFINITY,
                        -INFINITY, INFINITY),
              1);
    EXPECT_EQ(
        Raycast2D(Vector2f(-3.0f, 0.0f), Vector2f(1.0f, 0.0f), kAll, &zone, 0, hits, 4, INFINITY, -INFINITY, INFINITY),
        1);
    EXPECT_EQ(hits[0].collider, &deep);
}

TEST_F(QueryTest, RaysFromThreeDimensionsMeetThePlanesInDepthOrder)
{
    TestBoxCollider2D& near = Box("near", 0.0f, 0.0f, 1.0f);
    TestBoxCollider2D& far = Box("far", 0.2f, 0.0f, 3.0f);
    dynamic_array<RaycastHit2D> hits(kMemLabelTempAlloc);
    ASSERT_EQ(GetRayIntersection2D(Ray(Vector3f(0.1f, 0.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)), kAll, nullptr, hits,
                                   100.0f),
              2);
    EXPECT_EQ(hits[0].collider, &near);
    EXPECT_EQ(hits[1].collider, &far);
    EXPECT_NEAR(hits[0].fraction, 0.11f, 0.0001f);
    // Towards -z the far plane comes first.
    ASSERT_EQ(GetRayIntersection2D(Ray(Vector3f(0.1f, 0.0f, 10.0f), Vector3f(0.0f, 0.0f, -1.0f)), kAll, nullptr, hits,
                                   100.0f),
              2);
    EXPECT_EQ(hits[0].collider, &far);
    // An oblique ray meets each plane where its point lies inside that collider only.
    ASSERT_EQ(GetRayIntersection2D(Ray(Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 1.0f)), kAll, nullptr, hits,
                                   INFINITY),
              1);
    EXPECT_EQ(hits[0].collider, &near);
    EXPECT_NEAR(hits[0].point[0], 0.0f, 0.0001f);
    // Parallel to the plane: nothing.
    EXPECT_EQ(GetRayIntersection2D(Ray(Vector3f(-5.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0000001f)), kAll, nullptr,
                                   hits, 100.0f),
              0);
}

TEST_F(QueryTest, CircleCastsFindTheFirstTouch)
{
    TestBoxCollider2D& wall = Box("wall", 5.0f, 0.0f);
    RaycastHit2D hits[2];
    EXPECT_EQ(Circle(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 2, 0.0001f), 0);
    ASSERT_EQ(Circle(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 2, 0.5f), 1);
    EXPECT_EQ(hits[0].collider, &wall);
    EXPECT_NEAR(hits[0].centroid[0], 4.0f, 0.02f);
    EXPECT_NEAR(hits[0].point[0], 4.5f, 0.02f);
    EXPECT_NEAR(hits[0].normal[0], -1.0f, 0.0001f);
    EXPECT_NEAR(hits[0].fraction, 0.4f, 0.002f);

    // Starting inside the wall: reported at fraction 0 only while start-in hits are allowed.
    ASSERT_EQ(Circle(Vector2f(5.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 2, 0.25f), 1);
    EXPECT_EQ(hits[0].fraction, 0.0f);
    m_Settings->m_QueriesStartInColliders = false;
    EXPECT_EQ(Circle(Vector2f(5.0f, 0.0f), Vector2f(1.0f, 0.0f), hits, 2, 0.25f), 0);
}

TEST_F(QueryTest, TheParticleBatchesAnswerThroughTheModule)
{
    TestBoxCollider2D& wall = Box("wall", 5.0f, 0.0f);
    Rigidbody2D& body = Body("ship", Vector3f(0.0f, 5.0f, 0.0f), Rigidbody2D::kKinematic);
    IPhysics2D* physics = GetPhysics2DInterface();
    ASSERT_NE(physics, nullptr);

    const Physics2DCastSegment segments[3] = {{7, 0.0f, 0.0f, 0, 10.0f, 0.0f, 2.0f, 0.25f},
                                              {8, 0.0f, 2.0f, 0, 10.0f, 2.0f, 2.0f, 0.25f},
                                              {9, 0.0f, 5.0f, 0, 10.0f, 5.0f, 2.0f, 0.25f}};
    Physics2DCastResult results[3] = {};
    ASSERT_EQ(physics->CircleCastBatch(segments, 3, results, kAll, 3), 2);
    const float slop = GetPhysics2DTuning().linearSlop;
    EXPECT_EQ(results[0].tag, 7);
    // The point is the cast's hit point moved the linear slop along the normal, off the wall.
    RaycastHit2D hit;
    ASSERT_EQ(Circle(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), &hit, 1, 0.25f, 10.0f), 1);
    EXPECT_EQ(results[0].pointX, hit.point[0] + hit.normal[0] * slop);
    EXPECT_EQ(results[0].pointY, hit.point[1] + hit.normal[1] * slop);
    EXPECT_NEAR(results[0].pointX, 4.5f - slop, 0.005f);
    EXPECT_EQ(results[0].z, 2.0f);
    EXPECT_NEAR(results[0].normalX, -1.0f, 0.0001f);
    EXPECT_EQ(results[0].colliderInstanceID, wall.GetInstanceID());
    EXPECT_EQ(results[0].bodyInstanceID, wall.GetInstanceID());
    EXPECT_EQ(results[1].tag, 9);
    EXPECT_EQ(results[1].bodyInstanceID, body.GetInstanceID());
    // The capacity bounds what is written.
    results[1].tag = -1;
    EXPECT_EQ(physics->CircleCastBatch(segments, 3, results, kAll, 1), 1);
    EXPECT_EQ(results[1].tag, -1);

    const int32_t ids[3] = {wall.GetInstanceID(), body.GetInstanceID(), 987654};
    dynamic_array<Collider2D*> colliders(kMemLabelTempAlloc);
    ASSERT_EQ(physics->GetCollidersFromInstanceIDs(ids, 3, colliders), 2);
    EXPECT_EQ(colliders[0], &wall);

    Physics2DParticleTest particles[3] = {{{5.0f, 0.2f}, {5.0f, 0.2f}, 0},  // inside
                                          {{3.0f, 0.0f}, {7.0f, 0.0f}, 0},  // crosses
                                          {{3.0f, 0.0f}, {4.0f, 0.0f}, 0}}; // stops short
    physics->TestParticlesAgainstColliders(particles, 3, colliders.data(), 1);
    EXPECT_EQ(particles[0].inside, 1);
    EXPECT_EQ(particles[1].inside, 1);
    EXPECT_EQ(particles[2].inside, 0);
}

TEST_F(QueryTest, ACameraRayFindsTheBodyOfTheColliderHit)
{
    Rigidbody2D& ship = Body("ship", Vector3f(0.0f, 0.0f, 0.0f), Rigidbody2D::kKinematic);
    GameObject& hull = Make("hull", &ship.GetGameObject());
    hull.GetTransform()->SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Add<TestBoxCollider2D>(hull);
    TestBoxCollider2D& rock = Box("rock", -3.0f, 0.0f);
    GameObject* cameraObject = CreateGameObjectWithTransform("camera");
    m_Objects.push_back(cameraObject);
    Camera* camera = static_cast<Camera*>(AddComponent(*cameraObject, Camera::kClassID));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->RaycastTry2D(Ray(Vector3f(3.0f, 0.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)), 100.0f, 0),
              &ship.GetGameObject());
    EXPECT_EQ(camera->RaycastTry2D(Ray(Vector3f(-3.0f, 0.2f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)), 100.0f, 0),
              &rock.GetGameObject());
    EXPECT_EQ(camera->RaycastTry2D(Ray(Vector3f(0.0f, 3.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)), 100.0f, 0), nullptr);
}
