// Lights, lens flares and culling groups as a script in a loaded "level0" uses them from its
// Update in the player loop; the culling group's events come from the frame's camera cull.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/lighting/CullingGroupManager.h"
#include "Runtime/lighting/LensFlare.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/settings/ScreenManager.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/CullingGroup.h"
#include "Scripting/VorlaEngine/rendering/Light.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace VorlaEngine::lighting_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Thrown;

namespace {

// Cameras cull and render on the recording device.
class ScriptLighting : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetResolutionImmediate(100, 100, true, 0);
        ProbeLevelTest::SetUp();
    }
    void TearDown() override
    {
        ProbeLevelTest::TearDown();
        SetGfxDevice(m_Previous);
    }
    template <class T> static Ref<T> AddTo(Probe& probe, int classID)
    {
        ::GameObject& gameObject = *static_cast<::GameObject*>(probe.get_gameObject()->GetNativeObjectPtr());
        return static_cast<T*>(GetManagedWrapper(AddComponent(gameObject, classID)));
    }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
};

struct Seen
{
    int frame;
    int32_t index;
    bool visible;
    bool wasVisible;
};
std::vector<Seen> gSeen;
int gFrame = 0;
Ref<CullingGroup> gGroup;

void RecordChange(CullingStateChange change)
{
    gSeen.push_back(Seen{gFrame, change.get_index(), change.get_isVisible(), change.get_wasVisible()});
}

// Removes the group's handler from inside its own callback.
void RecordAndUnsubscribe(CullingStateChange change)
{
    RecordChange(change);
    gGroup->set_onStateChanged(nullptr);
}

const char kNotDisposed[] = "Culling group was not disposed. You have to call Dispose explicitly from the main thread. "
                            "This will likely result in a crash.";

size_t CountOf(const LogCapture& log, const char* text)
{
    size_t count = 0;
    for (const std::string& message : log.messages)
        count += message.find(text) != std::string::npos;
    return count;
}

// A group nothing refers to once this returns (made in a frame of its own).
// Makes a group on a thread that then ends, so that no stale word of the main thread's stack
// (or of a sanitizer's frames) keeps it reachable for the conservative collector.
void ForgetAGroup()
{
    std::thread maker([] {
        TarnicThread* attached = tarnic_thread_attach();
        TarnicNew<CullingGroup>();
        tarnic_thread_detach(attached);
    });
    maker.join();
}

} // namespace

TEST_F(ScriptLighting, ShadowSettingsAreCheckedClampedAndCopiedOnWrite)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        Ref<Light> light = AddTo<Light>(probe, ::Light::kClassID);
        ASSERT_TRUE(light.Get() != nullptr);
        ::Light& native = *static_cast<::Light*>(light->GetNativeObjectPtr());

        for (int32_t type : {0, 1, 2}) {
            EXPECT_EQ("", Thrown([&] { light->set_shadows(type); }));
            EXPECT_EQ(type, native.GetLightData().m_Shadows.m_Type);
        }
        for (int32_t type : {3, -1}) {
            EXPECT_EQ("System.ArgumentException: Invalid value for shadows", Thrown([&] { light->set_shadows(type); }))
                << type;
            EXPECT_EQ(2, native.GetLightData().m_Shadows.m_Type);
        }

        struct Case
        {
            float value;
            float stored;
            const char* warning; // null: no warning
        };
        const Case cases[] = {
            {0.25f, 0.25f, nullptr},
            {1.5f, 1.0f, "Shadow strength 1.500000 was clamped to 0..1 range."},
            {-0.5f, 0.0f, "Shadow strength -0.500000 was clamped to 0..1 range."},
            {std::numeric_limits<float>::quiet_NaN(), 1.0f, "Shadow strength nan was clamped to 0..1 range."},
        };
        for (const Case& c : cases) {
            LogCapture log;
            light->set_shadowStrength(c.value);
            EXPECT_FLOAT_EQ(c.stored, native.GetLightData().m_Shadows.m_Strength) << c.value;
            if (c.warning != nullptr) {
                EXPECT_TRUE(log.Contains(c.warning)) << c.value;
            } else {
                EXPECT_TRUE(log.messages.empty()) << c.value;
            }
        }

        // A cull job holding the light's data keeps its copy; the light gets a new one.
        const SharedLightData* held = native.GetSharedLightData();
        held->AddRef();
        light->set_shadowStrength(0.5f);
        light->set_shadowCustomResolution(2048);
        EXPECT_FLOAT_EQ(1.0f, held->m_Shadows.m_Strength);
        EXPECT_EQ(-1, held->m_Shadows.m_CustomResolution);
        EXPECT_NE(held, native.GetSharedLightData());
        EXPECT_FLOAT_EQ(0.5f, native.GetLightData().m_Shadows.m_Strength);
        EXPECT_EQ(2048, native.GetLightData().m_Shadows.m_CustomResolution);
        held->Release();

        Object::DestroyImmediate(light);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { light->set_shadows(1); }));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { light->set_shadowStrength(2.0f); }));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { light->set_shadowCustomResolution(1); }));
        // A null receiver, as compiled code passes it.
        typedef void (*SetInt)(Light*, int32_t);
        typedef void (*SetFloat)(Light*, float);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] {
                      TARNIC_ICALL(SetInt, "VorlaEngine.Light::set_shadows(VorlaEngine.LightShadows)")(nullptr, 1);
                  }));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] {
                      TARNIC_ICALL(SetFloat, "VorlaEngine.Light::set_shadowStrength(System.Single)")(nullptr, 0.5f);
                  }));
    });
}

