// Hit-box sets on live scene objects: the set is a script component, the colliders come
// from the collision system of the in-game system's slot, and the cameras are real camera
// components whose transforms give the depth.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace InGameTests {

class TestOwner final : public System::Object, public virtual Game::InGame::ICollisionOwner
{
    TARNIC_CLASS(TestOwner, System::Object)

public:
    Game::ObjectId get_OwnerId() override { return Game::ObjectId(); }
    int32_t get_HitPoints() override { return 0; }
    int32_t get_ContactDamage() override { return 0; }
    VorlaEngine::Vector3 GetPosition() override { return VorlaEngine::Vector3(0, 0, 0); }
    bool HasFlag(int32_t mask) override { return (m_Flags & mask) != 0; }
    void SetFlag(int32_t mask) override { m_Flags |= mask; }
    void ClearFlag(int32_t mask) override { m_Flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { m_Flags = 0; }
    int32_t m_Flags;
};

} // namespace InGameTests

TARNIC_DEFINE_CLASS(InGameTests::TestOwner, "GameTests", "TestOwner", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, InGameTests::TestOwner, Game::InGame::ICollisionOwner);
})

namespace {

using Game::HitBox;
using Game::HitBoxSet;
using Game::InGame::Collider;
using Game::InGame::CollisionSystem;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using InGameTests::TestOwner;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

class HitBoxes : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        m_Control = TarnicNew<InGameControl>();
        m_Control->fieldCamera = MakeCamera("Field");
        m_Control->backgroundCamera = MakeCamera("View");
        InGameSystem::GetStatics().control = m_Control;
        InGameSystem::GetStatics().collisionSystem = MakeSystem(CollisionSystem::kCapacity);
        m_Owner = TarnicNew<TestOwner>();
    }
    void TearDown() override
    {
        InGameSystem::GetStatics().control = nullptr;
        InGameSystem::GetStatics().collisionSystem = nullptr;
        m_Control = nullptr;
        m_Owner = nullptr;
        LoadedLevelTest::TearDown();
    }
    // A set-up system with only `free` colliders left free (the others taken by group 9,
    // which no sweep returns).
    static Ref<CollisionSystem> MakeSystem(int32_t free)
    {
        Ref<CollisionSystem> system = TarnicNew<CollisionSystem>();
        system->Setup();
        while (system->GetFreeCount() > free)
            system->Register(9, nullptr, nullptr, -1);
        return system;
    }
    Ref<VorlaEngine::Camera> MakeCamera(const char* name)
    {
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
        m_Roots.push_back(object->GetInstanceID());
        return object->AddComponent<VorlaEngine::Camera>();
    }
    // A set on a live object at the position with the given boxes, set up for the owner.
    Ref<HitBoxSet> MakeSet(std::initializer_list<HitBox> boxes, Vector3 position = Vector3(0, 0, 0))
    {
        ::ScriptBehaviour* behaviour = Add(HitBoxSet::StaticClass());
        Ref<HitBoxSet> set(static_cast<HitBoxSet*>(behaviour->GetInstance()));
        set->m_HitBoxes = Array<HitBox>::New(static_cast<int32_t>(boxes.size()));
        int32_t i = 0;
        for (const HitBox& box : boxes)
            set->m_HitBoxes[i++] = box;
        set->m_BaseRadius = 4;
        set->m_BaseExtentA = Vector2(3, 5);
        set->get_transform()->set_position(position);
        set->Setup(2, m_Owner, nullptr);
        return set;
    }
    static HitBox Circle(float radius, Vector3 offset) { return HitBox{0, radius, Vector2(0, 0), offset, 0}; }
    static HitBox Box(Vector2 size, Vector3 offset, float angle) { return HitBox{1, 0, size, offset, angle}; }

    Ref<InGameControl> m_Control;
    Ref<TestOwner> m_Owner;
};

} // namespace

