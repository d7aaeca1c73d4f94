// The HUD's spinning gauge and the orthographic camera shaker on live scene objects: the
// gauge's sprite gauges are components with real sprite renderers below them, the shaker
// sits beside a real camera.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Game/InGame/control/CameraShaker.h"
#include "Game/InGame/hud/GaugeDriver.h"
#include "Game/InGame/hud/SpriteGauge.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::CameraShaker;
using Game::GaugeDriver;
using Game::InGame::SpriteGauge;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class Presentation : public LoadedLevelTest
{
protected:
    Ref<GameObject> MakeObject(const char* name, Ref<GameObject> parent = nullptr)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        if (parent)
            object->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Roots.push_back(object->GetInstanceID());
        return object;
    }
    template <class T> static Ref<T> AddTo(const Ref<GameObject>& object)
    {
        auto* type = static_cast<System::Type*>(ManagedClassGetSystemType(T::StaticClass()));
        return TarnicCast<T>(object->AddComponent(type).Get());
    }

    // A dial with six level gauges and the special one, each with one sprite part.
    Ref<GaugeDriver> MakeGauge(bool clockwise)
    {
        Ref<GameObject> root = MakeObject("Gauge");
        Ref<GaugeDriver> driver = AddTo<GaugeDriver>(root);
        driver->m_Clockwise = clockwise;
        driver->m_Dial = MakeObject("Dial", root)->get_transform();
        for (int32_t i = 0; i <= GaugeDriver::kLevels; ++i) {
            Ref<GameObject> holder = MakeObject("Level", root);
            Ref<SpriteGauge> gauge = AddTo<SpriteGauge>(holder);
            Ref<GameObject> part = MakeObject("Part", holder);
            part->get_transform()->set_localPosition(Vector3(static_cast<float>(i), 1, 0));
            AddTo<VorlaEngine::SpriteRenderer>(part)->set_color(VorlaEngine::Color(1, 1, 1, 0.8f));
            if (i < GaugeDriver::kLevels)
                driver->m_LevelGauges[i] = gauge;
            else
                driver->m_SpecialGauge = gauge;
        }
        driver->Init();
        driver->Reset();
        return driver;
    }
    static Ref<VorlaEngine::SpriteRenderer> PartOf(Ref<SpriteGauge> gauge) { return gauge->m_Parts[0]; }

    Ref<CameraShaker> MakeShaker(Vector3 position)
    {
        Ref<GameObject> eye = MakeObject("Eye");
        eye->get_transform()->set_localPosition(position);
        Ref<VorlaEngine::Camera> camera = AddTo<VorlaEngine::Camera>(eye);
        camera->set_orthographic(true);
        camera->set_orthographicSize(1.0f);
        Ref<CameraShaker> shaker = AddTo<CameraShaker>(eye);
        shaker->Setup();
        EXPECT_EQ(camera.Get(), shaker->GetCamera().Get());
        return shaker;
    }
};

TEST_F(Presentation, ShakeRenewsItsOffsetAtTheIntervalAndEndsAtTheBasePosition)
{
    VorlaEngine::Random::InitState(7);
    const Vector3 base(1, 2, -10);
    Ref<CameraShaker> shaker = MakeShaker(base);
    Ref<VorlaEngine::Transform> transform = shaker->get_transform();
    shaker->StartShake(1.0f, 0.1f);
    EXPECT_TRUE(shaker->IsBusy());

    std::vector<int> changes;
    Vector3 last = base;
    int steps = 0;
    while (shaker->IsShaking() && steps < 200) {
        shaker->Step(1.0f / 60.0f);
        ++steps;
        const Vector3 position = transform->get_localPosition();
        if (shaker->IsShaking() && !(position.x == last.x && position.y == last.y)) {
            changes.push_back(steps);
            const Vector3 offset = position - base;
            EXPECT_LE(std::sqrt(offset.x * offset.x + offset.y * offset.y), 4.0f);
            EXPECT_EQ(base.z, position.z) << "the offset has no depth";
        }
        last = position;
    }
    EXPECT_NEAR(60, steps, 1);
    ASSERT_GE(changes.size(), 8u);
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_GE(changes[i] - changes[i - 1], 5);
        EXPECT_LE(changes[i] - changes[i - 1], 7);
    }
    const Vector3 end = transform->get_localPosition();
    EXPECT_EQ(base.x, end.x);
    EXPECT_EQ(base.y, end.y);
    EXPECT_EQ(base.z, end.z);
    EXPECT_FALSE(shaker->IsBusy());
}

