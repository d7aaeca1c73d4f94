#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/shaders/FastPropertyName.h"
#include "Runtime/shaders/ShaderPassState.h"

namespace {
class CameraCommandBufferTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        CreateGlobalShaderPassState();
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        DestroyGlobalShaderPassState();
    }
};
} // namespace

TEST_F(CameraCommandBufferTest, TheRenderLoopStepRunsTheCamerasEventAndCleanupReleasesItsBuffers)
{
    ASSERT_EQ(&RunCameraCommandBuffers, GetRenderLoopSteps().cameraCommandBuffers);
    Camera& camera = MakeCamera("Main");
    EXPECT_EQ(kCameraCommandBufferEventCount, camera.GetCommandBuffers().GetEventCount());
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("AfterEverything");
    const int32_t property = FastPropertyName("_VorlaAfterEverything").GetIndex();
    dynamic_array<uint8_t>& bytes = buffer->GetCommands();
    const uint32_t record[3] = {kCommandSetGlobalFloat, static_cast<uint32_t>(property), 0x40400000u}; // 3.0f
    bytes.resize_uninitialized(sizeof(record));
    std::memcpy(bytes.data(), record, sizeof(record));
    camera.GetCommandBuffers().AddBuffer(20, *buffer);
    EXPECT_EQ(2, buffer->GetRefCount());

    ShaderPropertySheet& globals = GetGlobalShaderPassState().properties;
    GetRenderLoopSteps().cameraCommandBuffers(camera, 19);
    EXPECT_LT(globals.FindFloat(property), 0);
    GetRenderLoopSteps().cameraCommandBuffers(camera, 20);
    ASSERT_GE(globals.FindFloat(property), 0);
    EXPECT_EQ(3.0f, globals.GetFloatValue(globals.FindFloat(property)));

    camera.CleanupOnMainThread();
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->Release();
}