TEST_F(HitBoxes, CollidersFollowTheScreenPositionTheViewOffsetAndTheAngle)
{
    m_Control->viewOffset.x = 3;
    Ref<HitBoxSet> set = MakeSet({Circle(10, Vector3(5, 0, 0)), Box(Vector2(4, 6), Vector3(0, 0, 10), 15)});
    set->Register(false, false, 1);
    ASSERT_TRUE(set->IsRegistered());
    Ref<Collider> circle = set->m_Colliders[0];
    Ref<Collider> box = set->m_Colliders[1];
    ASSERT_TRUE(circle && box);
    EXPECT_EQ(Collider::kCircle, circle->m_Shape);
    EXPECT_FLOAT_EQ(10, circle->m_BoundingRadius);
    EXPECT_EQ(Collider::kBox, box->m_Shape);
    EXPECT_FLOAT_EQ(std::sqrt(16.0f + 36.0f) * 0.5f, box->m_BoundingRadius);
    EXPECT_EQ(0.0f, box->m_Level) << "no depth through the field camera";

    set->UpdatePositions(0.1f, Vector3(100, 200, 0));
    EXPECT_FLOAT_EQ(108, circle->m_Centre.x);
    EXPECT_FLOAT_EQ(200, circle->m_Centre.y);
    EXPECT_FLOAT_EQ(103, box->m_Centre.x);
    EXPECT_FLOAT_EQ(210, box->m_Centre.y);

    set->SetAngle(90);
    EXPECT_FLOAT_EQ(105, box->m_Angle);
    set->UpdatePositions(0.1f, Vector3(100, 200, 0));
    // (0, 0, 10) turned 105 degrees about up; the circle's (5, 0, 0) turned 90.
    const float turned = 105.0f * static_cast<float>(M_PI) / 180.0f;
    EXPECT_NEAR(103 + 10 * std::sin(turned), box->m_Centre.x, 1e-3f);
    EXPECT_NEAR(200 + 10 * std::cos(turned), box->m_Centre.y, 1e-3f);
    EXPECT_NEAR(103, circle->m_Centre.x, 1e-4f);
    EXPECT_NEAR(195, circle->m_Centre.y, 1e-4f);

    // A turn of 90 degrees of an unturned box moves (0, 0, 10) to screen x + 10.
    set->SetAngle(75);
    set->UpdatePositions(0.1f, Vector3(100, 200, 0));
    EXPECT_NEAR(113, box->m_Centre.x, 1e-4f);
    EXPECT_NEAR(200, box->m_Centre.y, 1e-4f);

    // Without the view offset the x is the screen's.
    set->m_FollowViewOffset = false;
    set->UpdatePositions(0.1f, Vector3(100, 200, 0));
    EXPECT_NEAR(110, box->m_Centre.x, 1e-4f);
}

TEST_F(HitBoxes, DepthScalingThroughThePerspectiveCamera)
{
    m_Owner->m_Flags = 8192;
    struct Case
    {
        const char* name;
        bool depthScaling;
        float z;
        float scale;
    };
    const Case cases[] = {
        {"at the base depth", true, 748.246f, 1.0f},
        {"at half the base depth", true, 374.123f, 2.0f},
        {"depth scaling off", false, 374.123f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<HitBoxSet> set =
            MakeSet({Circle(10, Vector3(5, 0, 0)), Box(Vector2(4, 6), Vector3(0, 0, 10), 0)}, Vector3(0, 0, c.z));
        set->Register(false, c.depthScaling, 1);
        EXPECT_NEAR(c.scale, set->m_Scale, 1e-5f);
        EXPECT_NEAR(c.z, set->m_Depth, 1e-3f) << "the true depth either way";
        EXPECT_NEAR(4 * c.scale, set->m_CurrentRadius, 1e-4f);
        EXPECT_NEAR(3 * c.scale, set->m_CurrentExtentA.x, 1e-4f);
        Ref<Collider> circle = set->m_Colliders[0];
        Ref<Collider> box = set->m_Colliders[1];
        EXPECT_NEAR(10 * c.scale, circle->m_BoundingRadius, 1e-4f);
        EXPECT_NEAR(4 * c.scale, box->m_Size.x, 1e-4f);
        EXPECT_NEAR(6 * c.scale, box->m_Size.y, 1e-4f);
        EXPECT_NEAR(c.z, box->m_Level, 1e-3f);
        set->UpdatePositions(0, Vector3(0, 0, 0));
        EXPECT_NEAR(5 * c.scale, circle->m_Centre.x, 1e-4f) << "offsets scale too";
        EXPECT_NEAR(10 * c.scale, box->m_Centre.y, 1e-4f);
        set->DisableAll();
    }

    // Rescale measures again: moved twice as far, the scale halves.
    Ref<HitBoxSet> set = MakeSet({Circle(10, Vector3(0, 0, 0))}, Vector3(0, 0, 374.123f));
    set->Register(true, true, 1);
    EXPECT_NEAR(8, set->m_CurrentExtentB.y, 1e-4f) << "square extents are the radius";
    set->get_transform()->set_position(Vector3(0, 0, 748.246f));
    set->Rescale(1);
    EXPECT_NEAR(1, set->m_Scale, 1e-5f);
    EXPECT_NEAR(10, set->m_Colliders[0]->m_BoundingRadius, 1e-4f);
}

TEST_F(HitBoxes, GoneOwnersFullSystemsAndDisablingTwice)
{
    // A gone owner never registers.
    m_Owner->m_Flags = 32;
    Ref<HitBoxSet> gone = MakeSet({Circle(10, Vector3(0, 0, 0))});
    gone->Register(false, false, 1);
    EXPECT_FALSE(gone->IsRegistered());
    EXPECT_EQ(CollisionSystem::kCapacity, InGameSystem::GetStatics().collisionSystem->GetFreeCount());
    m_Owner->m_Flags = 0;

    // A system with one free collider leaves the second box without one.
    InGameSystem::GetStatics().collisionSystem = MakeSystem(1);
    Ref<VorlaEngine::GameObject> markerObject = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Marker"));
    markerObject->AddComponent<VorlaEngine::SpriteRenderer>();
    Ref<HitBoxSet> set = MakeSet({});
    markerObject->get_transform()->SetParent(set->get_transform(), false);
    set->m_HitBoxes = Array<HitBox>::New(2);
    set->m_HitBoxes[0] = Circle(10, Vector3(0, 0, 0));
    set->m_HitBoxes[1] = Box(Vector2(2, 2), Vector3(0, 0, 0), 0);
    set->m_Marker = markerObject->get_transform();
    set->Setup(2, m_Owner, nullptr);
    ASSERT_TRUE(set->m_HasMarkerRenderer);
    EXPECT_FALSE(set->m_HasMarkerEffect);
    EXPECT_FALSE(markerObject->get_activeSelf());

    set->Register(false, false, 1);
    EXPECT_TRUE(set->m_Colliders[0]);
    EXPECT_FALSE(set->m_Colliders[1]) << "no collider was free";
    EXPECT_EQ(1, InGameSystem::GetStatics().collisionSystem->GetGroupCount(2));
    EXPECT_TRUE(markerObject->get_activeSelf());
    EXPECT_FALSE(markerObject->get_transform()->get_parent()) << "the marker is detached";
    set->SetAngle(30);
    set->UpdatePositions(0.1f, Vector3(7, 8, 9));
    EXPECT_FLOAT_EQ(7, markerObject->get_transform()->get_localPosition().x);
    EXPECT_TRUE(set->IsMarkerVisible());
    set->SetMarkerVisible(false);
    EXPECT_FALSE(set->IsMarkerVisible());

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        set->DisableAll();
        EXPECT_FALSE(set->IsRegistered());
        EXPECT_FALSE(set->m_Colliders[0]);
        // The disabled collider goes back at the collision system's next pass.
        InGameSystem::GetStatics().collisionSystem->Update(1.0f / 60);
        EXPECT_EQ(1, InGameSystem::GetStatics().collisionSystem->GetFreeCount());
        EXPECT_EQ(0, InGameSystem::GetStatics().collisionSystem->GetGroupCount(2));
        EXPECT_TRUE(markerObject->get_transform()->get_parent() == set->get_transform());
        EXPECT_FALSE(markerObject->get_activeSelf());
    }
    // A set that is not registered ignores updates.
    set->UpdatePositions(0.1f, Vector3(50, 50, 0));
    EXPECT_FLOAT_EQ(7, markerObject->get_transform()->get_localPosition().x);
}