TEST_F(Presentation, ZoomEasesToItsSizeAndPositionAndTheSameZoomIsIgnored)
{
    Ref<CameraShaker> shaker = MakeShaker(Vector3(0, 0, -10));
    Ref<VorlaEngine::Camera> camera = shaker->GetCamera();
    shaker->StartZoom(0.5f, 2.0f, 3, 4, -10);
    EXPECT_EQ(6, shaker->m_EaseIndex);
    shaker->Step(0.25f);
    EXPECT_TRUE(shaker->IsZooming());
    EXPECT_GT(camera->get_orthographicSize(), 0.5f);
    EXPECT_LT(camera->get_orthographicSize(), 1.0f);
    const float elapsed = shaker->m_ZoomElapsed;
    shaker->StartZoom(0.5f, 2.0f, 3, 4, -10);
    EXPECT_EQ(elapsed, shaker->m_ZoomElapsed) << "the same zoom while it runs is ignored";
    shaker->Step(0.25f);
    EXPECT_FALSE(shaker->IsZooming());
    EXPECT_FLOAT_EQ(0.5f, camera->get_orthographicSize());
    const Vector3 end = shaker->get_transform()->get_localPosition();
    EXPECT_EQ(Vector3(3, 4, -10), end);
    EXPECT_FLOAT_EQ(2.0f, shaker->GetZoomScale());
    shaker->StartZoom(0.5f, 2.0f, 3, 4, -10);
    EXPECT_FALSE(shaker->IsZooming()) << "the same zoom after it ended is ignored";
    // Another factor at the same place runs.
    shaker->StartZoom(0.5f, 4.0f, 3, 4, -10);
    EXPECT_TRUE(shaker->IsZooming());
}

TEST_F(Presentation, StepWithNothingRunningLeavesThePosition)
{
    Ref<CameraShaker> shaker = MakeShaker(Vector3(0, 0, -10));
    shaker->get_transform()->set_localPosition(Vector3(7, 7, 7));
    shaker->Step(0.1f);
    EXPECT_EQ(Vector3(7, 7, 7), shaker->get_transform()->get_localPosition());
}

TEST_F(Presentation, GaugeChangesRunDisappearThenAppearThenIdle)
{
    Ref<GaugeDriver> driver = MakeGauge(true);
    Ref<SpriteGauge> first = driver->m_LevelGauges[0];
    Ref<SpriteGauge> next = driver->m_LevelGauges[1];
    EXPECT_TRUE(PartOf(first)->get_enabled());
    driver->SetLevel(1, false);
    std::vector<int32_t> states;
    for (int i = 0; i < 8; ++i) {
        driver->Update(0.05f);
        if (states.empty() || states.back() != driver->m_State)
            states.push_back(driver->m_State);
        if (i == 2) {
            // 0.15 s: the first gauge has gone, the next one starts appearing.
            EXPECT_EQ(GaugeDriver::kAppearing, driver->m_State);
            EXPECT_EQ(next.Get(), driver->m_CurrentGauge.Get());
            EXPECT_FALSE(driver->m_NextGauge);
            EXPECT_FALSE(PartOf(first)->get_enabled());
            EXPECT_TRUE(PartOf(next)->get_enabled());
            EXPECT_FLOAT_EQ(0, PartOf(next)->get_color().a) << "appearing starts transparent";
            EXPECT_FLOAT_EQ(next->m_StartScale.x, PartOf(next)->get_transform()->get_localScale().x);
        }
    }
    EXPECT_EQ((std::vector<int32_t>{GaugeDriver::kDisappearing, GaugeDriver::kAppearing, GaugeDriver::kIdle}), states);
    EXPECT_FLOAT_EQ(1, PartOf(next)->get_color().a) << "at rest again, opaque";
    EXPECT_FLOAT_EQ(1, PartOf(next)->get_transform()->get_localScale().x);
    EXPECT_EQ(Vector3(1, 1, 0), PartOf(next)->get_transform()->get_localPosition());
}

