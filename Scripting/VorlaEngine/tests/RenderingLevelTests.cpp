// Materials, property blocks and renderers as a script in a loaded "level0" uses them from
// its Update in the player loop.
#include <gtest/gtest.h>

#include <limits>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/GLESTestHelpers.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Gradient.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"
#include "Scripting/VorlaEngine/tests/ScriptQuad.h"
#include "Scripting/VorlaEngine/tests/TestRenderer.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestScriptRenderer)

namespace VorlaEngine::rendering_level_tests {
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

TEST_F(ScriptRendering, ScriptsSwitchMaterialAndGlobalKeywords)
{
    ::Shader* shader = MakeShader();
    LoadProbes();
    const bool ownState = GetGlobalShaderPassStatePtr() == nullptr;
    if (ownState)
        CreateGlobalShaderPassState();
    ShaderKeywordSet& global = GetGlobalShaderPassState().keywords;
    const int fog = GetShaderKeywordIndex("VORLA_SCRIPT_FOG");
    InUpdate([&](Probe&) {
        Ref<Material> material = TarnicNew<Material>(WrapperOf<Shader>(shader));
        Ref<Material> other = TarnicNew<Material>(WrapperOf<Shader>(shader));
        auto* native = static_cast<::Material*>(material->m_NativeObject);
        material->EnableKeyword(Text("VORLA_GLOW"));
        material->EnableKeyword(Text("VORLA_DIM"));
        material->DisableKeyword(Text("VORLA_DIM"));
        material->EnableKeyword(nullptr); // names no keyword
        EXPECT_EQ("VORLA_GLOW", std::string(native->GetShaderKeywords().c_str()));
        // A copy keeps the keywords; other materials have their own.
        Ref<Material> copy = TarnicNew<Material>(material);
        EXPECT_EQ("VORLA_GLOW",
                  std::string(static_cast<::Material*>(copy->m_NativeObject)->GetShaderKeywords().c_str()));
        EXPECT_EQ("", std::string(static_cast<::Material*>(other->m_NativeObject)->GetShaderKeywords().c_str()));

        Shader::EnableKeyword(Text("VORLA_SCRIPT_FOG"));
        EXPECT_TRUE(global.IsEnabled(fog));
        Shader::DisableKeyword(nullptr);
        EXPECT_TRUE(global.IsEnabled(fog));
        Object::DestroyImmediate(copy);
        Object::DestroyImmediate(other);
        Object::DestroyImmediate(material);
        // A destroyed material has no keywords to switch.
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { material->EnableKeyword(Text("VORLA_GLOW")); }));
    });
    // The global set keeps its keyword across frames until a script clears it.
    Frame();
    EXPECT_TRUE(global.IsEnabled(fog));
    InUpdate([&](Probe&) { Shader::DisableKeyword(Text("VORLA_SCRIPT_FOG")); });
    EXPECT_FALSE(global.IsEnabled(fog));
    if (ownState)
        DestroyGlobalShaderPassState();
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

