// Projected hit areas on live scene objects seen through a real background camera: the
// colliders come from the collision system of the in-game system's slot when the player
// loop starts the component, follow the view every frame and go back when it is disabled.
// Direction sprites pick frames by heading; spinners turn their transform.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/collision/ProjectedHitAreas.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/stage/DirectionalSprite.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::InGame::Collider;
using Game::InGame::CollisionSystem;
using Game::InGame::DirectionalSprite;
using Game::InGame::EulerSpinner;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using Game::InGame::ProjectedHitAreas;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
typedef ProjectedHitAreas::HitArea HitArea;

class HitAreas : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        GetScreenManager().SetResolutionImmediate(640, 1136, true, 0);
        m_Control = TarnicNew<InGameControl>();
        m_Control->backgroundCamera = MakeObject("View")->AddComponent<VorlaEngine::Camera>();
        m_Control->backgroundCamera->set_farClipPlane(5000);
        m_Control->m_CameraDistanceOffset = 100;
        m_Control->viewOffset = Vector3(7, 0, 0);
        InGameSystem::GetStatics().control = m_Control;
        m_System = TarnicNew<CollisionSystem>();
        m_System->Setup();
        InGameSystem::GetStatics().collisionSystem = m_System;
    }
    void TearDown() override
    {
        InGameSystem::GetStatics().control = nullptr;
        InGameSystem::GetStatics().collisionSystem = nullptr;
        m_Control = nullptr;
        m_System = nullptr;
        LoadedLevelTest::TearDown();
    }
    Ref<VorlaEngine::GameObject> MakeObject(const char* name)
    {
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
        m_Roots.push_back(object->GetInstanceID());
        return object;
    }
    // An inactive object at the position given the areas, then activated: Awake runs then,
    // Start on the next frame of the player loop.
    Ref<ProjectedHitAreas> MakeAreas(Vector3 position, std::initializer_list<HitArea> areas)
    {
        Ref<VorlaEngine::GameObject> object = MakeObject("Ground Target");
        object->SetActive(false);
        object->get_transform()->set_position(position);
        Ref<ProjectedHitAreas> hit = object->AddComponent<ProjectedHitAreas>();
        hit->areas = Array<HitArea>::New(static_cast<int32_t>(areas.size()));
        int32_t i = 0;
        for (const HitArea& a : areas)
            hit->areas[i++] = a;
        object->SetActive(true);
        Frame();
        return hit;
    }
    static HitArea Circle(float r, Vector3 offset) { return HitArea{0, r, Vector2(0, 0), offset, 0}; }
    static HitArea Box(Vector2 size, Vector3 offset, float angle) { return HitArea{1, 0, size, offset, angle}; }

    Ref<InGameControl> m_Control;
    Ref<CollisionSystem> m_System;
};

} // namespace

