// The GUI texture draw on the OpenGL ES device under Mesa: "Hidden/Internal-GUITexture"
// (a stored shader with a GLSL ES program that draws the vertex colour) found through the
// script mapper draws snapped pixel rectangles, and the start-up splash draws its logo
// through it; the pixels are read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/camera/gui/GUITexture.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/splash/SplashScreen.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/Texture2D.h"

namespace {

const char kVertexColourProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 v_Colour;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Colour = in_COLOR0; }
#endif
#ifdef FRAGMENT
in lowp vec4 v_Colour;
out lowp vec4 color;
void main() { color = v_Colour; }
#endif
)";

const char kGUIShader[] = "Shader \"Hidden/Internal-GUITexture\" {\n"
                          "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
                          "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
                          "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                          "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                          "  } }\n"
                          "}\n";

double s_Now = 0.0;
double TestClock()
{
    return s_Now;
}

uint32_t Packed(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

Texture2D* NewImage(const char* name, int width, int height)
{
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0);
    texture->SetName(name);
    return texture;
}

class GUITextureOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        InitializeStaticVertexFormats();
        m_Files.Open();
        const std::string path = m_Files.Write(
            kGUIShader, {MakeProgramEntry(4, kVertexColourProgram), MakeProgramEntry(4, "")}, "guishader.assets");
        Shader* shader = m_Files.Load(path);
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        m_Mapper = static_cast<ScriptMapper*>(
            CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Mapper->AddShader(*shader);
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
        m_Texture = NewImage("Square", 8, 8);
    }
    void TearDown() override
    {
        if (Material* material = GetGUITextureMaterial())
            DestroySingleObject(material);
        DestroySingleObject(m_Texture);
        SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
        if (m_Mapper != nullptr)
            DestroySingleObject(m_Mapper);
        m_Files.Close();
        GLESDeviceOnMesa::TearDown();
    }

    // A new frame of the dynamic geometry, as the player loop starts one, and the pixel
    // matrix of the 64 x 64 screen over a black clear.
    void PixelMatrix()
    {
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        m_Device->SetRenderTargets(BackBuffer());
        m_Device->Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        RectInt viewport;
        viewport.width = 64;
        viewport.height = 64;
        m_Device->SetViewport(viewport);
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 100.0f);
        m_Device->SetProjectionMatrix(ortho);
        m_Device->SetViewMatrix(Matrix4x4f());
        m_Device->SetWorldMatrix(Matrix4x4f());
    }

    // The columns of row 32 whose red channel is set.
    std::vector<int> RedColumns()
    {
        const std::vector<uint8_t> pixels = ReadAll();
        std::vector<int> columns;
        for (int x = 0; x < 64; ++x) {
            if (pixels[static_cast<size_t>((32 * 64 + x) * 4)] > 128)
                columns.push_back(x);
        }
        return columns;
    }

    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> values;
        for (int i = first; i <= last; ++i)
            values.push_back(i);
        return values;
    }

    StoredShaderFolder m_Files;
    ScriptMapper* m_Mapper = nullptr;
    Texture2D* m_Texture = nullptr;
};

} // namespace

TEST_F(GUITextureOnMesa, RectanglesSnapToWholePixelsAndTheSplashDrawsThroughThem)
{
    PixelMatrix();
    DrawGUITexture(Rectf(10.4f, 0.0f, 20.2f, 64.0f), m_Texture, Packed(255, 0, 0, 255), nullptr);
    EXPECT_EQ(Range(10, 30), RedColumns());
    ASSERT_NE(nullptr, GetGUITextureMaterial());

    // From -1 (off screen) to 4; a negative height flips the rectangle and still draws.
    PixelMatrix();
    DrawGUITexture(Rectf(-0.7f, 64.0f, 5.0f, -64.0f), m_Texture, Packed(255, 0, 0, 255), nullptr);
    EXPECT_EQ(Range(0, 3), RedColumns());

    // A nine-slice covers the same snapped rectangle.
    PixelMatrix();
    DrawGUITexture(Rectf(20.0f, 0.0f, 16.0f, 64.0f), m_Texture, 2, 2, 2, 2, Packed(255, 0, 0, 255), nullptr);
    EXPECT_EQ(Range(20, 35), RedColumns());
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());

    // The start-up splash draws its logo through the same path. One device for both
    // halves: the static GUI vertex format keeps the declarations of the device it met.
    Texture2D* logo = NewImage("Logo", 128, 64);
    const BuiltinResourceTable& table = GetBuiltinResourceTable();
    SerializedFileWriter writer(false, false);
    ASSERT_TRUE(writer.AddObject(table.Find(28, kSplashLogoName)->localID, *logo));
    const std::string path = m_Files.Path() + "/resources";
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    DestroySingleObject(logo);
    GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, path.c_str());
    PlayerSettings* player = static_cast<PlayerSettings*>(
        CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    player->m_ShowVorlaSplashScreen = true;
    player->m_SplashScreenStyle = 0; // light: a (17, 22, 27) logo on white
    SetManagerInContext(ManagerContext::kPlayerSettings, player);
    InitScreenManager();
    GetScreenManager().SetResolutionImmediate(64, 64, true, 60);
    SetSplashClock(&TestClock);
    SetSplashTextureDrawFunction(nullptr); // the engine's GUI texture draw

    s_Now = 1.0;
    StartSplashScreen();
    s_Now = 2.0;
    DrawSplashAndWatermarks();
    // On a screen this small the logo rectangle is wider than the screen: the tint covers
    // every pixel of the white background.
    const Rectf rect = GetSplashLogoRect(64, 64, 128, 64);
    ASSERT_LT(rect.x, 0.0f);
    EXPECT_TRUE(AllPixels(ReadAll(), 17, 22, 27, 255));

    SetSplashClock(nullptr);
    ReleaseScreenManager();
    SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
    DestroySingleObject(player);
    // The built-in images the splash loaded.
    for (const std::string& loadedPath : {std::string(kBuiltinResourcesPath), path}) {
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(loadedPath.c_str(), ids);
        for (int32_t id : ids)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
    }
    GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, "");
}
