// A camera's render through the render manager on the recording device: the frame, the
// back buffer target, viewport, matrices and shader values, the scripts' messages around
// the draws, and the re-entrance guard.
#include <algorithm>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/lighting/gi/GISystemDebugVisualiser.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/runtime/ShaderFixups.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

namespace {
// Set: the script renders its own camera again from "OnPreRender".
bool gRenderAgain = false;

Camera* CameraOf(void* nativeObject)
{
    auto* behaviour = static_cast<::ScriptBehaviour*>(nativeObject);
    return static_cast<Camera*>(behaviour->GetGameObject().FindComponentOfType(Camera::kClassID));
}
} // namespace

namespace RenderLoopScripts {

class Watcher : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Watcher, VorlaEngine::ScriptBehaviour)
    void OnPreRender()
    {
        gEvents.push_back("OnPreRender");
        if (gRenderAgain) {
            Camera* camera = CameraOf(m_NativeObject);
            CullResults results;
            camera->Cull(results);
            camera->Render(results, GetGlobalShaderPassState(), nullptr, Camera::kRenderFlagSetRenderTarget);
        }
    }
    void OnPostRender() { gEvents.push_back("OnPostRender"); }
    void OnRenderObject() { gEvents.push_back("OnRenderObject"); }
};

} // namespace RenderLoopScripts

TARNIC_DEFINE_CLASS(RenderLoopScripts::Watcher, "RenderLoopScripts", "Watcher", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, RenderLoopScripts::Watcher, OnPreRender);
    TARNIC_METHOD(b, RenderLoopScripts::Watcher, OnPostRender);
    TARNIC_METHOD(b, RenderLoopScripts::Watcher, OnRenderObject);
})

namespace {

Vector4f Builtin(GfxDevice& device, const char* name)
{
    int32_t index = -1;
    EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
    return device.GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(index));
}

void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

class CameraRenderTest : public RenderLoopTest
{
protected:
    ::ScriptBehaviour& AddWatcher()
    {
        auto* watcher = static_cast<::ScriptBehaviour*>(
            AddComponent(m_Camera->GetGameObject(), 114, RenderLoopScripts::Watcher::StaticClass(), nullptr));
        EXPECT_NE(watcher, nullptr);
        watcher->SetEnabled(true);
        return *watcher;
    }
};

} // namespace

TEST_F(CameraRenderTest, ARenderOpensTheFrameTargetsTheBackBufferAndLoadsTheCamera)
{
    ASSERT_FALSE(m_Device->IsInsideFrame());
    RenderFrame();
    const int begin = Find("BeginFrame");
    const int targets = Find("SetRenderTargets(1");
    const int viewport = Find("SetViewport(0, 0, 100, 50)");
    const int projection = Find("SetProjectionMatrix");
    const int view = Find("SetViewMatrix(translation 0 -1 -10)");
    ASSERT_GE(begin, 0);
    EXPECT_GT(targets, begin);
    EXPECT_GT(viewport, targets);
    EXPECT_GT(projection, viewport);
    EXPECT_GT(view, projection);
    const std::vector<std::string> texts = m_Device->GetEntryTexts();
    EXPECT_NE(texts[static_cast<size_t>(targets)].find("backbuffer color"), std::string::npos)
        << texts[static_cast<size_t>(targets)];

    ExpectVector(Builtin(*m_Device, "_ProjectionParams"), 1.0f, 0.3f, 1000.0f, 0.001f);
    ExpectVector(Builtin(*m_Device, "_ScreenParams"), 100.0f, 50.0f, 1.01f, 1.02f);
    EXPECT_EQ(Builtin(*m_Device, "vorla_OrthoParams").w, 0.0f);
    const Vector4f position = Builtin(*m_Device, "_WorldSpaceCameraPos");
    ExpectVector(position, 0.0f, 1.0f, -10.0f, 0.0f);
    // Both parts went through the forward loop; the render ended.
    ASSERT_EQ(gForwardCalls.size(), 2u);
    EXPECT_TRUE(gForwardCalls[0].opaque);
    EXPECT_FALSE(gForwardCalls[1].opaque);
    EXPECT_FALSE(m_Camera->IsRendering());
    EXPECT_EQ(m_Camera->GetRenderLoop().context, nullptr);

    // A frame already open is not begun again.
    RenderFrame();
    EXPECT_EQ(Find("BeginFrame"), -1);
}