TEST_F(HitAreas, SizeShrinksWithDepth)
{
    const float base = 100 + ProjectedHitAreas::kBaseDepth;
    struct Case
    {
        const char* name;
        float depth;
        float scale;
    };
    const Case cases[] = {{"at the base depth", base, 1}, {"twice as deep", 2 * base, 0.5f}, {"half", base / 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ProjectedHitAreas> hit = MakeAreas(
            Vector3(0, 0, c.depth - 30), {Circle(12, Vector3(40, 10, 30)), Box(Vector2(8, 6), Vector3(0, 0, 30), 25),
                                          HitArea{7, 3, Vector2(1, 1), Vector3(0, 0, 30), 5}});
        ASSERT_TRUE(hit->IsActive()) << "registered by Start";
        EXPECT_EQ(3, m_System->GetGroupCount(ProjectedHitAreas::kGroup));
        Ref<Collider> circle = hit->colliders[0];
        Ref<Collider> box = hit->colliders[1];
        Ref<Collider> other = hit->colliders[2];
        EXPECT_EQ(Collider::kCircle, circle->m_Shape);
        EXPECT_NEAR(12 * c.scale, circle->m_BoundingRadius, 1e-3f);
        EXPECT_EQ(Collider::kBox, box->m_Shape);
        EXPECT_NEAR(8 * c.scale, box->m_Size.x, 1e-3f);
        EXPECT_NEAR(6 * c.scale, box->m_Size.y, 1e-3f);
        EXPECT_FLOAT_EQ(25, box->m_Angle);
        EXPECT_NEAR(c.depth, box->m_Level, 1e-2f) << "the depth goes to the collider";
        EXPECT_EQ(Collider::kCircle, other->m_Shape) << "another shape keeps the default";
        EXPECT_FLOAT_EQ(10, other->m_BoundingRadius);
        // Placed at the camera C x plus the projected point.
        const Vector3 screen = InGameControl::WorldToScreen(m_Control->backgroundCamera, Vector3(40, 10, c.depth));
        EXPECT_NEAR(7 + screen.x, circle->m_Centre.x, 1e-3f);
        EXPECT_NEAR(screen.y, circle->m_Centre.y, 1e-3f);
        EXPECT_GT(screen.x, 0);
        hit->get_gameObject()->SetActive(false);
        EXPECT_FALSE(hit->IsActive()) << "released by OnDisable";
        EXPECT_FALSE(circle->m_Enabled);
        m_System->Update(0.1f);
        EXPECT_EQ(0, m_System->GetGroupCount(ProjectedHitAreas::kGroup));
    }
}

TEST_F(HitAreas, RefreshFollowsTheView)
{
    const float base = 100 + ProjectedHitAreas::kBaseDepth;
    Ref<ProjectedHitAreas> hit = MakeAreas(Vector3(0, 0, base), {Circle(10, Vector3(50, 0, 0))});
    Ref<Collider> circle = hit->colliders[0];
    const float x0 = circle->m_Centre.x;

    // The view slides sideways and back half the way: positions follow, sizes stay while
    // the view does not move vertically.
    Ref<VorlaEngine::Transform> view = m_Control->backgroundCamera->get_transform();
    view->set_position(Vector3(20, 0, base / 2));
    m_Control->viewOffset.x = -3;
    hit->Refresh();
    const Vector3 screen = InGameControl::WorldToScreen(m_Control->backgroundCamera, Vector3(50, 0, base));
    EXPECT_NEAR(-3 + screen.x, circle->m_Centre.x, 1e-3f);
    EXPECT_NE(x0, circle->m_Centre.x);
    EXPECT_NEAR(10, circle->m_BoundingRadius, 1e-4f);
    m_Control->cameraMovesVertically = true;
    hit->Refresh();
    EXPECT_NEAR(20, circle->m_BoundingRadius, 1e-3f) << "re-projected: half the depth";
    EXPECT_NEAR(base / 2, circle->m_Level, 1e-2f);

    // No areas: active at once with nothing registered; released, Refresh does nothing.
    Ref<ProjectedHitAreas> none = MakeAreas(Vector3(0, 0, 10), {});
    EXPECT_TRUE(none->IsActive());
    hit->Release();
    const float released = circle->m_Centre.x;
    view->set_position(Vector3(-40, 0, 0));
    hit->Refresh();
    EXPECT_EQ(released, circle->m_Centre.x);
}

TEST_F(HitAreas, DirectionSpritesSnapWithHysteresis)
{
    Ref<VorlaEngine::GameObject> object = MakeObject("Turret");
    object->SetActive(false);
    object->AddComponent<VorlaEngine::SpriteRenderer>();
    Ref<DirectionalSprite> sprite = object->AddComponent<DirectionalSprite>();
    // Eight frames of 45 degrees; offset 22.5, each frame's snapped angle i * 45.
    DirectionalSprite::ANIMPARAM eight;
    eight.frameAngles = Array<float>::New(8);
    eight.animation = Array<Ref<VorlaEngine::Sprite>>::New(8);
    for (int32_t i = 0; i < 8; ++i)
        eight.frameAngles[i] = 45.0f * i;
    eight.framesPerDegree = 8.0f / 360.0f;
    eight.angleOffset = 22.5f;
    DirectionalSprite::ANIMPARAM one = eight;
    one.animation = Array<Ref<VorlaEngine::Sprite>>::New(1);
    one.angleOffset = 50;
    DirectionalSprite::ANIMPARAM wide = eight;
    wide.angleOffset = 50;
    sprite->params = Array<DirectionalSprite::ANIMPARAM>::New(3);
    sprite->params[0] = eight;
    sprite->params[1] = one;
    sprite->params[2] = wide;
    object->SetActive(true);
    ASSERT_EQ(8, sprite->GetFrameCount()) << "Awake takes animation 0";
    auto heading = [](float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        return Vector3(std::sin(r), 0, -std::cos(r));
    };

    Vector3 h = heading(30);
    EXPECT_FALSE(sprite->UpdateDirection(h)) << "not enabled";
    sprite->Enable();
    struct Step
    {
        float degrees;
        int32_t frame;
    };
    // From frame 1 (snapped at 45), headings within 22.5 of it never change the frame, even
    // below the boundary at 22.5; a heading with x < 0 counts from 360.
    const Step steps[] = {{30, 1}, {20, 1},  {1, 1},    {44, 1},   {25, 1},
                          {90, 2}, {-90, 6}, {-100, 6}, {-130, 6}, {-150, 5}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.degrees);
        Vector3 v = heading(s.degrees);
        EXPECT_TRUE(sprite->UpdateDirection(v));
        EXPECT_EQ(s.frame, sprite->GetFrame());
    }

    // Along the reference: angle = offset, frame (int)(offset x frames per degree).
    sprite->SetAnimation(2);
    sprite->Enable();
    Vector3 along(0, 0, -1);
    EXPECT_TRUE(sprite->UpdateDirection(along));
    EXPECT_EQ(static_cast<int32_t>(50 * 8.0f / 360.0f), sprite->GetFrame());
    // One frame: nothing to pick.
    sprite->SetAnimation(1);
    sprite->SetFrame(0);
    Vector3 side = heading(180);
    EXPECT_TRUE(sprite->UpdateDirection(side));
    EXPECT_EQ(0, sprite->GetFrame());
    sprite->Disable();
    EXPECT_FALSE(sprite->IsEnabled());

    Ref<EulerSpinner> spinner = MakeObject("Rotor")->AddComponent<EulerSpinner>();
    EXPECT_FLOAT_EQ(10, spinner->angularVelocity.x);
    spinner->angularVelocity = Vector3(0, 40, 0);
    spinner->Tick(0.5f);
    spinner->Tick(0.25f);
    EXPECT_NEAR(30, spinner->get_transform()->get_localEulerAngles().y, 1e-3f);
    spinner->Reset();
    EXPECT_NEAR(0, spinner->get_transform()->get_localEulerAngles().y, 1e-3f);
}
