// Materials, property blocks and renderers as a script in a loaded "level0" uses them from
// its Update in the player loop.
#include <gtest/gtest.h>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/testing/GLESTestHelpers.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"
#include "Scripting/VorlaEngine/tests/TestRenderer.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestScriptRenderer)

namespace VorlaEngine {
using EngineApiObjects::Probe;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;

namespace {

// Materials build their device states on the recording device.
class ScriptRendering : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        ProbeLevelTest::SetUp();
    }
    void TearDown() override
    {
        ProbeLevelTest::TearDown();
        SetGfxDevice(m_Previous);
    }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
};

// A shader declaring the main colour and texture, and a tint.
::Shader* MakeShader()
{
    ::Shader* shader =
        static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    EXPECT_TRUE(shader->SetText(
        EngineString("Shader \"Vorla/Tinted\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1)"
                     " _Tint (\"Tint\", Color) = (0.5, 0.25, 1, 1) _MainTex (\"Tex\", 2D) = \"white\" {} }"
                     " SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }")));
    return shader;
}

// A 4x4 texture on the device, found by its texture id.
::Texture2D* MakeTexture()
{
    ::Texture2D* texture = static_cast<::Texture2D*>(
        CreateObjectByClassID(::Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1, 0));
    texture->UploadTexture(true);
    return texture;
}

template <class T> Ref<T> WrapperOf(::Object* object)
{
    return static_cast<T*>(GetManagedWrapper(object));
}

void ExpectColor(Color expected, Color actual)
{
    EXPECT_FLOAT_EQ(expected.r, actual.r);
    EXPECT_FLOAT_EQ(expected.g, actual.g);
    EXPECT_FLOAT_EQ(expected.b, actual.b);
    EXPECT_FLOAT_EQ(expected.a, actual.a);
}

int gPreRenders = 0;
Ref<Camera> gRendered;

void CountPreRender(Ref<Camera> camera)
{
    ++gPreRenders;
    gRendered = camera;
}

} // namespace

TEST_F(ScriptRendering, CameraPropertiesAndThePreRenderEvent)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        ::GameObject& gameObject = *static_cast<::GameObject*>(probe.get_gameObject()->GetNativeObjectPtr());
        ::Camera* native = static_cast<::Camera*>(AddComponent(gameObject, ::Camera::kClassID));
        ASSERT_NE(nullptr, native);
        Ref<Camera> camera = WrapperOf<Camera>(native);
        ASSERT_TRUE(camera.Get() != nullptr);
        camera->set_backgroundColor(Color(0, 0, 1, 1));
        ExpectColor(Color(0, 0, 1, 1), camera->get_backgroundColor());
        camera->set_orthographic(true);
        camera->set_orthographicSize(2.5f);
        EXPECT_TRUE(camera->get_orthographic());
        EXPECT_FLOAT_EQ(2.5f, camera->get_orthographicSize());
        camera->set_clearFlags(2);
        EXPECT_EQ(2, camera->get_clearFlags());
        camera->set_cullingMask(-1);
        EXPECT_EQ(-1, camera->get_cullingMask());
        camera->set_nearClipPlane(0.5f);
        camera->set_farClipPlane(50.0f);
        EXPECT_FLOAT_EQ(0.5f, camera->get_nearClipPlane());
        EXPECT_FLOAT_EQ(50.0f, camera->get_farClipPlane());
        EXPECT_TRUE(Object::op_Equality(Camera::get_main(), nullptr)) << "the probe is not tagged MainCamera";
        EXPECT_EQ(1, Camera::get_allCamerasCount());

        // The engine finds the event's raiser by name and calls it with the camera, as a
        // render does.
        const EngineScriptingClasses& engine = GetEngineScriptingClasses();
        auto raise = [&](const void* method) {
            ScriptingMethodPtr function = engine.Method(method);
            ASSERT_NE(nullptr, function);
            ScriptingInvocation invocation(function);
            invocation.m_Arguments.PushObject(GetManagedWrapper(native));
            ScriptingObjectPtr exception = nullptr;
            invocation.Call(&exception);
            EXPECT_EQ(nullptr, exception);
        };
        gPreRenders = 0;
        Camera::GetStatics().onPreRender = TarnicNewStaticDelegate<Camera::CameraCallback, &CountPreRender>();
        raise(engine.camera_FireOnPreRender);
        EXPECT_EQ(1, gPreRenders);
        EXPECT_TRUE(Object::op_Equality(gRendered, camera));
        raise(engine.camera_FireOnPreCull);
        raise(engine.camera_FireOnPostRender);
        EXPECT_EQ(1, gPreRenders) << "the other events have no handler";
        Camera::GetStatics().onPreRender = nullptr;
        raise(engine.camera_FireOnPreRender);
        EXPECT_EQ(1, gPreRenders);
        gRendered = nullptr;
        Object::DestroyImmediate(camera);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { camera->get_depth(); }));
    });
}