TEST_F(Presentation, GaugeLevelChangesRestartAndSpecialModeIgnoresMore)
{
    Ref<GaugeDriver> driver = MakeGauge(true);
    Ref<SpriteGauge> first = driver->m_LevelGauges[0];
    driver->SetLevel(3, false);
    driver->Update(0.07f);
    EXPECT_FLOAT_EQ(0.07f, first->m_Timer);
    driver->SetLevel(3, false);
    EXPECT_EQ(0.0f, first->m_Timer) << "the same gauge disappears again";
    EXPECT_EQ(first.Get(), driver->m_CurrentGauge.Get());
    EXPECT_EQ(driver->m_LevelGauges[3].Get(), driver->m_NextGauge.Get());
    EXPECT_EQ(GaugeDriver::kDisappearing, driver->m_State);
    EXPECT_FLOAT_EQ(90, driver->m_TargetSpeed);

    driver->SetLevel(2, true);
    EXPECT_EQ(driver->m_SpecialGauge.Get(), driver->m_NextGauge.Get());
    EXPECT_FLOAT_EQ(60, driver->m_TargetSpeed) << "the level's speed also in special mode";
    driver->Update(0.05f);
    for (int32_t k = 0; k < GaugeDriver::kLevels; ++k) {
        driver->SetLevel(k, true);
        EXPECT_EQ(driver->m_SpecialGauge.Get(), driver->m_NextGauge.Get()) << k;
        EXPECT_FLOAT_EQ(60, driver->m_TargetSpeed) << k;
        EXPECT_FLOAT_EQ(0.05f, first->m_Timer) << k;
    }
    // Leaving special mode is a change again.
    driver->SetLevel(4, false);
    EXPECT_FALSE(driver->m_Special);
    EXPECT_EQ(driver->m_LevelGauges[4].Get(), driver->m_NextGauge.Get());
}

TEST_F(Presentation, GaugeSpinsByTheLevelSpeedTowardTheTarget)
{
    struct Case
    {
        bool clockwise;
        float speed;
        float eulerZ; // after 0.1 s at level 0
    };
    for (const Case& c : {Case{true, 20, 358}, Case{false, -20, 2}}) {
        Ref<GaugeDriver> driver = MakeGauge(c.clockwise);
        EXPECT_FLOAT_EQ(c.speed, driver->m_Speed);
        EXPECT_FLOAT_EQ(c.speed, driver->m_TargetSpeed);
        driver->Update(0.1f);
        EXPECT_NEAR(c.eulerZ, driver->m_Dial->get_localEulerAngles().z, 1e-3f) << c.clockwise;

        driver->SetLevel(5, false);
        const float target = c.clockwise ? 180.0f : -180.0f;
        EXPECT_FLOAT_EQ(target, driver->m_TargetSpeed);
        for (int i = 0; i < 90; ++i)
            driver->Update(1.0f / 60.0f);
        EXPECT_NEAR(target, driver->m_Speed, 1.8f) << "within 1 % 1.5 s after the change";
        EXPECT_EQ(GaugeDriver::kIdle, driver->m_State);
    }
}

} // namespace
