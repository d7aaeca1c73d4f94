// Camera::Cull over the renderer scene: frustum, layer mask and layer distances, explicit
// and implicit views, the pre-cull callbacks and the recursion guard, the messages and type
// callbacks after the cull, and the shared renderer scene made from the results.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/culling/tests/CullingTestSupport.h"
#include "Runtime/camera/renderers/tests/OcclusionSettingsStub.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

VORLA_IMPLEMENT_OBJECT_CLASS(OcclusionSettingsStub)

namespace {
int gPreCulls = 0;
int gWillRender = 0;
bool gWillRenderOffMainThread = false;
int gInnerCullDone = -1;
GameObject* gToDestroy = nullptr;
int gBecameVisible = 0;
int gBecameInvisible = 0;

Camera& CameraOf(void* nativeScript)
{
    GameObject& gameObject = static_cast<::ScriptBehaviour*>(nativeScript)->GetGameObject();
    return *static_cast<Camera*>(gameObject.FindComponentOfType(Camera::kClassID));
}
} // namespace

namespace CullingScripts {

class PreCullDisabler : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(PreCullDisabler, VorlaEngine::ScriptBehaviour)
    void OnPreCull()
    {
        ++gPreCulls;
        CameraOf(m_NativeObject).SetEnabled(false);
    }
};

class RecursiveCuller : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(RecursiveCuller, VorlaEngine::ScriptBehaviour)
    void OnPreCull()
    {
        ++gPreCulls;
        CullResults inner;
        CameraOf(m_NativeObject).Cull(inner);
        gInnerCullDone = inner.IsCullDone() ? 1 : 0;
    }
};

class WillRenderCounter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(WillRenderCounter, VorlaEngine::ScriptBehaviour)
    void OnWillRenderObject()
    {
        ++gWillRender;
        gWillRenderOffMainThread = gWillRenderOffMainThread || !CurrentThreadIsMainThread();
    }
};

// Destroys gToDestroy at once from its own "OnWillRenderObject".
class WillRenderDestroyer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(WillRenderDestroyer, VorlaEngine::ScriptBehaviour)
    void OnWillRenderObject()
    {
        ++gWillRender;
        if (gToDestroy != nullptr)
            DestroyObjectImmediate(gToDestroy);
        gToDestroy = nullptr;
    }
};

// Counts the renderer's visibility messages on its GameObject.
class VisibilityCounter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(VisibilityCounter, VorlaEngine::ScriptBehaviour)
    void OnBecameVisible() { ++gBecameVisible; }
    void OnBecameInvisible() { ++gBecameInvisible; }
};

} // namespace CullingScripts

TARNIC_DEFINE_CLASS(CullingScripts::PreCullDisabler, "CullingScripts", "PreCullDisabler",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, CullingScripts::PreCullDisabler, OnPreCull); })
TARNIC_DEFINE_CLASS(CullingScripts::RecursiveCuller, "CullingScripts", "RecursiveCuller",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, CullingScripts::RecursiveCuller, OnPreCull); })
TARNIC_DEFINE_CLASS(CullingScripts::WillRenderDestroyer, "CullingScripts", "WillRenderDestroyer",
                    [](TarnicClassBuilder& b) {
                        TARNIC_METHOD(b, CullingScripts::WillRenderDestroyer, OnWillRenderObject);
                    })
TARNIC_DEFINE_CLASS(CullingScripts::VisibilityCounter, "CullingScripts", "VisibilityCounter",
                    [](TarnicClassBuilder& b) {
                        TARNIC_METHOD(b, CullingScripts::VisibilityCounter, OnBecameVisible);
                        TARNIC_METHOD(b, CullingScripts::VisibilityCounter, OnBecameInvisible);
                    })
TARNIC_DEFINE_CLASS(CullingScripts::WillRenderCounter, "CullingScripts", "WillRenderCounter",
                    [](TarnicClassBuilder& b) {
                        TARNIC_METHOD(b, CullingScripts::WillRenderCounter, OnWillRenderObject);
                    })