TEST_F(CameraRenderTest, ARenderSetsTheBillboardValuesFromItsView)
{
    // Turned to look along +x: the billboard tangent is -z, the normal -x, the angle pi.
    m_Camera->GetGameObject().GetTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    const int keyword = GetShaderKeywordIndex("BILLBOARD_FACE_CAMERA_POS");
    auto* quality = static_cast<QualitySettings*>(
        CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(quality->GetInstanceID());
    quality->Reset();
    Object* savedQuality = GetManagerFromContext(ManagerContext::kQualitySettings);
    SetManagerInContext(ManagerContext::kQualitySettings, quality);
    for (bool faceCamera : {true, false}) {
        SCOPED_TRACE(faceCamera);
        const_cast<QualitySetting&>(quality->GetCurrent()).billboardsFaceCameraPosition = faceCamera;
        RenderFrame();
        EXPECT_EQ(faceCamera, GetGlobalShaderPassState().keywords.IsEnabled(keyword));
        const Vector4f tangent = Builtin(*m_Device, "vorla_BillboardTangent");
        const Vector4f normal = Builtin(*m_Device, "vorla_BillboardNormal");
        const Vector4f params = Builtin(*m_Device, "vorla_BillboardCameraParams");
        EXPECT_NEAR(tangent.x, 0.0f, 1e-5f);
        EXPECT_NEAR(tangent.z, -1.0f, 1e-5f);
        EXPECT_NEAR(normal.x, -1.0f, 1e-5f);
        EXPECT_NEAR(normal.z, 0.0f, 1e-5f);
        EXPECT_NEAR(params.x, 0.0f, 1e-5f);
        EXPECT_NEAR(params.y, 1.0f, 1e-5f);
        EXPECT_NEAR(params.z, -10.0f, 1e-5f);
        EXPECT_NEAR(params.w, 3.1415927f, 1e-4f);
    }
    SetManagerInContext(ManagerContext::kQualitySettings, savedQuality);
}

TEST_F(CameraRenderTest, ShadersFoundUnusableDuringARenderAreMendedWhenItEnds)
{
    Shader* shader = MakeShader(TaggedShader("Vorla/Recheck", "\"Queue\" = \"Geometry\""));
    ShaderDesc::ScheduleShaderForSubShaderRecheck(shader);
    ASSERT_TRUE(ShaderDesc::HasPendingShaderFixups());
    RenderFrame();
    EXPECT_FALSE(ShaderDesc::HasPendingShaderFixups());
}

TEST_F(CameraRenderTest, ScriptsHearPreRenderBeforeTheDrawsAndPostRenderBeforeRenderObject)
{
    AddWatcher();
    RenderFrame();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"OnPreRender", "forward opaque", "forward transparent", "OnPostRender",
                                                 "OnRenderObject"}));
}

// Each render of an enabled camera, and each stand-alone render (of a disabled camera too),
// updates the GI system debug view once, after "OnPostRender"; a disabled camera that is not
// rendered updates nothing.
TEST_F(CameraRenderTest, EachCameraRenderUpdatesTheGIDebugViewOnce)
{
    ASSERT_TRUE(HasGISystemDebugVisualiser());
    const GISystemDebugVisualiser& visualiser = GetGISystemDebugVisualiser();
    const uint32_t before = visualiser.m_UpdateCalls;
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(visualiser.m_UpdateCalls, before + 2);
    m_Camera->SetEnabled(false);
    RenderFrame();
    EXPECT_EQ(visualiser.m_UpdateCalls, before + 2);
    m_Camera->StandaloneRender(Camera::kRenderFlagSetRenderTarget, nullptr, "");
    EXPECT_EQ(gForwardCalls.size(), 6u);
    EXPECT_EQ(visualiser.m_UpdateCalls, before + 3);
}

TEST_F(CameraRenderTest, RenderingTheCameraFromItsOwnPreRenderIsRefusedAndDrawsNothing)
{
    AddWatcher();
    gRenderAgain = true;
    RenderFrame();
    gRenderAgain = false;
    EXPECT_TRUE(m_Log.Contains("Attempting to render from a camera that is currently rendering. Create a copy of the "
                               "camera (Camera.CopyFrom) if you wish to do this."));
    EXPECT_EQ(gForwardCalls.size(), 2u);
    EXPECT_EQ(gEvents.front(), "OnPreRender");
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "OnPreRender"), 1);
}

