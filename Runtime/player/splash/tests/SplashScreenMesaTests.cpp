#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/splash/SplashScreen.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/Texture2D.h"

namespace {

double s_MesaNow = 0.0;
double MesaTestClock()
{
    return s_MesaNow;
}

struct DrawCall
{
    Rectf rect;
    ColorRGBA tint;
};
std::vector<DrawCall> s_Draws;

// Stands in for the GUI layer's texture draw: records the call and, for the watermark,
// clears the screen red so that a later clear is seen to cover it.
void RecordDraw(const Rectf& rect, Texture* texture, const ColorRGBA& tint)
{
    s_Draws.push_back({rect, tint});
    if (std::string(texture->GetName()) == "Watermark")
        GetGfxDevice().Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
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

class SplashOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vorla-splash-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        CreatePersistentManager();
        // The built-in resources: the logo and the watermark under their table ids.
        Texture2D* logo = NewImage("Logo", 128, 64);
        Texture2D* watermark = NewImage("Watermark", 16, 8);
        const BuiltinResourceTable& table = GetBuiltinResourceTable();
        SerializedFileWriter writer(false, false);
        ASSERT_TRUE(writer.AddObject(table.Find(28, kSplashLogoName)->localID, *logo));
        ASSERT_TRUE(writer.AddObject(table.Find(28, kWatermarkName)->localID, *watermark));
        const std::string path = m_Folder + "/resources";
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(logo);
        DestroySingleObject(watermark);
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, path.c_str());

        m_Player = static_cast<PlayerSettings*>(
            CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Build = static_cast<BuildSettings*>(
            CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Player->m_ShowVorlaSplashScreen = true;
        m_Build->isDebugBuild = true;
        SetManagerInContext(ManagerContext::kPlayerSettings, m_Player);
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
        InitScreenManager();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 60);
        SetSplashClock(&MesaTestClock);
        SetSplashTextureDrawFunction(&RecordDraw);
        s_Draws.clear();
    }
    void TearDown() override
    {
        SetSplashTextureDrawFunction(nullptr);
        SetSplashClock(nullptr);
        ReleaseScreenManager();
        SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        DestroySingleObject(m_Player);
        DestroySingleObject(m_Build);
        // The logo and the watermark the splash loaded from the built-in resources.
        dynamic_array<int32_t> loaded(kMemLabelTempAlloc);
        FindInstanceIDsOfType(Texture2D::kClassID, loaded, true);
        for (int32_t id : loaded) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, "");
        DestroyPersistentManager();
        DeletePath(m_Folder.c_str());
        GLESDeviceOnMesa::TearDown();
    }
    std::string m_Folder;
    PlayerSettings* m_Player = nullptr;
    BuildSettings* m_Build = nullptr;
};

} // namespace

TEST_F(SplashOnMesa, SplashFramesClearToTheStyleBackgroundOverTheWatermark)
{
    Start();
    struct Case
    {
        int style;
        uint8_t r, g, b;
    } cases[] = {{0, 255, 255, 255}, {1, 33, 44, 55}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        m_Player->m_SplashScreenStyle = c.style;
        s_MesaNow = 10.0;
        StartSplashScreen();
        s_Draws.clear();
        s_MesaNow = 11.0;
        DrawSplashAndWatermarks();
        ASSERT_EQ(s_Draws.size(), 2u); // the watermark, then the logo
        EXPECT_EQ(s_Draws[0].rect.x, 64.0f - 16.0f - 1.0f);
        EXPECT_EQ(s_Draws[0].rect.y, 11.0f);
        EXPECT_EQ(s_Draws[0].rect.height, -8.0f);
        EXPECT_EQ(s_Draws[1].tint.a, 1.0f);
        EXPECT_TRUE(AllPixels(ReadAll(), c.r, c.g, c.b, 255));
    }

    // The last splash frame and the one after it: faded, then the watermark only.
    s_MesaNow = 13.8;
    DrawSplashAndWatermarks();
    s_Draws.clear();
    s_MesaNow = 14.0;
    DrawSplashAndWatermarks();
    ASSERT_EQ(s_Draws.size(), 2u);
    EXPECT_NEAR(s_Draws[1].tint.a, 0.648f, 0.004f); // through 8-bit colour
    s_Draws.clear();
    s_MesaNow = 14.02;
    DrawSplashAndWatermarks();
    ASSERT_EQ(s_Draws.size(), 1u);
    EXPECT_TRUE(AllPixels(ReadAll(), 255, 0, 0, 255)); // no clear covers the watermark now
}