TEST_F(HitBoxes, TheControlsStripProjectionAndFollow)
{
    GetScreenManager().SetResolutionImmediate(1000, 1334, true, 0);
    m_Control->UpdateScreenMargins();
    EXPECT_FLOAT_EQ(124.8125f, m_Control->screenMargins.x);
    EXPECT_FLOAT_EQ(875.1875f, m_Control->screenMargins.y);

    // An orthographic field camera at the origin looking along +z: the world point at the
    // camera's centre is the virtual screen's centre, the top edge is y 568.
    Ref<VorlaEngine::Camera> camera = m_Control->fieldCamera;
    camera->set_orthographic(true);
    camera->set_orthographicSize(5);
    const Vector3 centre = InGameControl::WorldToScreen(camera, Vector3(0, 0, 10));
    EXPECT_NEAR(0, centre.x, 1e-3f);
    EXPECT_NEAR(0, centre.y, 1e-3f);
    EXPECT_NEAR(568, InGameControl::WorldToScreen(camera, Vector3(0, 5, 10)).y, 1e-2f);

    // The set's own Update projects its object through the camera it registered with.
    Ref<HitBoxSet> set = MakeSet({Circle(3, Vector3(0, 0, 0))}, Vector3(0, 0, 10));
    set->Register(false, false, 1);
    set->get_transform()->set_position(Vector3(0, 2.5f, 10));
    set->Update(0.1f);
    EXPECT_NEAR(284, set->m_Colliders[0]->m_Centre.y, 1e-2f);

    // The sideways follow scrolls the view and moves the field camera by a tenth of it.
    m_Control->fieldCameraTransform = camera->get_transform();
    m_Control->backgroundCameraTransform = m_Control->backgroundCamera->get_transform();
    m_Control->effectCameraTransform = m_Control->backgroundCamera->get_transform();
    m_Control->extractPlanes =
        TarnicNewStaticDelegate<InGameControl::ExtractPlanesHandler,
                                &VorlaEngine::GeometryUtility::Internal_ExtractPlanes>();
    m_Control->UpdateCamera(100);
    EXPECT_FLOAT_EQ(100, m_Control->lastFollowX);
    EXPECT_FLOAT_EQ(100, m_Control->viewOffset.x);
    EXPECT_NEAR(10.0f, camera->get_transform()->get_localPosition().x, 1e-5f);
}