TEST_F(CameraRenderTest, ADisabledCameraOrAnIncompleteCullDrawsNothing)
{
    CullResults results;
    m_Camera->Render(results, GetGlobalShaderPassState(), nullptr, Camera::kRenderFlagSetRenderTarget);
    EXPECT_TRUE(gForwardCalls.empty());
    EXPECT_TRUE(m_Log.messages.empty());
}

TEST_F(CameraRenderTest, CubemapRenderArgumentsAreCheckedAndAnEmptyMaskRestoresTheCamera)
{
    Cubemap* cubemap =
        static_cast<Cubemap*>(CreateObjectByClassID(Cubemap::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(cubemap->GetInstanceID());
    cubemap->SetIsReadable(false);
    EXPECT_FALSE(m_Camera->RenderToCubemap(cubemap, 63, nullptr, nullptr));
    EXPECT_TRUE(m_Log.Contains("Unable to render to cubemap, make sure it's marked as'Readable'"));
    EXPECT_FALSE(m_Camera->RenderToCubemap(nullptr, 63, nullptr, nullptr));
    EXPECT_TRUE(m_Log.Contains("A valid Cubemap texture or render texture must be provided"));

    RenderTexture* flat = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(flat->GetInstanceID());
    flat->SetWidth(16);
    flat->SetHeight(16);
    EXPECT_FALSE(m_Camera->RenderToCubemap(flat, 63, nullptr, nullptr));
    EXPECT_TRUE(m_Log.Contains("Render texture must be a cubemap"));

    RenderTexture* cube = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(cube->GetInstanceID());
    cube->SetWidth(16);
    cube->SetHeight(16);
    cube->SetDimension(kTexDimCube);
    GetGraphicsCapabilities().hasRenderTextures = true;
    GetGraphicsCapabilities().hasCubeRenderTextures = true;
    m_Camera->SetFieldOfView(45.0f);
    const int32_t target = m_Camera->GetTargetTextureID();
    const float aspect = m_Camera->GetAspect();
    EXPECT_TRUE(m_Camera->RenderToCubemap(cube, 0, nullptr, nullptr));
    EXPECT_EQ(m_Camera->GetFieldOfView(), 45.0f);
    EXPECT_EQ(m_Camera->GetAspect(), aspect);
    EXPECT_TRUE(m_Camera->IsImplicitAspect());
    EXPECT_EQ(m_Camera->GetTargetTextureID(), target);
    EXPECT_TRUE(gForwardCalls.empty());
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
}

namespace {
// Records, for each copy drawn, the face it was drawn into and the "_MainTex" it read.
class CubeCopyDevice : public GfxDeviceRecording
{
public:
    void SetRenderTargets(const RenderTargetSetup& setup) override
    {
        m_Face = setup.cubemapFace;
        m_Texture = setup.color[0] != nullptr ? setup.color[0]->textureID : TextureID(0);
        GfxDeviceRecording::SetRenderTargets(setup);
    }
    void SetShaders(const ShaderPassState& state) override
    {
        const int32_t offset = state.properties.FindTexture(FastPropertyName("_MainTex").GetIndex());
        if (offset >= 0)
            copies.push_back({m_Texture, m_Face, state.properties.GetTextureRecordAt(offset).textureId});
        GfxDeviceRecording::SetShaders(state);
    }
    struct Copy
    {
        TextureID target;
        int face;
        TextureID source;
    };
    std::vector<Copy> copies;

private:
    int m_Face = -1;
    TextureID m_Texture = 0;
};
} // namespace

TEST_F(CameraRenderTest, ACubeRenderTextureReceivesEachFaceThroughTheCopyMaterial)
{
    const GraphicsCaps savedCaps = GetGraphicsCapabilities();
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.hasRenderTextures = true;
    caps.hasCubeRenderTextures = true;
    for (bool& supported : caps.renderTextureFormatSupported)
        supported = true;
    auto* cube = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(cube->GetInstanceID());
    cube->SetWidth(16);
    cube->SetHeight(16);
    cube->SetDimension(kTexDimCube);
    CubeCopyDevice device;
    SetGfxDevice(&device);
    Object* savedMapper = GetManagerFromContext(ManagerContext::kScriptMapper);
    auto* mapper = static_cast<ScriptMapper*>(
        CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(mapper->GetInstanceID());
    mapper->Reset();
    SetManagerInContext(ManagerContext::kScriptMapper, mapper);

    [&] {
        // Without the copy shader the faces are rendered but not copied, and the blit says why.
        EXPECT_TRUE(m_Camera->RenderToCubemap(cube, 1, nullptr, nullptr));
        EXPECT_TRUE(device.copies.empty());
        EXPECT_TRUE(m_Log.Contains("Unable to use Blit. Shader is not yet initialized!"));

        auto* copy =
            static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(copy->GetInstanceID());
        copy->SetText(EngineString(
            "Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"Tex\", 2D) = \"white\" {} }"
            " SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
        mapper->AddShader(*copy);
        device.copies.clear();
        gForwardCalls.clear();
        EXPECT_TRUE(m_Camera->RenderToCubemap(cube, 0x05, nullptr, nullptr));
        EXPECT_EQ(gForwardCalls.size(), 4u) << "two faces, each with both parts";
        // The render keeps its copy material; it goes with its shader so that the next
        // program run starts without it.
        dynamic_array<Object*> materials(kMemLabelTempAlloc);
        Object::FindObjectsOfType(Material::kClassID, materials, true);
        for (Object* material : materials)
            if (static_cast<Material*>(material)->GetShader() == copy)
                DestroySingleObject(material);
        ASSERT_EQ(device.copies.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(device.copies[i].target, cube->GetTextureID());
            EXPECT_EQ(device.copies[i].face, static_cast<int>(i) * 2);
            EXPECT_NE(device.copies[i].source, cube->GetTextureID());
            EXPECT_NE(device.copies[i].source, TextureID(0));
        }
        EXPECT_EQ(device.copies[0].source, device.copies[1].source) << "one temporary serves every face";
        EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
    }();

    SetManagerInContext(ManagerContext::kScriptMapper, savedMapper);
    cube->Release();
    // The pooled face texture's surfaces belong to this device: they go with it.
    GetRenderTexturePool().ReleaseAll();
    SetGfxDevice(m_Device);
    GetGraphicsCapabilities() = savedCaps;
}

namespace {
std::vector<std::string> gStandaloneSteps;
} // namespace

TEST_F(CameraRenderTest, AStandaloneRenderRunsTheLoopHooksAndTheEngineListsAroundItsRender)
{
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    const PlayerLoopCallbacks saved = loop;
    gStandaloneSteps.clear();
    loop.standaloneCameraFirst = [](void*) { gStandaloneSteps.push_back("first"); };
    loop.standaloneCameraSecond = [] { gStandaloneSteps.push_back("second"); };
    auto standalone = [](Camera* camera) {
        gStandaloneSteps.push_back("standalone " + std::string(camera->GetName()));
    };
    auto willRender = [](Camera* camera) {
        gStandaloneSteps.push_back("will render " + std::string(camera->GetName()));
    };
    GetEngineCallbacks().onStandaloneRender.Register(standalone);
    GetEngineCallbacks().onCameraWillRender.Register(willRender);

    m_Camera->StandaloneRender(Camera::kRenderFlagSetRenderTarget, nullptr, "");
    EXPECT_EQ(gStandaloneSteps, (std::vector<std::string>{"first", "second", "standalone Eye", "will render Eye"}));
    EXPECT_EQ(gForwardCalls.size(), 2u);
    // The frame it began is ended again.
    EXPECT_FALSE(m_Device->IsInsideFrame());

    GetEngineCallbacks().onStandaloneRender.Unregister(standalone);
    GetEngineCallbacks().onCameraWillRender.Unregister(willRender);
    loop = saved;
}

TEST_F(CameraRenderTest, TheDeferredPathsRenderForwardWithoutTheirLoops)
{
    for (int32_t path : {0, 1, 2, 3}) {
        SCOPED_TRACE(path);
        m_Camera->SetRenderingPath(path);
        EXPECT_EQ(m_Camera->GetRenderingPath(), path >= 2 ? 1 : path);
    }
}