TEST_F(ScriptLighting, LensFlareColourRoundTrips)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        Ref<LensFlare> flare = AddTo<LensFlare>(probe, ::LensFlare::kClassID);
        ASSERT_TRUE(flare.Get() != nullptr);
        flare->set_color(Color(0.125f, 0.25f, 0.5f, 0.75f));
        const ColorRGBA& stored = static_cast<::LensFlare*>(flare->GetNativeObjectPtr())->GetColor();
        EXPECT_FLOAT_EQ(0.125f, stored.r);
        EXPECT_FLOAT_EQ(0.75f, stored.a);
        const Color read = flare->get_color();
        EXPECT_FLOAT_EQ(0.125f, read.r);
        EXPECT_FLOAT_EQ(0.25f, read.g);
        EXPECT_FLOAT_EQ(0.5f, read.b);
        EXPECT_FLOAT_EQ(0.75f, read.a);
        Object::DestroyImmediate(flare);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { flare->get_color(); }));
    });
}

TEST_F(ScriptLighting, AGroupsHandlerSeesTheCamerasChangesInTheFrameTheyHappen)
{
    LoadProbes();
    gSeen.clear();
    gFrame = 0; // the group is made, and the camera at z 0 culls it, in frame 0
    Ref<Camera> camera;
    InUpdate([&](Probe& probe) {
        camera = AddTo<Camera>(probe, ::Camera::kClassID);
        ASSERT_TRUE(camera.Get() != nullptr);
        gGroup = TarnicNew<CullingGroup>();
        Ref<Array<BoundingSphere>> spheres = Array<BoundingSphere>::New(3);
        for (int i = 0; i < 3; ++i)
            spheres->Data()[i] = BoundingSphere(Vector3(0, 0, 10.0f + 20.0f * i), 1.0f);
        gGroup->SetBoundingSpheres(spheres);
        gGroup->set_targetCamera(camera);
        gGroup->set_onStateChanged(TarnicNewStaticDelegate<CullingGroup::StateChanged, &RecordChange>());
    });
    // The camera looks along +z and moves past the spheres at z 10, 30 and 50, then back.
    const float positions[] = {20.0f, 40.0f, 0.0f};
    for (int frame = 1; frame <= 3; ++frame) {
        gFrame = frame;
        InUpdate([&](Probe& probe) { probe.get_transform()->set_position(Vector3(0, 0, positions[frame - 1])); });
    }
    const std::vector<Seen> expected = {
        {0, 0, true, false}, {0, 1, true, false}, {0, 2, true, false}, // all come into view
        {1, 0, false, true},                                           // passed the first
        {2, 1, false, true},                                           // passed the second
        {3, 0, true, false}, {3, 1, true, false},                      // back at the start
    };
    ASSERT_EQ(expected.size(), gSeen.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].frame, gSeen[i].frame) << i;
        EXPECT_EQ(expected[i].index, gSeen[i].index) << i;
        EXPECT_EQ(expected[i].visible, gSeen[i].visible) << i;
        EXPECT_EQ(expected[i].wasVisible, gSeen[i].wasVisible) << i;
    }

    // A handler removed in its own callback: the next event of the batch throws, which is
    // logged, and the frame goes on.
    gSeen.clear();
    gGroup->set_onStateChanged(TarnicNewStaticDelegate<CullingGroup::StateChanged, &RecordAndUnsubscribe>());
    {
        LogCapture log;
        InUpdate([&](Probe& probe) { probe.get_transform()->set_position(Vector3(0, 0, 60.0f)); });
        EXPECT_EQ(1u, gSeen.size()) << "the second event found no handler";
        EXPECT_TRUE(log.Contains("NullReferenceException"));
    }
    Frame();
    EXPECT_EQ(1u, gSeen.size());

    gGroup->Dispose();
    gGroup->Dispose(); // frees nothing more
    EXPECT_EQ(nullptr, gGroup->m_Ptr);
    EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { gGroup->set_targetCamera(camera); }));
    {
        LogCapture log;
        gGroup->Finalize();
        EXPECT_TRUE(log.messages.empty()) << "a disposed group finalizes quietly";
    }
    gGroup = nullptr;
}