TEST_F(ScriptRendering, MaterialValuesAndPropertyIds)
{
    ::Shader* shader = MakeShader();
    ::Texture2D* texture = MakeTexture();
    LoadProbes();
    InUpdate([&](Probe&) {
        EXPECT_EQ(-1, Shader::PropertyToID(nullptr));
        const int32_t tint = Shader::PropertyToID(Text("_Tint"));
        EXPECT_NE(-1, tint);
        EXPECT_EQ(tint, Shader::PropertyToID(Text("_Tint")));

        Ref<Material> material = TarnicNew<Material>(WrapperOf<Shader>(shader));
        EXPECT_TRUE(Object::op_Equality(material->get_shader(), WrapperOf<Shader>(shader)));
        ExpectColor(Color(1, 1, 1, 1), material->get_color());
        material->set_color(Color(0.25f, 0.5f, 0.75f, 1));
        ExpectColor(Color(0.25f, 0.5f, 0.75f, 1), material->GetColor(Text("_Color")));
        // A vector is stored as a colour.
        material->SetVector(Text("_Tint"), Vector4(2, -1, 0.5f, 3));
        ExpectColor(Color(2, -1, 0.5f, 3), material->GetColor(tint));
        EXPECT_TRUE(material->HasProperty(Text("_Tint")));
        EXPECT_FALSE(material->HasProperty(Text("_Missing")));

        material->set_mainTexture(WrapperOf<Texture>(texture));
        EXPECT_TRUE(Object::op_Equality(material->get_mainTexture(), WrapperOf<Texture>(texture)));
        Ref<Material> copy = TarnicNew<Material>(material);
        ExpectColor(Color(2, -1, 0.5f, 3), copy->GetColor(tint));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { TarnicNew<Material>(Ref<Shader>()); }));

        Ref<Texture> managedTexture = WrapperOf<Texture>(texture);
        EXPECT_EQ(texture->GetDataWidth(), managedTexture->get_width());
        EXPECT_EQ("System.Exception: not implemented", Thrown([&] { managedTexture->set_width(1); }));
        EXPECT_EQ("System.Exception: not implemented", Thrown([&] { managedTexture->set_height(1); }));
        Object::DestroyImmediate(copy);
        Object::DestroyImmediate(material);
    });
    DestroySingleObject(texture);
    DestroySingleObject(shader);
}

TEST_F(ScriptRendering, WarmingUpEveryShaderFromAScript)
{
    ::Shader* shader = MakeShader();
    LoadProbes();
    m_Device.SetRendererCode(kGfxRendererOpenGLES3x);
    InUpdate([&](Probe&) {
        m_Device.ClearEntries();
        ConsoleCapture console;
        Shader::WarmupAllShaders();
        std::string summary;
        for (const std::string& line : console.Lines())
            summary = line.rfind("Shader warmup: ", 0) == 0 ? line : summary;
        EXPECT_NE(std::string::npos, summary.find(" shaders ")) << "the warm-up reports what it drew";
        EXPECT_NE(0u, summary.find("Shader warmup: 0 shaders")) << summary;
    });
    DestroySingleObject(shader);
}

