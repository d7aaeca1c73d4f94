// Blits and image filters on the OpenGL ES device under Mesa, with the "Hidden/BlitCopy" the
// data builder writes into "vorla default resources" and a tint shader of our own, both
// loaded through the persistent manager: a copy reads back its source's texels, and two
// filters on a camera leave both their tints in the back buffer.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Tools/data-builder/BuiltinAssets.h"

namespace {

// The source texel times "_Tint".
const char kTintProgram[] = R"(#ifdef VERTEX
attribute highp vec3 in_POSITION0;
attribute highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 v_UV;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_UV = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Tint;
varying highp vec2 v_UV;
void main() { gl_FragColor = texture2D(_MainTex, v_UV) * _Tint; }
#endif
)";

const char kTintShader[] = "Shader \"Vorla/Tint\" {\n"
                           "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {}\n"
                           "    _Tint (\"Tint\", Color) = (1, 1, 1, 1) }\n"
                           "  SubShader { Pass { ZTest Always ZWrite Off Cull Off\n"
                           "    Program \"vp\" { SubProgram { GpuProgramIndex 0 } }\n"
                           "    Program \"fp\" { SubProgram { GpuProgramIndex 1 } }\n"
                           "  } }\n"
                           "  Fallback Off\n"
                           "}\n";

Material* gTints[2] = {nullptr, nullptr};

template <int N> void TintFilter(Component*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::Blit(GetGlobalShaderPassState(), source, destination, gTints[N], -1, true, -1, Vector2f(1, 1),
                       Vector2f(0, 0));
}

class ImageFilterOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        GLESDeviceOnMesa::SetUp();
        Start();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vorla-blit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        m_OwnsPersistentManager = GetPersistentManagerPtr() == nullptr;
        CreatePersistentManager();
        m_SavedAlias = GetPersistentManager().ResolvePathAlias(kBuiltinResourcesPath).c_str();
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        m_Mapper = New<ScriptMapper>();
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        if (GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseAll();
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        gTints[0] = gTints[1] = nullptr;
        SetManagerInContext(ManagerContext::kScriptMapper, m_SavedMapper);
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, m_SavedAlias.c_str());
        CleanupShaders();
        if (m_OwnsPersistentManager)
            DestroyPersistentManager();
        GLESDeviceOnMesa::TearDown();
        SetGfxDevice(m_Previous);
        DeletePath(m_Folder.c_str());
    }

    template <class T> T* New()
    {
        T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    Shader* Load(const std::string& path, int64_t localID)
    {
        Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), localID));
        if (object != nullptr)
            m_Made.push_back(object->GetInstanceID());
        return dynamic_cast<Shader*>(object);
    }
    // The built-in copy shader, found through the script mapper.
    void LoadBlitCopy()
    {
        const std::string path = m_Folder + "/vorla default resources";
        std::string error;
        ASSERT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, path.c_str());
        const BuiltinShaderSource* source = FindBuiltinShaderSource("Hidden/BlitCopy");
        ASSERT_NE(source, nullptr);
        Shader* shader = Load(path, source->localID);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->IsSupported());
        m_Mapper->AddShader(*shader);
    }
    Shader* LoadTint()
    {
        const int64_t kLocalID = 100;
        const BuiltinShaderSource source{"Vorla/Tint", nullptr, kLocalID, kTintShader, {kTintProgram, ""}, 5};
        Shader* shader = New<Shader>();
        shader->TextAsset::SetScript(EngineString(kTintShader), false);
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(shader->GetInstanceID(), 0, kLocalID);
        const std::string path = m_Folder + "/tint.assets";
        EXPECT_TRUE(AddShaderWithBlob(writer, kLocalID, *shader, BuildBuiltinShaderBlob(source)));
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(shader);
        return Load(path, kLocalID);
    }
    std::vector<uint8_t> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    GfxDevice* m_Previous = nullptr;
    std::string m_Folder;
    std::string m_SavedAlias;
    bool m_OwnsPersistentManager = false;
    Object* m_SavedMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<int32_t> m_Made;
};

} // namespace

TEST_F(ImageFilterOnMesa, TwoTintingFiltersOnACameraLeaveBothTintsInTheBackBuffer)
{
    LogCapture log;
    LoadBlitCopy();
    Shader* tint = LoadTint();
    ASSERT_NE(tint, nullptr);
    ASSERT_TRUE(tint->IsSupported()) << (log.messages.empty() ? "" : log.messages.back());
    const int32_t tintID = FastPropertyName("_Tint").GetIndex();
    for (int i = 0; i < 2; ++i) {
        gTints[i] = Material::CreateMaterial(tint, 0);
        m_Made.push_back(gTints[i]->GetInstanceID());
    }
    gTints[0]->SetColor(tintID, ColorRGBA(1.0f, 0.5f, 1.0f, 1.0f));
    gTints[1]->SetColor(tintID, ColorRGBA(1.0f, 1.0f, 0.5f, 1.0f));

    GameObject* eye = CreateGameObjectWithTransform("Eye");
    Camera* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
    ASSERT_NE(camera, nullptr);
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
    camera->AddImageEffect(eye->GetTransform(), &TintFilter<0>, false, false);
    camera->AddImageEffect(camera, &TintFilter<1>, false, false);

    m_Device->SetRenderTargets(BackBuffer());
    m_Device->Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
    CullResults results;
    camera->Cull(results);
    camera->Render(results, GetGlobalShaderPassState(), nullptr, Camera::kRenderFlagSetRenderTarget);
    m_Device->SetRenderTargets(BackBuffer());
    const std::vector<uint8_t> pixels = ReadAll();
    for (int at : {0, 32, 63}) {
        SCOPED_TRACE(at);
        const std::vector<uint8_t> pixel = Pixel(pixels, at, at);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_NEAR(pixel[1], 128, 1);
        EXPECT_NEAR(pixel[2], 128, 1);
    }
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
    DestroyObjectImmediate(eye);
}

TEST_F(ImageFilterOnMesa, ABlitCopyOfAFourByFourTextureReadsBackItsTexels)
{
    LogCapture log;
    LoadBlitCopy();
    Texture2D* texture = New<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1, 0));
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
        texels[i * 4 + 0] = static_cast<uint8_t>(i * 16);
        texels[i * 4 + 1] = static_cast<uint8_t>(255 - i * 16);
        texels[i * 4 + 2] = static_cast<uint8_t>((i % 4) * 80);
        texels[i * 4 + 3] = 255;
    }
    ASSERT_TRUE(texture->LoadRawTextureData(texels.data(), texels.size()));
    texture->GetSettings().m_FilterMode = 0;
    texture->ApplySettings();
    texture->UploadTexture(false);

    RenderTexture* target = New<RenderTexture>();
    target->AwakeAfterLoad(4);
    target->SetWidth(4);
    target->SetHeight(4);
    target->SetDepthFormat(0);
    ASSERT_TRUE(target->Create());
    ImageFilters::BlitCopy(GetGlobalShaderPassState(), texture, target);
    // Render textures keep their rows top first on this device (their projection is turned
    // over): the copy's first row is the texture's last.
    std::vector<uint8_t> expected;
    for (int row = 3; row >= 0; --row)
        expected.insert(expected.end(), texels.begin() + row * 16, texels.begin() + row * 16 + 16);
    EXPECT_EQ(Texels(target->GetTextureID(), 4, 4), expected);
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
    EXPECT_FALSE(log.Contains("Unable to use Blit"));
}
