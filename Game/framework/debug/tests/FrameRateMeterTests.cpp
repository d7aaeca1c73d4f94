// The frame-rate meter through the player loop on the OpenGL ES device under Mesa (the
// cameras render, so both camera events come): it wakes as a
// singleton in debug builds only, measures the update share between its tick and the
// camera's culling, draws the bars on rect transforms and prints its statistics line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/framework/debug/FrameRateMeter.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace {

using Game::FrameRateMeter;
using VorlaEngine::Camera;
using VorlaEngine::GameObject;
using VorlaEngine::Object;

// Seconds the clock moves on when the camera is about to be culled (before the meter's
// handler sees it): the frame's update share.
double gCullDelay = 0.0;

class MeterLevel : public MesaLoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Build = static_cast<BuildSettings*>(
            CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Build->isDebugBuild = true;
        m_SavedBuild = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
        m_SavedRate = VorlaEngine::Application::get_targetFrameRate();
        VorlaEngine::Application::set_targetFrameRate(30);
        MesaLoadedLevelTest::SetUp();
        ::GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
        m_Roots.push_back(eye->GetInstanceID());
        gCullDelay = 0.0;
    }
    void TearDown() override
    {
        for (Ref<GameObject>& made : m_Made)
            if (Object::op_Implicit(made))
                Object::DestroyImmediate(made);
        m_Made.clear();
        FrameRateMeter::Release();
        Camera::GetStatics().onPreCull = nullptr;
        Camera::GetStatics().onPostRender = nullptr;
        MesaLoadedLevelTest::TearDown();
        VorlaEngine::Application::set_targetFrameRate(m_SavedRate);
        SetManagerInContext(ManagerContext::kBuildSettings, m_SavedBuild);
        DestroySingleObject(m_Build);
    }

    Ref<GameObject> Keep(Ref<GameObject> gameObject)
    {
        m_Made.push_back(gameObject);
        return gameObject;
    }
    Ref<VorlaEngine::RectTransform> Bar(const char* name)
    {
        ::GameObject* bar = CreateGameObject(name, "RectTransform", nullptr);
        Keep(static_cast<GameObject*>(GetManagedWrapper(bar)));
        return static_cast<VorlaEngine::RectTransform*>(GetManagedWrapper(bar->GetTransform()));
    }
    Ref<VorlaEngine::UI::Text> Label(const char* name)
    {
        return Keep(TarnicNew<GameObject>(tarnic_string_new(name)))->AddComponent<VorlaEngine::UI::Text>();
    }

    // A meter wired to its labels and bars as a scene sets it, then woken.
    Ref<FrameRateMeter> MakeMeter()
    {
        Ref<GameObject> holder = Keep(TarnicNew<GameObject>(tarnic_string_new("Meter")));
        holder->SetActive(false);
        Ref<FrameRateMeter> meter = holder->AddComponent<FrameRateMeter>();
        meter->m_StatisticsLabel = Label("Statistics");
        meter->m_UpdateBar = Bar("UpdateBar");
        meter->m_RenderBar = Bar("RenderBar");
        meter->m_LogLabel = Label("Log");
        holder->SetActive(true);
        return meter;
    }

    static std::string Text(const Ref<VorlaEngine::UI::Text>& label)
    {
        return tarnic_string_to_utf8(label->get_text().Get());
    }
    static UI::RectTransform& Native(const Ref<VorlaEngine::RectTransform>& bar)
    {
        return *static_cast<UI::RectTransform*>(bar->GetNativeObjectPtr());
    }
    // Installed in front of the meter's culling handler: the clock moves on by the delay.
    static void DelayCulling(Ref<Camera>) { s_Now += gCullDelay; }
    void InstallDelay()
    {
        Camera::Statics& cameras = Camera::GetStatics();
        cameras.onPreCull = TarnicDelegateCombine(
            Ref<Camera::CameraCallback>(TarnicNewStaticDelegate<Camera::CameraCallback, &MeterLevel::DelayCulling>()),
            cameras.onPreCull);
    }

    BuildSettings* m_Build = nullptr;
    ::Object* m_SavedBuild = nullptr;
    int32_t m_SavedRate = 0;
    std::vector<Ref<GameObject>> m_Made;
};