TEST_F(ScriptRendering, RendererMaterialSlotsSortingAndPropertyBlocks)
{
    ::Shader* shader = MakeShader();
    ::Texture2D* texture = MakeTexture();
    LoadProbes();
    InUpdate([&](Probe& probe) {
        ::GameObject& gameObject = *static_cast<::GameObject*>(probe.get_gameObject()->GetNativeObjectPtr());
        ::Renderer* native = static_cast<::Renderer*>(AddComponent(gameObject, TestScriptRenderer::kClassID));
        ASSERT_NE(nullptr, native);
        Ref<Renderer> renderer = WrapperOf<Renderer>(native);
        ASSERT_TRUE(renderer.Get() != nullptr);

        renderer->set_sortingOrder(40000);
        EXPECT_EQ(-25536, renderer->get_sortingOrder());
        renderer->set_sortingOrder(-3);
        EXPECT_EQ(-3, renderer->get_sortingOrder());

        EXPECT_TRUE(Object::op_Equality(renderer->get_sharedMaterial(), nullptr));
        renderer->set_sharedMaterial(nullptr);
        EXPECT_EQ(1, native->GetMaterialCount()) << "null leaves one empty slot";
        EXPECT_TRUE(Object::op_Equality(renderer->get_sharedMaterial(), nullptr));
        Ref<Material> material = TarnicNew<Material>(WrapperOf<Shader>(shader));
        renderer->set_sharedMaterial(material);
        EXPECT_TRUE(Object::op_Equality(renderer->get_sharedMaterial(), material));
        renderer->set_enabled(false);
        EXPECT_FALSE(renderer->get_enabled());
        renderer->set_enabled(true);
        EXPECT_TRUE(renderer->get_enabled());

        const int32_t mainTex = Shader::PropertyToID(Text("_MainTex"));
        Ref<MaterialPropertyBlock> block = TarnicNew<MaterialPropertyBlock>();
        EXPECT_TRUE(Object::op_Equality(block->GetTexture(mainTex), nullptr)) << "an unset texture reads null";
        block->SetTexture(mainTex, WrapperOf<Texture>(texture));
        EXPECT_TRUE(Object::op_Equality(block->GetTexture(mainTex), WrapperOf<Texture>(texture)));
        EXPECT_EQ("System.ArgumentException: texture is null", Thrown([&] { block->SetTexture(mainTex, nullptr); }));
        // The texture is tested before the block, so a null block reports the texture.
        MaterialPropertyBlock* none = nullptr;
        auto setTexture = [&] {
            typedef void (*Native)(MaterialPropertyBlock*, int32_t, ::Texture*);
            TARNIC_ICALL(Native, "VorlaEngine.MaterialPropertyBlock::SetTexture(System.Int32,VorlaEngine.Texture)")
            (none, mainTex, nullptr);
        };
        EXPECT_EQ("System.ArgumentException: texture is null", Thrown(setTexture));

        block->SetColor(Text("_Color"), Color(1, 0, 0, 1));
        renderer->SetPropertyBlock(block);
        // The renderer holds its own copy: the block can go, twice over.
        block->DestroyBlock();
        EXPECT_EQ(nullptr, block->m_Ptr);
        block->DestroyBlock();
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { block->SetFloat(mainTex, 1.0f); }));
        renderer->SetPropertyBlock(nullptr);
        renderer->SetPropertyBlock(block);

        Object::DestroyImmediate(renderer);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { renderer->get_sortingOrder(); }));
        Object::DestroyImmediate(material);
    });
    DestroySingleObject(texture);
    DestroySingleObject(shader);
}

} // namespace VorlaEngine