TEST_F(ScriptRendering, CameraRaycastsFrustumPlanesAndPlaneTests)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        ::GameObject& gameObject = *static_cast<::GameObject*>(probe.get_gameObject()->GetNativeObjectPtr());
        ::Camera* native = static_cast<::Camera*>(AddComponent(gameObject, ::Camera::kClassID));
        ASSERT_NE(nullptr, native);
        Ref<Camera> camera = WrapperOf<Camera>(native);

        // No physics module: nothing is hit, and degenerate rays are refused before asking.
        Ray zeroDirection = {};
        Ray forward(Vector3(0, 0, 0), Vector3(0, 0, 1));
        EXPECT_TRUE(Object::op_Equality(camera->RaycastTry(zeroDirection, 10.0f, -1), nullptr));
        EXPECT_TRUE(Object::op_Equality(camera->RaycastTry(forward, 0.0f, -1), nullptr));
        EXPECT_TRUE(Object::op_Equality(camera->RaycastTry2D(forward, 10.0f, -1), nullptr));

        Ref<Array<Ref<Camera>>> cameras = Array<Ref<Camera>>::New(3);
        cameras->Data()[2] = camera;
        EXPECT_EQ(1, Camera::GetAllCameras(cameras));
        EXPECT_TRUE(Object::op_Equality(cameras->Data()[0], camera));
        EXPECT_TRUE(cameras->Data()[2] == nullptr) << "surplus elements are cleared";
        Ref<RenderTexture> target = TarnicNew<RenderTexture>(16, 16, 0, 0);
        camera->set_targetTexture(target);
        EXPECT_TRUE(Object::op_Equality(camera->get_targetTexture(), target));
        camera->set_targetTexture(nullptr);
        EXPECT_TRUE(Object::op_Equality(camera->get_targetTexture(), nullptr));
        Object::DestroyImmediate(target);

        // Looking down +z from the origin: left, right, bottom, top, near, far, normals inwards.
        camera->set_orthographic(false);
        camera->set_fieldOfView(60.0f);
        camera->set_nearClipPlane(0.5f);
        camera->set_farClipPlane(100.0f);
        Ref<Array<Plane>> planes = GeometryUtility::CalculateFrustumPlanes(camera);
        ASSERT_EQ(6, planes->GetLength());
        const Plane* p = planes->Data();
        EXPECT_GT(p[0].normal.x, 0.0f);
        EXPECT_LT(p[1].normal.x, 0.0f);
        EXPECT_GT(p[2].normal.y, 0.0f);
        EXPECT_LT(p[3].normal.y, 0.0f);
        EXPECT_NEAR(1.0f, p[4].normal.z, 1e-4f);
        EXPECT_NEAR(-0.5f, p[4].distance, 1e-3f);
        EXPECT_NEAR(-1.0f, p[5].normal.z, 1e-4f);
        EXPECT_NEAR(100.0f, p[5].distance, 1e-2f);
        EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds(Vector3(0, 0, 10), Vector3(1, 1, 1))));
        EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, Bounds(Vector3(0, 0, -10), Vector3(1, 1, 1))));
        EXPECT_EQ(0u, Thrown([&] {
                          GeometryUtility::CalculateFrustumPlanes(Ref<Camera>());
                      }).find("System.NullReferenceException: "));
        EXPECT_EQ("System.ArgumentException: The plane array must hold 6 planes.", Thrown([&] {
                      GeometryUtility::Internal_ExtractPlanes(Array<Plane>::New(5), camera->get_projectionMatrix());
                  }));
        EXPECT_EQ("System.ArgumentException: The plane array must hold 6 planes.",
                  Thrown([&] { GeometryUtility::Internal_ExtractPlanes(nullptr, camera->get_projectionMatrix()); }));

        // Every plane is tested, also past the 32nd; a null array tests none.
        const Bounds box(Vector3(0, 0, 0), Vector3(2, 2, 2));
        EXPECT_TRUE(GeometryUtility::TestPlanesAABB(nullptr, box));
        Ref<Array<Plane>> many = Array<Plane>::New(40);
        for (int i = 0; i < 40; ++i) {
            many->Data()[i].normal = Vector3(0, 1, 0);
            many->Data()[i].distance = 100.0f;
        }
        EXPECT_TRUE(GeometryUtility::TestPlanesAABB(many, box));
        many->Data()[39].distance = -100.0f;
        EXPECT_FALSE(GeometryUtility::TestPlanesAABB(many, box));
        Object::DestroyImmediate(camera);
    });
}

TEST_F(ScriptRendering, GradientsEvaluateInFixedPointAndRefuseTooManyKeys)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Ref<Gradient> gradient = TarnicNew<Gradient>();
        for (float time : {0.0f, 0.3f, 1.0f})
            ExpectColor(Color(1, 1, 1, 1), gradient->Evaluate(time));

        Ref<Array<GradientColorKey>> colors = Array<GradientColorKey>::New(2);
        colors->Data()[0] = GradientColorKey(Color(1, 0, 0, 1), 0.0f);
        colors->Data()[1] = GradientColorKey(Color(0, 0, 1, 1), 1.0f);
        Ref<Array<GradientAlphaKey>> alphas = Array<GradientAlphaKey>::New(2);
        alphas->Data()[0] = GradientAlphaKey(1.0f, 0.0f);
        alphas->Data()[1] = GradientAlphaKey(1.0f, 1.0f);
        gradient->SetKeys(colors, alphas);
        ExpectColor(Color(127.0f / 255.0f, 0, 127.0f / 255.0f, 1), gradient->Evaluate(0.5f));
        ExpectColor(Color(1, 0, 0, 1), gradient->Evaluate(-2.0f));
        ExpectColor(Color(1, 0, 0, 1), gradient->Evaluate(std::numeric_limits<float>::quiet_NaN()));
        ExpectColor(Color(0, 0, 1, 1), gradient->Evaluate(1.0f));

        {
            LogCapture log;
            Ref<Array<GradientColorKey>> tooMany = Array<GradientColorKey>::New(9);
            for (int i = 0; i < 9; ++i)
                tooMany->Data()[i] = GradientColorKey(Color(0, 1, 0, 1), static_cast<float>(i) / 8.0f);
            gradient->SetKeys(tooMany, alphas);
            EXPECT_TRUE(log.Contains("Max number of color keys is 8 (given 9)"));
            gradient->SetKeys(colors, nullptr);
            EXPECT_TRUE(log.Contains("SetKeys: Invalid input AlphaKey array"));
        }
        // Refused keys change nothing.
        ExpectColor(Color(127.0f / 255.0f, 0, 127.0f / 255.0f, 1), gradient->Evaluate(0.5f));

        gradient->Cleanup();
        EXPECT_EQ(nullptr, gradient->m_Ptr);
        gradient->Cleanup();
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { gradient->Evaluate(0.5f); }));
    });
}