TEST_F(MeterLevel, BarsShowTheSharesOfTheFrameBudgetAndTheLineChangesEveryTenthFrame)
{
    Ref<FrameRateMeter> meter = MakeMeter();
    ASSERT_TRUE(Object::op_Implicit(meter));
    EXPECT_EQ(meter.Get(), FrameRateMeter::get_Instance().Get());
    EXPECT_EQ(1, FrameRateMeter::GetMeterStatics().instanceCount);
    Frame(); // Start installs the camera handlers
    ASSERT_TRUE(Camera::GetStatics().onPreCull);
    InstallDelay();
    gCullDelay = 1.0 / 60;

    // The share measured in one frame's culling shows at the next tick: 1/60 s of a 1/30 s
    // budget is half of 1136 units.
    Frame();
    Frame();
    EXPECT_NEAR(1.0f / 60, meter->m_UpdateTime, 1e-5f);
    EXPECT_NEAR(10.0f, Native(meter->m_UpdateBar).GetSizeDelta().x, 1e-6f);
    EXPECT_NEAR(568.0f, Native(meter->m_UpdateBar).GetSizeDelta().y, 0.05f);
    EXPECT_NEAR(568.0f, Native(meter->m_RenderBar).GetAnchoredPosition().y, 0.05f);
    EXPECT_GE(Native(meter->m_RenderBar).GetSizeDelta().y, 0.0f);

    // The statistics line is written on frames whose number is a multiple of 10 only.
    std::string shown = Text(meter->m_StatisticsLabel);
    int changes = 0;
    for (int i = 0; i < 25; ++i) {
        Frame();
        const std::string now = Text(meter->m_StatisticsLabel);
        const int32_t frame = VorlaEngine::Time::get_frameCount();
        if (now != shown) {
            ++changes;
            EXPECT_EQ(0, frame % 10) << "changed on frame " << frame;
            shown = now;
        }
    }
    EXPECT_GE(changes, 2);
    // Frames 0.1 s apart (plus the delay) and half the budget in the update share.
    EXPECT_NE(std::string::npos, shown.find(" fps U 50% R ")) << shown;
    EXPECT_EQ(0u, shown.find("8.6 fps")) << shown;
    EXPECT_NE(std::string::npos, shown.find(" MB")) << shown;
}

TEST_F(MeterLevel, WithTwoCamerasTheFirstCullingAndTheLastRenderingCount)
{
    ::GameObject* second = CreateGameObject("Second eye", "Transform", "Camera", nullptr);
    m_Roots.push_back(second->GetInstanceID());
    Ref<FrameRateMeter> meter = MakeMeter();
    Frame();
    InstallDelay();
    // Each camera's culling comes 1/60 s after what went before it.
    gCullDelay = 1.0 / 60;
    Frame();
    EXPECT_NEAR(1.0f / 60, meter->m_UpdateTime, 1e-5f) << "the second camera's culling measured nothing";
    EXPECT_NEAR(1.0f / 60, meter->m_RenderTime, 1e-5f) << "from the first culling to the second camera's end";
    Frame();
    EXPECT_NEAR(568.0f, Native(meter->m_UpdateBar).GetSizeDelta().y, 0.05f);
    EXPECT_NEAR(568.0f, Native(meter->m_RenderBar).GetSizeDelta().y, 0.05f);
}

TEST_F(MeterLevel, OnlyTheFirstMeterOfADebugBuildStays)
{
    Ref<FrameRateMeter> first = MakeMeter();
    Ref<FrameRateMeter> second = MakeMeter();
    EXPECT_EQ(2, FrameRateMeter::GetMeterStatics().instanceCount);
    Frame();
    EXPECT_TRUE(Object::op_Implicit(first));
    EXPECT_FALSE(Object::op_Implicit(second)) << "the second meter destroyed itself";
    EXPECT_EQ(1, FrameRateMeter::GetMeterStatics().instanceCount);
    EXPECT_EQ(first.Get(), FrameRateMeter::get_Instance().Get());

    // The last one gone releases the registration.
    Object::DestroyImmediate(first->get_gameObject());
    EXPECT_EQ(0, FrameRateMeter::GetMeterStatics().instanceCount);
    EXPECT_FALSE(FrameRateMeter::get_Instance());
}

TEST_F(MeterLevel, AReleaseBuildDestroysTheMeterAsItWakes)
{
    m_Build->isDebugBuild = false;
    Ref<FrameRateMeter> meter = MakeMeter();
    EXPECT_FALSE(FrameRateMeter::get_Instance());
    Frame();
    EXPECT_FALSE(Object::op_Implicit(meter));
    EXPECT_EQ(0, FrameRateMeter::GetMeterStatics().instanceCount);
    EXPECT_FALSE(Camera::GetStatics().onPreCull) << "nothing measured";
}

TEST_F(MeterLevel, LoggedTextShowsAtTheEndOfTheTickThenClears)
{
    Ref<FrameRateMeter> meter = MakeMeter();
    Frame();
    meter->Log(tarnic_string_new("boss phase 2"));
    meter->Log(tarnic_string_new("42 bullets"));
    EXPECT_EQ("", Text(meter->m_LogLabel));
    Frame();
    EXPECT_EQ("boss phase 2\n42 bullets\n", Text(meter->m_LogLabel));
    Frame();
    EXPECT_EQ("", Text(meter->m_LogLabel));
}

TEST_F(MeterLevel, TheNativeFiguresReachTheMeter)
{
    EXPECT_GT(FrameRateMeter::NativeGetResidentMemory(), 0);
    EXPECT_GT(FrameRateMeter::NativeGetFreeMemory(), 0);
    EXPECT_GE(FrameRateMeter::NativeGetUserTimeMs(), 0);
    EXPECT_GE(FrameRateMeter::NativeGetSystemTimeMs(), 0);
}

} // namespace