namespace {

// What the type-1 callback last received.
struct TypeCallbackRecord
{
    int calls = 0;
    std::vector<BaseRenderer*> renderers;
    Camera* camera = nullptr;
    Matrix4x4f worldToCamera;
} gTypeOne;

void RecordTypeOne(BaseRenderer* const* renderers, int32_t count, Camera* camera, const Matrix4x4f& worldToCamera)
{
    ++gTypeOne.calls;
    gTypeOne.renderers.assign(renderers, renderers + count);
    gTypeOne.camera = camera;
    gTypeOne.worldToCamera = worldToCamera;
}

class CameraCullingTest : public CullingTest
{
protected:
    void SetUp() override
    {
        CullingTest::SetUp();
        gPreCulls = 0;
        gWillRender = 0;
        gWillRenderOffMainThread = false;
        gInnerCullDone = -1;
        gBecameVisible = 0;
        gBecameInvisible = 0;
        gTypeOne = TypeCallbackRecord();
    }
    ::ScriptBehaviour& AddScript(GameObject& gameObject, TarnicClass* klass)
    {
        auto* script = static_cast<::ScriptBehaviour*>(AddComponent(gameObject, 114, klass, nullptr));
        EXPECT_NE(script, nullptr);
        script->SetEnabled(true);
        return *script;
    }
    std::vector<std::string> CullNames()
    {
        CullResults results;
        m_Camera->Cull(results);
        EXPECT_TRUE(results.IsCullDone());
        return VisibleNames(results);
    }
};

TEST_F(CameraCullingTest, LayerDistancesCullAlongTheViewAxisOrAroundTheCamera)
{
    struct Case
    {
        const char* what;
        bool spherical;
        float layer8Distance;
        std::vector<std::string> visible;
    };
    MakeRenderer("L8Near", Vector3f(0, 0, 40), 8);
    MakeRenderer("L8Far", Vector3f(0, 0, 60), 8);
    // 49 units from the camera, but only 40 along the view axis.
    MakeRenderer("L8Side", Vector3f(20, 20, 40), 8);
    MakeRenderer("L0Mid", Vector3f(0, 0, 60), 0);
    MakeRenderer("L0Deep", Vector3f(0, 0, 990), 0);
    MakeRenderer("L0Beyond", Vector3f(0, 0, 1010), 0);
    const Case cases[] = {
        {"planar 45", false, 45.0f, {"L8Near", "L8Side", "L0Mid", "L0Deep"}},
        {"planar 0 is the far clip", false, 0.0f, {"L8Near", "L8Far", "L8Side", "L0Mid", "L0Deep"}},
        {"spherical 45", true, 45.0f, {"L8Near", "L0Mid", "L0Deep"}},
        {"spherical 0 turns the test off", true, 0.0f, {"L8Near", "L8Far", "L8Side", "L0Mid", "L0Deep"}},
    };
    for (const Case& c : cases) {
        float distances[32] = {};
        distances[8] = c.layer8Distance;
        m_Camera->SetLayerCullDistances(distances);
        m_Camera->SetLayerCullSpherical(c.spherical);
        EXPECT_EQ(CullNames(), c.visible) << c.what;
    }
}

TEST_F(CameraCullingTest, AnExplicitViewKeepsTheCullingMatrixPlanesAndAnImplicitOneRebuildsThem)
{
    // Implicit: near and far come from the transform (at z = 10 here), exactly.
    Transform& transform = *m_Camera->GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(0, 0, 10));
    Plane planes[6];
    float base = 0.0f;
    m_Camera->CalculateFrustumPlanes(planes, m_Camera->GetCullingMatrix(), base, 1000.0f);
    EXPECT_EQ(planes[kCullPlaneNear].m_Normal, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(planes[kCullPlaneNear].m_Distance, -10.3f);
    EXPECT_EQ(planes[kCullPlaneFar].m_Normal, Vector3f(0, 0, -1));
    EXPECT_FLOAT_EQ(planes[kCullPlaneFar].m_Distance, 1010.0f);
    EXPECT_FLOAT_EQ(base, 10.0f);

    transform.SetPosition(Vector3f(0, 0, 0));
    MakeRenderer("Behind", Vector3f(0, 0, -200));
    MakeRenderer("Ahead", Vector3f(0, 0, 600));
    EXPECT_EQ(CullNames(), (std::vector<std::string>{"Ahead"}));

    // The view of an eye 500 units back, while the transform stays at the origin: the
    // planes are those of the matrix.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f back;
    back.SetTranslate(Vector3f(0, 0, 500));
    m_Camera->SetWorldToCameraMatrix(flip * back);
    EXPECT_EQ(CullNames(), (std::vector<std::string>{"Behind"}));
    float extracted[6][4];
    ExtractProjectionPlanes(m_Camera->GetCullingMatrix(), extracted);
    m_Camera->CalculateFrustumPlanes(planes, m_Camera->GetCullingMatrix(), base, 1000.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(planes[i].m_Distance, extracted[i][3]) << i;
    EXPECT_EQ(base, extracted[kCullPlaneFar][3] - 1000.0f);
}

TEST_F(CameraCullingTest, ACameraDisabledInItsOwnPreCullIsNeitherCulledNorRenderedUnlessStandAlone)
{
    MakeRenderer("Box", Vector3f(0, 0, 10));
    AddScript(m_Camera->GetGameObject(), CullingScripts::PreCullDisabler::StaticClass());
    static std::vector<int> renders;
    renders.clear();
    GetCameraRenderHooks().render = [](Camera&, CullResults& results, int) {
        renders.push_back(results.IsCullDone() ? 1 : 0);
    };
    GetRenderManager().RenderCameras(0);
    GetCameraRenderHooks().render = nullptr;
    EXPECT_EQ(gPreCulls, 1);
    EXPECT_TRUE(renders.empty());

    // A plain cull of the disabled camera stops after the callbacks; a stand-alone one culls.
    CullResults plain;
    m_Camera->Cull(plain);
    EXPECT_FALSE(plain.IsCullDone());
    EXPECT_EQ(plain.GetVisible(kCullListDynamic).count, 0);
    CullResults standAlone;
    m_Camera->CullWithReplacement(nullptr, "", standAlone);
    EXPECT_TRUE(standAlone.IsCullDone());
    EXPECT_EQ(VisibleNames(standAlone), (std::vector<std::string>{"Box"}));
    EXPECT_EQ(gPreCulls, 3);
    EXPECT_FALSE(m_Camera->IsCulling());
}

TEST_F(CameraCullingTest, CullingTheSameCameraFromItsPreCullIsRefusedAndLeavesThoseResultsIncomplete)
{
    MakeRenderer("Box", Vector3f(0, 0, 10));
    AddScript(m_Camera->GetGameObject(), CullingScripts::RecursiveCuller::StaticClass());
    LogCapture log;
    CullResults results;
    m_Camera->Cull(results);
    EXPECT_EQ(gPreCulls, 1);
    EXPECT_EQ(gInnerCullDone, 0);
    EXPECT_TRUE(log.Contains("Recursive culling with the same camera is not possible."));
    EXPECT_TRUE(results.IsCullDone());
    EXPECT_EQ(VisibleNames(results), (std::vector<std::string>{"Box"}));
    EXPECT_FALSE(m_Camera->IsCulling());
}

TEST_F(CameraCullingTest, ACullThatSeesNothingGivesEmptyListsNoMessagesAndNoTypeCallbacks)
{
    CullBoxRenderer& behind = MakeRenderer("Behind", Vector3f(0, 0, -20));
    AddScript(behind.GetGameObject(), CullingScripts::WillRenderCounter::StaticClass());
    // In the frustum, but on a layer the camera does not see.
    MakeRenderer("Hidden", Vector3f(0, 0, 20), 5);
    m_Camera->SetCullingMask(~(1u << 5));
    GetEngineCallbacks().visibleRenderers[1].Register(&RecordTypeOne);
    for (bool occlusion : {false, true}) {
        m_Camera->SetOcclusionCulling(occlusion);
        CullResults results;
        m_Camera->Cull(results);
        EXPECT_TRUE(results.IsCullDone());
        for (int l = 0; l < kCullListCount; ++l)
            EXPECT_EQ(results.GetVisible(l).count, 0) << l;
        EXPECT_TRUE(results.GetWillRenderRenderers().empty());
        EXPECT_TRUE(results.GetActiveLights().lights.empty());
        EXPECT_TRUE(results.GetShadowedLights().empty());
        EXPECT_EQ(results.GetShadowCullingData(), nullptr);
    }
    GetEngineCallbacks().visibleRenderers[1].Unregister(&RecordTypeOne);
    EXPECT_EQ(gWillRender, 0);
    EXPECT_EQ(gTypeOne.calls, 0);
}

TEST_F(CameraCullingTest, NodesOutsideTheMaskPendingRemovalWithoutRendererOrLODLevelAreNeverVisible)
{
    CullBoxRenderer& box = MakeRenderer("Box", Vector3f(0, 0, 10));
    struct Case
    {
        const char* what;
        SceneNode node;
        bool visible;
    };
    SceneNode plain;
    plain.renderer = &box;
    plain.layer = 3;
    SceneNode masked = plain;
    masked.layer = 6;
    SceneNode pending = plain;
    pending.pendingRemoval = true;
    SceneNode empty = plain;
    empty.renderer = nullptr;
    SceneNode lod = plain;
    lod.lodMask = 1; // no LOD group manager has a selection for it
    const Case cases[] = {
        {"plain", plain, true},        {"masked", masked, false}, {"pending", pending, false},
        {"no renderer", empty, false}, {"LOD", lod, false},
    };
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<int32_t> expected;
    // Enough of each for several culling jobs.
    for (int copy = 0; copy < 200; ++copy)
        for (const Case& c : cases) {
            if (c.visible)
                expected.push_back(static_cast<int32_t>(nodes.size()));
            nodes.push_back(c.node);
            bounds.push_back(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
        }
    for (bool occlusion : {false, true}) {
        m_Camera->SetOcclusionCulling(occlusion);
        m_Camera->SetCullingMask(~(1u << 6));
        CullResults results;
        CullingParameters& parameters = results.GetCullingParameters();
        m_Camera->CalculateCullingParameters(parameters);
        parameters.input[kCullListSceneIntermediate] =
            CullingInputList{nodes.data(), bounds.data(), static_cast<int32_t>(nodes.size())};
        results.AllocateVisibleLists();
        results.FinishCull(m_Camera);
        const IndexList& visible = results.GetVisible(kCullListSceneIntermediate);
        EXPECT_EQ(std::vector<int32_t>(visible.indices, visible.indices + visible.count), expected);
        EXPECT_EQ(visible.capacity, static_cast<int32_t>(nodes.size()));
    }
}

TEST_F(CameraCullingTest, WillRenderScriptsRunOncePerCullOnTheMainThreadAndTypeCallbacksGetTheVisibleRenderers)
{
    CullBoxRenderer& seen = MakeRenderer("Seen", Vector3f(0, 0, 10));
    CullBoxRenderer& unseen = MakeRenderer("Unseen", Vector3f(0, 0, -10));
    CullBoxRenderer& other = MakeRenderer("Other", Vector3f(1, 0, 10));
    AddScript(seen.GetGameObject(), CullingScripts::WillRenderCounter::StaticClass());
    AddScript(unseen.GetGameObject(), CullingScripts::WillRenderCounter::StaticClass());
    m_Camera->GetGameObject().GetTransform()->SetPosition(Vector3f(0, 2, 0));
    GetEngineCallbacks().visibleRenderers[1].Register(&RecordTypeOne);
    for (int cull = 1; cull <= 2; ++cull) {
        CullResults results;
        m_Camera->Cull(results);
        EXPECT_EQ(gWillRender, cull);
        EXPECT_EQ(results.GetWillRenderRenderers().size(), 1u);
    }
    GetEngineCallbacks().visibleRenderers[1].Unregister(&RecordTypeOne);
    EXPECT_FALSE(gWillRenderOffMainThread);
    EXPECT_EQ(gTypeOne.calls, 2);
    EXPECT_EQ(gTypeOne.renderers, (std::vector<BaseRenderer*>{&seen, &other}));
    EXPECT_EQ(gTypeOne.camera, m_Camera);
    EXPECT_TRUE(gTypeOne.worldToCamera.NearlyEqual(m_Camera->GetWorldToCameraMatrix(), 0.0f));
}

TEST_F(CameraCullingTest, ARendererDestroyedByAnEarlierWillRenderScriptGetsNoMessage)
{
    CullBoxRenderer& first = MakeRenderer("First", Vector3f(0, 0, 10));
    CullBoxRenderer& second = MakeRenderer("Second", Vector3f(1, 0, 10));
    AddScript(first.GetGameObject(), CullingScripts::WillRenderDestroyer::StaticClass());
    AddScript(second.GetGameObject(), CullingScripts::WillRenderCounter::StaticClass());
    gToDestroy = &second.GetGameObject();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gToDestroy));
    GetEngineCallbacks().visibleRenderers[1].Register(&RecordTypeOne);
    {
        CullResults results;
        m_Camera->Cull(results);
        EXPECT_EQ(results.GetWillRenderRenderers().size(), 2u);
    }
    GetEngineCallbacks().visibleRenderers[1].Unregister(&RecordTypeOne);
    EXPECT_EQ(gToDestroy, nullptr);
    EXPECT_EQ(gWillRender, 1);
    // Nor is it handed to the typed callbacks after the scripts.
    EXPECT_EQ(gTypeOne.renderers, (std::vector<BaseRenderer*>{&first}));
    GetRendererScene().ApplyPendingRemovals();
}

TEST_F(CameraCullingTest, TheSharedRendererSceneIsMadeOnceAndOutlivesTheCullResultsWhileReferenced)
{
    MakeRenderer("A", Vector3f(0, 0, 10));
    MakeRenderer("B", Vector3f(1, 0, 10));
    auto results = std::make_unique<CullResults>();
    m_Camera->Cull(*results);
    SharedRendererScene* scene = results->GetSharedRendererScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->m_RenderNodeQueue.GetNodeCount(), 2u);
    EXPECT_EQ(results->GetSharedRendererScene(), scene);
    EXPECT_EQ(scene->m_RenderNodeQueue.GetNodeCount(), 2u);
    EXPECT_EQ(scene->m_SecondaryRenderNodeQueue.GetNodeCount(), 0u);
    EXPECT_TRUE(scene->m_ActiveLights.lights.empty());
    EXPECT_TRUE(scene->m_LightAssignmentJobs.IsEmpty());
    EXPECT_FALSE(scene->m_LightProbes.hasLightProbeData);