TEST_F(ScriptRendering, ScriptTexturesRenderTexturesAndSprites)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Ref<Texture2D> texture = TarnicNew<Texture2D>(4, 4);
        ::Texture2D* native = static_cast<::Texture2D*>(texture->GetNativeObjectPtr());
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(5, native->GetTextureFormat());
        EXPECT_GT(native->GetTextureData()->GetMipCount(), 1) << "mipmapped";
        EXPECT_EQ(1, native->GetStoredColorSpace()) << "sRGB";
        EXPECT_EQ(4, texture->get_width());
        EXPECT_EQ("VorlaEngine.VorlaException: Failed to create texture because of invalid parameters.",
                  Thrown([&] { TarnicNew<Texture2D>(20000, 4); }));

        // A texture that is not readable refuses its pixel calls before any work.
        native->SetName("Pixels");
        native->SetIsReadable(false);
        const std::string notReadable =
            "VorlaEngine.VorlaException: Texture 'Pixels' is not readable, the texture memory can not be accessed "
            "from scripts. Mark the texture readable when it is built.";
        EXPECT_EQ(notReadable, Thrown([&] { texture->GetPixelBilinear(0.5f, 0.5f); }));
        EXPECT_EQ(notReadable, Thrown([&] { texture->SetPixels(0, 0, 1, 1, nullptr); }));
        EXPECT_EQ(notReadable, Thrown([&] { texture->LoadRawTextureData(nullptr); }));
        EXPECT_EQ(notReadable, Thrown([&] { texture->Apply(); }));
        native->SetIsReadable(true);
        {
            LogCapture log;
            texture->LoadRawTextureData(Array<uint8_t>::New(0));
            EXPECT_TRUE(log.Contains("No texture data provided to LoadRawTextureData"));
        }
        EXPECT_EQ("VorlaEngine.VorlaException: LoadRawTextureData: not enough data provided (will result in overread).",
                  Thrown([&] { texture->LoadRawTextureData(Array<uint8_t>::New(3)); }));

        // Sprites: a rect to the edge works; one pixel beyond, or starting left of it, throws.
        Ref<Sprite> sprite = Sprite::Create(texture, Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f), 100.0f);
        ASSERT_TRUE(sprite.Get() != nullptr);
        EXPECT_FLOAT_EQ(4.0f, sprite->get_rect().width);
        EXPECT_FLOAT_EQ(100.0f, sprite->get_pixelsPerUnit());
        EXPECT_TRUE(Object::op_Equality(sprite->get_texture(), texture));
        EXPECT_TRUE(Object::op_Equality(Sprite::Create(nullptr, Rect(0, 0, 4, 4), Vector2(0, 0)), nullptr));
        EXPECT_EQ("System.ArgumentException: Could not create sprite (1.000000, 0.000000, 4.000000, 4.000000) from a "
                  "4x4 texture.",
                  Thrown([&] { Sprite::Create(texture, Rect(1, 0, 4, 4), Vector2(0, 0)); }));
        EXPECT_EQ("System.ArgumentException: Could not create sprite (-1.000000, 0.000000, 2.000000, 2.000000) from "
                  "a 4x4 texture.",
                  Thrown([&] { Sprite::Create(texture, Rect(-1, 0, 2, 2), Vector2(0, 0)); }));
        Vector2 minSize = Sprites::DataUtility::GetMinSize(sprite);
        EXPECT_FLOAT_EQ(0.0f, minSize.x);

        // Depth bits: 16 is 16-bit, 24 and 32 are 24-bit with stencil.
        Ref<RenderTexture> target = TarnicNew<RenderTexture>(32, 16, 16, 0);
        ::RenderTexture* rt = static_cast<::RenderTexture*>(target->GetNativeObjectPtr());
        ASSERT_NE(nullptr, rt);
        EXPECT_EQ(32, target->get_width());
        EXPECT_EQ(16, target->get_height());
        EXPECT_EQ(1, rt->GetDepthFormat());
        for (int32_t bits : {24, 32}) {
            target->set_depth(bits);
            EXPECT_EQ(2, rt->GetDepthFormat()) << bits;
        }
        target->set_depth(0);
        EXPECT_EQ(0, rt->GetDepthFormat());
        EXPECT_FALSE(rt->GetSRGBReadWrite()) << "a gamma project reads and writes linearly";
        Object::DestroyImmediate(target);
        Object::DestroyImmediate(sprite);
        Object::DestroyImmediate(texture);
    });
}

