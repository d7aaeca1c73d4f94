// Objects a script destroys (Object.DestroyImmediate) from a callback of the frame that still
// uses them, through the player loop on the OpenGL ES device (headless Mesa): the frame ends
// cleanly, the next frames draw, and nothing the frame took stays taken.
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/modules/ActiveColorSpace.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

namespace {

// What the script destroys, and from which of its callbacks (by name).
struct DestroyOrder
{
    std::string callback;
    int32_t target = 0;
    int calls = 0; // how many times the callback was heard
};
DestroyOrder gOrder;

void Heard(const char* callback)
{
    if (gOrder.callback != callback)
        return;
    ++gOrder.calls;
    const int32_t target = gOrder.target;
    gOrder.target = 0;
    if (target == 0 || Object::IDToPointer(target) == nullptr)
        return;
    auto* wrapper = static_cast<VorlaEngine::Object*>(GetManagedWrapperForInstanceID(target));
    VorlaEngine::Object::DestroyImmediate(Ref<VorlaEngine::Object>(wrapper));
}

} // namespace

namespace FrameScripts {

class Destroyer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Destroyer, VorlaEngine::ScriptBehaviour)
    void OnPreCull() { Heard("OnPreCull"); }
    void OnPreRender() { Heard("OnPreRender"); }
    void OnPostRender() { Heard("OnPostRender"); }
    void OnRenderObject() { Heard("OnRenderObject"); }
};

} // namespace FrameScripts

TARNIC_DEFINE_CLASS(FrameScripts::Destroyer, "FrameScripts", "Destroyer", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FrameScripts::Destroyer, OnPreCull);
    TARNIC_METHOD(b, FrameScripts::Destroyer, OnPreRender);
    TARNIC_METHOD(b, FrameScripts::Destroyer, OnPostRender);
    TARNIC_METHOD(b, FrameScripts::Destroyer, OnRenderObject);
})

namespace {

int32_t GammaSpace()
{
    return 0;
}

class DestroyDuringFrameOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        gOrder = DestroyOrder();
    }
    void TearDown() override
    {
        for (int32_t id : m_Objects) {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        Renderer::ProcessPendingUpdates(true);
        gOrder = DestroyOrder();
        GLESDeviceOnMesa::TearDown();
    }

    // A camera clearing to green whose GameObject carries the destroying script, with a depth
    // texture so that the render takes a temporary of the pool.
    Camera* ScriptedCamera()
    {
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye->GetInstanceID());
        auto* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        EXPECT_NE(camera, nullptr);
        if (camera == nullptr)
            return nullptr;
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetBackgroundColor(ColorRGBA(0, 1, 0, 1));
        camera->SetDepthTextureMode(Camera::kDepthTextureDepth);
        auto* script =
            static_cast<::ScriptBehaviour*>(AddComponent(*eye, 114, FrameScripts::Destroyer::StaticClass(), nullptr));
        EXPECT_NE(script, nullptr);
        if (script != nullptr)
            script->SetEnabled(true);
        return camera;
    }
    int TakenTemporaries() const
    {
        return GetRenderTexturePoolPtr() != nullptr ? GetRenderTexturePool().GetTakenCount() : 0;
    }

    std::vector<int32_t> m_Objects;
};

} // namespace

// The camera's own "OnPreCull", "OnPreRender", "OnPostRender" and "OnRenderObject" destroy
// the camera component or its whole GameObject (freed by the batch delete, so by timing:
// repeated). The frame ends without reading the freed camera, a second camera made after it
// renders, and no temporary stays taken.
TEST_F(DestroyDuringFrameOnMesa, ACameraDestroyedByItsOwnCallbackEndsItsFrameCleanly)
{
    const char* callbacks[] = {"OnPreCull", "OnPreRender", "OnPostRender", "OnRenderObject"};
    for (const char* callback : callbacks) {
        for (bool wholeGameObject : {false, true}) {
            const int repeats = wholeGameObject ? 20 : 1;
            for (int run = 0; run < repeats; ++run) {
                SCOPED_TRACE(std::string(callback) +
                             (wholeGameObject ? " destroys the GameObject, run " : " destroys the camera, run ") +
                             std::to_string(run));
                Camera* camera = ScriptedCamera();
                ASSERT_NE(camera, nullptr);
                const int32_t cameraID = camera->GetInstanceID();
                const int32_t gameObjectID = camera->GetGameObject().GetInstanceID();
                gOrder.callback = callback;
                gOrder.target = wholeGameObject ? gameObjectID : cameraID;
                const int takenBefore = TakenTemporaries();
                PlayerLoop();
                EXPECT_EQ(gOrder.calls, 1);
                EXPECT_EQ(Object::IDToPointer(cameraID), nullptr);
                EXPECT_EQ(Object::IDToPointer(gameObjectID) == nullptr, wholeGameObject);
                EXPECT_EQ(TakenTemporaries(), takenBefore);

                // The frames after it go on with another camera.
                gOrder = DestroyOrder();
                Camera* next = ScriptedCamera();
                ASSERT_NE(next, nullptr);
                next->SetBackgroundColor(ColorRGBA(0, 0, 1, 1));
                PlayerLoop();
                m_Device->SetRenderTargets(BackBuffer());
                const std::vector<uint8_t> pixels = ReadAll();
                EXPECT_EQ((std::vector<int>{pixels[0], pixels[1], pixels[2]}), (std::vector<int>{0, 0, 255}));
                EXPECT_EQ(TakenTemporaries(), takenBefore);
                for (int32_t id : m_Objects) {
                    if (Object* object = Object::IDToPointer(id))
                        DestroyObjectImmediate(object);
                }
                m_Objects.clear();
            }
        }
    }
}