    scene->AddRef();
    results.reset();
    EXPECT_EQ(scene->GetRefCount(), 1);
    EXPECT_EQ(scene->m_RenderNodeQueue.GetNodeCount(), 2u);
    EXPECT_NE(scene->m_RenderNodeQueue.GetNodes()[0].renderer, nullptr);
    EXPECT_EQ(scene->m_ReflectionProbes.defaultReflectionID, GetReflectionProbes().GetData().defaultReflectionID);
    scene->Release();
}

TEST_F(CameraCullingTest, TheRenderLoopsCullEachEnabledCameraIntoResultsTheRenderStepReads)
{
    MakeRenderer("Box", Vector3f(0, 0, 10));
    static std::vector<std::vector<std::string>> renders;
    renders.clear();
    GetCameraRenderHooks().render = [](Camera&, CullResults& results, int flags) {
        EXPECT_EQ(flags, +Camera::kRenderFlagSetRenderTarget);
        EXPECT_TRUE(results.IsCullDone());
        renders.push_back(VisibleNames(results));
    };
    GetRenderManager().RenderCameras(0);
    GetCameraRenderHooks().render = nullptr;
    EXPECT_EQ(renders, (std::vector<std::vector<std::string>>{{"Box"}}));
}

TEST_F(CameraCullingTest, TwoCamerasInAFrameMakeOneBecameVisibleAndTheSecondStepAfterTheLastSightBecameInvisible)
{
    Camera& second =
        *static_cast<Camera*>(AddComponent(*CreateGameObjectWithTransform("Second Eye"), Camera::kClassID));
    m_Objects.push_back(&second.GetGameObject());
    CullBoxRenderer& box = MakeRenderer("Box", Vector3f(0, 0, 10));
    AddScript(box.GetGameObject(), CullingScripts::VisibilityCounter::StaticClass());
    RendererScene& scene = GetRendererScene();
    // A renderer of the dynamic part, then of the static part that the scene's occlusion
    // settings give (rebuilt when the loop ends rendering before its first camera).
    static const int kData = 1;
    auto* settings = static_cast<OcclusionSettingsStub*>(
        CreateObjectByClassID(OcclusionSettingsStub::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    settings->data = &kData;
    settings->ids = {box.GetInstanceID()};
    for (const bool inStaticPart : {false, true}) {
        SCOPED_TRACE(inStaticPart ? "static part" : "dynamic part");
        gBecameVisible = gBecameInvisible = 0;
        if (inStaticPart) {
            SetManagerInContext(ManagerContext::kSceneSettings, settings);
            scene.RequestStaticRebuild();
        }
        auto frame = [&scene](uint32_t cullingMask, Camera& other) {
            scene.NotifyInvisible();
            other.SetCullingMask(cullingMask);
            GetRenderManager().RenderCameras(0);
        };
        m_Camera->SetCullingMask(~0u);
        frame(~0u, second);
        EXPECT_EQ(scene.GetStaticCount(), inStaticPart ? 1 : 0);
        EXPECT_EQ(box.GetSceneHandle(), 0);
        EXPECT_EQ(gBecameVisible, 1);
        EXPECT_TRUE(box.IsVisible());
        frame(~0u, second);
        EXPECT_EQ(gBecameVisible, 1);
        // Last seen in the frame before: unseen for one step, told at the second.
        m_Camera->SetCullingMask(0);
        frame(0, second);
        EXPECT_EQ(gBecameInvisible, 0);
        frame(0, second);
        EXPECT_EQ(gBecameInvisible, 1);
        EXPECT_FALSE(box.IsVisible());
        frame(0, second);
        EXPECT_EQ(gBecameInvisible, 1);
        EXPECT_EQ(gBecameVisible, 1);
    }
    SetManagerInContext(ManagerContext::kSceneSettings, nullptr);
    DestroySingleObject(settings);
    scene.RequestStaticRebuild();
    scene.EndRendering();
    EXPECT_EQ(scene.GetStaticCount(), 0);
}

} // namespace