TEST_F(ScriptRendering, SpriteRendererSpriteAndColourAndBlitRefusals)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        ::GameObject& gameObject = *static_cast<::GameObject*>(probe.get_gameObject()->GetNativeObjectPtr());
        auto* native = static_cast<::SpriteRenderer*>(AddComponent(gameObject, ::SpriteRenderer::kClassID));
        ASSERT_NE(nullptr, native);
        Ref<SpriteRenderer> renderer =
            TarnicIsInst<SpriteRenderer>(static_cast<TarnicObject*>(GetManagedWrapper(native)));
        ASSERT_TRUE(renderer.Get() != nullptr) << "the engine's sprite renderer is wrapped by its own class";
        EXPECT_TRUE(Object::op_Equality(renderer->get_sprite(), nullptr));

        Ref<Texture2D> texture = TarnicNew<Texture2D>(4, 4);
        Ref<Sprite> sprite = Sprite::Create(texture, Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f));
        renderer->set_sprite(sprite);
        EXPECT_EQ(sprite->GetInstanceID(), native->GetSprite());
        EXPECT_TRUE(Object::op_Equality(renderer->get_sprite(), sprite));
        renderer->set_color(Color(0.25f, 0.5f, 0.75f, 0.5f));
        ExpectColor(Color(0.25f, 0.5f, 0.75f, 0.5f), renderer->get_color());
        EXPECT_FLOAT_EQ(0.75f, native->GetColor().b) << "stored as given";
        renderer->set_sprite(nullptr);
        EXPECT_EQ(0, native->GetSprite());
        EXPECT_TRUE(Object::op_Equality(renderer->get_sprite(), nullptr));
        // A sprite that is gone reads as null.
        renderer->set_sprite(sprite);
        Object::DestroyImmediate(sprite);
        EXPECT_TRUE(Object::op_Equality(renderer->get_sprite(), nullptr));

        // The material is tested before anything is drawn.
        Ref<RenderTexture> target = TarnicNew<RenderTexture>(4, 4, 0, 0);
        EXPECT_EQ("System.ArgumentException: material is null",
                  Thrown([&] { Graphics::Blit(texture, target, Ref<Material>()); }));
        EXPECT_EQ("System.ArgumentException: material is null",
                  Thrown([&] { Graphics::Blit(texture, target, Ref<Material>(), 0); }));
        Object::DestroyImmediate(target);
        Object::DestroyImmediate(texture);

        Object::DestroyImmediate(renderer);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { renderer->get_color(); }));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { renderer->set_sprite(nullptr); }));
    });
}