TEST_F(ScriptLighting, AnUndisposedGroupIsReportedOnceAndFreedByTheMainThread)
{
    LoadProbes();
    Ref<CullingGroup> group;
    InUpdate([&](Probe& probe) {
        Ref<Camera> camera = AddTo<Camera>(probe, ::Camera::kClassID);
        group = TarnicNew<CullingGroup>();
        Ref<Array<BoundingSphere>> spheres = Array<BoundingSphere>::New(1);
        spheres->Data()[0] = BoundingSphere(Vector3(0, 0, 10), 1.0f);
        group->SetBoundingSpheres(spheres);
        group->set_targetCamera(camera);
    });
    const size_t groups = GetCullingGroupManagerPtr()->GetGroupCount();
    EXPECT_EQ("", Thrown([&] { CullingGroup::SendEvents(group, nullptr, 0); })) << "no handler, no events";
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              Thrown([&] { CullingGroup::SendEvents(nullptr, nullptr, 0); }));
    LogCapture log;
    // The collector's finaliser thread, while the main thread goes on culling.
    std::thread finaliser([&] {
        TarnicThread* attached = tarnic_thread_attach();
        group->Finalize();
        group->Finalize();
        tarnic_thread_detach(attached);
    });
    Frame();
    finaliser.join();
    EXPECT_EQ(1u, CountOf(log, kNotDisposed));
    EXPECT_EQ(nullptr, group->m_Ptr);
    Frame(); // the next cull disposes the queued group
    EXPECT_EQ(0u, GetCullingGroupManagerPtr()->GetQueuedDisposeCount());
    EXPECT_EQ(groups - 1, GetCullingGroupManagerPtr()->GetGroupCount());

    // The collector finds a group nothing refers to: its finalizer reports it once, and the
    // next frame frees it.
    log.messages.clear();
    ForgetAGroup();
    for (int attempt = 0; attempt < 10 && CountOf(log, kNotDisposed) == 0; ++attempt) {
        tarnic_gc_collect();
        tarnic_gc_wait_for_pending_finalizers();
    }
    EXPECT_EQ(1u, CountOf(log, kNotDisposed));
    Frame();
    EXPECT_EQ(groups - 1, GetCullingGroupManagerPtr()->GetGroupCount());
}

} // namespace VorlaEngine::lighting_level_tests
