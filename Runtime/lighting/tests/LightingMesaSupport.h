// What the lighting tests on Mesa share: the device with a 64 x 64 screen in gamma space
// and fresh vertex declarations, a camera clearing to black, a player-loop frame read back
// by pixel, and the data builder's built-in shaders read through the persistent manager
// from a built-in resources file written into a test's folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Tools/data-builder/BuiltinAssets.h"

class LightingOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
    }
    void TearDown() override
    {
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        GLESDeviceOnMesa::TearDown();
    }
    // A camera at the position looking along +z, clearing to black; its object goes to
    // the list.
    static Camera* MakeBlackCamera(std::vector<GameObject*>& objects, const Vector3f& position)
    {
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        objects.push_back(eye);
        eye->GetTransform()->SetPosition(position);
        Camera* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        EXPECT_NE(nullptr, camera);
        if (camera != nullptr) {
            camera->SetClearFlags(Camera::kClearSolidColor);
            camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));
        }
        return camera;
    }
    static int32_t GammaSpace() { return 0; }
    // One frame of the player loop, read back from the screen.
    std::vector<uint8_t> RenderPlayerLoopFrame()
    {
        PlayerLoop();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
        m_Device->SetRenderTargets(BackBuffer());
        return ReadAll();
    }
    // The red, green and blue of a pixel of the 64 x 64 screen.
    static std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
};

// The shader of that name, tracked by the folder; null (with a test failure) when it is
// missing, does not load or is not supported by the device.
inline Shader* LoadBuiltinShader(StoredShaderFolder& files, const char* name)
{
    const std::string path = files.Path() + "/vorla default resources";
    std::string error;
    EXPECT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
    const BuiltinShaderSource* source = FindBuiltinShaderSource(name);
    EXPECT_NE(nullptr, source) << name;
    if (source == nullptr)
        return nullptr;
    Shader* shader = dynamic_cast<Shader*>(
        PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID)));
    EXPECT_NE(nullptr, shader) << name;
    if (shader == nullptr)
        return nullptr;
    files.Track(shader);
    EXPECT_TRUE(shader->IsSupported()) << name;
    return shader->IsSupported() ? shader : nullptr;
}