TEST_F(ScriptRendering, MeshChannelsIndicesAndTheirRefusals)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        Ref<Mesh> mesh = MakeScriptQuad(1.0f);
        Ref<Array<Vector3>> vertices = mesh->get_vertices();
        EXPECT_EQ(4, mesh->get_vertexCount());
        EXPECT_EQ(1, mesh->get_subMeshCount());
        Ref<Array<Vector3>> readBack = mesh->get_vertices();
        ASSERT_EQ(4, readBack->GetLength());
        EXPECT_FLOAT_EQ(1.0f, readBack->Data()[3].y);
        EXPECT_EQ(6, mesh->GetIndices(0)->GetLength());
        EXPECT_FALSE(mesh->HasChannel(-1));
        EXPECT_TRUE(mesh->HasChannel(Mesh::kVertex));

        {
            LogCapture log;
            EXPECT_EQ(0, mesh->get_normals()->GetLength()) << "a missing channel reads empty";
            EXPECT_TRUE(log.messages.empty());
            EXPECT_EQ(0, mesh->GetIndices(mesh->get_subMeshCount())->GetLength());
            EXPECT_TRUE(log.Contains("Failed getting indices. Submesh index is out of bounds."));
            Ref<List<int32_t>> list = TarnicNew<List<int32_t>>();
            mesh->SetTriangles(list, 1);
            EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh index is out of bounds."));
        }

        // A list's item array goes over whole, with the list's count as the size.
        Ref<List<Vector2>> uvs = TarnicNew<List<Vector2>>(8);
        for (int i = 0; i < 4; ++i)
            uvs->Add(Vector2(static_cast<float>(i), 0.5f));
        EXPECT_EQ(8, Mesh::ExtractArrayFromList(uvs)->GetLength());
        EXPECT_TRUE(Mesh::ExtractArrayFromList(nullptr).Get() == nullptr);
        mesh->SetUVs(1, uvs);
        Ref<Array<Vector2>> uv2 = mesh->get_uv2();
        ASSERT_EQ(4, uv2->GetLength());
        EXPECT_FLOAT_EQ(3.0f, uv2->Data()[3].x);
        {
            LogCapture log;
            mesh->SetUVs(4, uvs);
            mesh->SetUVs(-1, uvs);
            EXPECT_EQ(2u, log.messages.size()) << "a bad uv index only logs";
            EXPECT_EQ(0, mesh->get_uv()->GetLength());
        }
        EXPECT_EQ("System.ArgumentException: Invalid channel", Thrown([&] { mesh->GetChannelArray<Vector3>(9); }));

        // A mesh that is not readable logs instead of giving its data.
        ::Mesh* asset =
            static_cast<::Mesh*>(CreateObjectByClassID(::Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        asset->Reset();
        asset->SetName("Quad");
        asset->SetVertices(reinterpret_cast<const Vector3f*>(vertices->Data()), 4);
        Ref<Mesh> quad = WrapperOf<Mesh>(asset);
        asset->SetIsReadable(false);
        {
            LogCapture log;
            EXPECT_EQ(0, quad->get_vertices()->GetLength());
            EXPECT_TRUE(log.Contains("Not allowed to access vertices on mesh 'Quad'"));
            quad->PrintErrorCantAccessMesh(9);
            EXPECT_TRUE(log.Contains("Not allowed to access unknown on mesh 'Quad'"));
            EXPECT_EQ(0, quad->GetIndices(0)->GetLength());
            EXPECT_TRUE(log.Contains("Not allowed to access triangles/indices on mesh 'Quad'"));
            quad->RecalculateBounds();
            EXPECT_TRUE(log.Contains("Not allowed to call RecalculateBounds() on mesh 'Quad'"));
        }
        asset->SetIsReadable(true);

        // The filter's mesh is made once, a copy of the shared asset.
        ::GameObject& gameObject = *static_cast<::GameObject*>(probe.get_gameObject()->GetNativeObjectPtr());
        ::MeshFilter* filterNative = static_cast<::MeshFilter*>(AddComponent(gameObject, ::MeshFilter::kClassID));
        ASSERT_NE(nullptr, filterNative);
        Ref<MeshFilter> filter = WrapperOf<MeshFilter>(filterNative);
        filter->set_sharedMesh(quad);
        EXPECT_TRUE(Object::op_Equality(filter->get_sharedMesh(), quad));
        Ref<Mesh> instance = filter->get_mesh();
        EXPECT_TRUE(Object::op_Equality(filter->get_mesh(), instance));
        EXPECT_FALSE(Object::op_Equality(instance, quad));
        EXPECT_EQ("Quad Instance", EngineApiObjects::Utf8(instance->get_name()));
        EXPECT_EQ(4, instance->get_vertexCount());
        EXPECT_TRUE(Object::op_Equality(filter->get_sharedMesh(), instance));

        Object::DestroyImmediate(filter);
        Object::DestroyImmediate(instance);
        Object::DestroyImmediate(quad);
        Object::DestroyImmediate(mesh);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { mesh->get_vertexCount(); }));
    });
}

} // namespace VorlaEngine::rendering_level_tests
