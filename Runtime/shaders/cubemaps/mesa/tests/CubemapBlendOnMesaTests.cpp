// Cubemap blending on the OpenGL ES device under Mesa, through the "Hidden/CubeBlend" the
// data builder writes into "vorla default resources", loaded through the persistent
// manager and found through the script mapper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/cubemaps/CubemapGPUUtility.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/TextureFill.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Tools/data-builder/BuiltinAssets.h"

namespace {
class CubemapBlendOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        Start();
        CreateGlobalShaderPassState();
        m_Files.Open();
        m_Mapper = New<ScriptMapper>();
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        CleanupShaders();
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, "");
        m_Files.Close();
        DestroyGlobalShaderPassState();
        GLESDeviceOnMesa::TearDown();
        SetGfxDevice(m_Previous);
    }

    template <class T> T* New()
    {
        T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    Cubemap* SolidCube(uint8_t r, uint8_t g, uint8_t b)
    {
        Cubemap* cube = New<Cubemap>();
        EXPECT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, -1, 0));
        FillCubemap(*cube, [&](uint8_t* pixel, const Vector3f&) {
            pixel[0] = r;
            pixel[1] = g;
            pixel[2] = b;
            pixel[3] = 255;
        });
        cube->UploadTexture(false);
        return cube;
    }

    GfxDevice* m_Previous = nullptr;
    StoredShaderFolder m_Files;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(CubemapBlendOnMesa, ARedAndABlueCubemapBlendAtAQuarterOnEveryFace)
{
    LogCapture log;
    const std::string path = m_Files.Path() + "/vorla default resources";
    std::string error;
    ASSERT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
    GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, path.c_str());
    const BuiltinShaderSource* source = FindBuiltinShaderSource("Hidden/CubeBlend");
    ASSERT_NE(nullptr, source);
    Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID));
    ASSERT_NE(nullptr, object);
    m_Files.Track(object);
    Shader& shader = static_cast<Shader&>(*object);
    ASSERT_TRUE(shader.IsSupported()) << (log.messages.empty() ? "" : log.messages[0]);
    m_Mapper->AddShader(shader);

    RenderTexture* target = New<RenderTexture>();
    target->AwakeAfterLoad(4);
    target->SetDimension(kTexDimCube);
    target->SetWidth(16);
    target->SetHeight(16);
    target->SetDepthFormat(0);
    ASSERT_TRUE(target->Create());
    ASSERT_TRUE(BlendCubemaps(SolidCube(255, 0, 0), SolidCube(0, 0, 255), target, 0.25f));

    GLESApi& api = m_Device->GetApi();
    for (int face = 0; face < 6; ++face) {
        GLESName framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                      GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face),
                                      FindTextureGLES(target->GetTextureID())->name, 0);
        std::vector<uint8_t> texels(16 * 16 * 4, 0);
        api.gl.glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        api.DeleteFramebuffer(framebuffer, 0);
        for (size_t at : {size_t(0), size_t(8 * 16 + 8), size_t(16 * 16 - 1)}) {
            const uint8_t* p = &texels[at * 4];
            EXPECT_NEAR(191, p[0], 1) << "face " << face << " texel " << at;
            EXPECT_NEAR(0, p[1], 1) << "face " << face << " texel " << at;
            EXPECT_NEAR(64, p[2], 1) << "face " << face << " texel " << at;
        }
    }
    EXPECT_EQ(GL_NO_ERROR, api.gl.glGetError());
    EXPECT_FALSE(log.Contains("could not be loaded")) << "the builder's error shader loads too";
    EXPECT_FALSE(log.Contains("Unsupported"));
}
