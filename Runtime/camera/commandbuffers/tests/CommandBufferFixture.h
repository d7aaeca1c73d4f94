// Command buffers on the recording device: render-texture capabilities, the temporary pool,
// shaders parsed at run time, a renderer whose node draw is recorded, and a probe plug-in
// event that notes the active render texture when the stream reaches it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/commandbuffers/tests/CommandStreamWriter.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

// One node draw: the node's renderer, its submesh, the queue it came from and the last
// raster state the recording device was given (the test shaders' passes differ in it).
struct RecordedDraw
{
    int32_t renderer;
    int32_t subset;
    const RenderNodeQueue* queue;
    std::string raster;
};
inline std::vector<RecordedDraw> gRecordedDraws;

inline void RecordNodeDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState&, int32_t subset)
{
    std::string raster;
    if (auto* device = dynamic_cast<GfxDeviceRecording*>(&GetGfxDevice()))
        for (const std::string& text : device->GetEntryTexts())
            if (text.rfind("SetRasterState(", 0) == 0)
                raster = text;
    gRecordedDraws.push_back(RecordedDraw{queue.GetNodes()[nodeIndex].instanceID, subset, &queue, raster});
}

class CommandTestRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(CommandTestRenderer, Renderer, 10)

public:
    CommandTestRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode, kRendererTypeMesh) {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); }
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry) override
    {
        const uint32_t index = Renderer::AddAsRenderNode(nodes, entry);
        nodes[index].drawCallback = &RecordNodeDraw;
        return index;
    }
};

// The active render texture each time a probe event runs.
inline std::vector<RenderTexture*> gProbedTargets;
inline void ProbeTarget(int)
{
    gProbedTargets.push_back(RenderTexture::GetActive(0));
}

class CommandBufferDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        GraphicsCaps& caps = GetGraphicsCapabilities();
        m_Caps = caps;
        caps.hasRenderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        caps.hasNativeShadowMap = true;
        caps.hasNativeDepthTexture = true;
        for (int i = 0; i < kRenderTextureFormatCount; ++i)
            caps.renderTextureFormatSupported[i] = true;
        if (GetRenderTexturePoolPtr() == nullptr) {
            RenderTexturePool::InitializeClass();
            m_OwnPool = true;
        }
        RenderTexture::SetActive(nullptr);
        gRecordedDraws.clear();
        gProbedTargets.clear();
    }
    void TearDown() override
    {
        m_Lists.RemoveAll();
        RenderTexture::SetActive(nullptr);
        delete m_Queue;
        m_Queue = nullptr;
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        Renderer::ProcessPendingUpdates(true);
        if (m_OwnPool)
            RenderTexturePool::CleanupClass();
        GetGraphicsCapabilities() = m_Caps;
        SetGfxDevice(m_Previous);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    // A buffer on event 10, held by the lists alone.
    RenderingCommandBuffer& Buffer(const char* name)
    {
        RenderingCommandBuffer* buffer = new RenderingCommandBuffer(name);
        m_Lists.AddBuffer(10, *buffer);
        buffer->Release();
        return *buffer;
    }
    RenderNodeQueue& Queue()
    {
        if (m_Queue == nullptr)
            m_Queue = new RenderNodeQueue();
        return *m_Queue;
    }
    void Prepare() { m_Lists.Prepare(10, m_State, Queue()); }
    void Execute() { m_Lists.Execute(10, m_State, Queue()); }
    void Run()
    {
        Prepare();
        Execute();
    }

    RenderTexture& MakeTarget(int width, int height, int colorFormat = kRTFormatARGB32)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(texture->GetInstanceID());
        texture->Reset();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(colorFormat);
        if (colorFormat == kRTFormatShadowMap)
            texture->SetDepthFormat(kDepthFormat24);
        EXPECT_TRUE(texture->Create());
        return *texture;
    }
    Shader* MakeShader(const std::string& text)
    {
        Shader* shader =
            static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(shader->GetInstanceID());
        EXPECT_TRUE(shader->SetText(EngineString(text.c_str()))) << text;
        return shader;
    }
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        return material;
    }
    CommandTestRenderer& MakeRenderer(const char* name, Material* material)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        auto* renderer = static_cast<CommandTestRenderer*>(AddComponent(*gameObject, CommandTestRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material->GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // The recorded calls that start with the prefix.
    std::vector<std::string> Entries(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& text : m_Device->GetEntryTexts())
            if (text.rfind(prefix, 0) == 0)
                out.push_back(text);
        return out;
    }
    static int32_t Id(const char* name) { return FastPropertyName(name).GetIndex(); }
    // The buffers' own messages among the captured ones (the test shaders' empty programs
    // report themselves too).
    static std::vector<std::string> BufferMessages(const LogCapture& log)
    {
        std::vector<std::string> out;
        for (const std::string& message : log.messages)
            if (message.find("CommandBuffer") != std::string::npos)
                out.push_back(message);
        return out;
    }

    GfxDeviceRecording* m_Device = nullptr;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_Caps;
    bool m_OwnPool = false;
    ShaderPassState m_State;
    RenderNodeQueue* m_Queue = nullptr;
    CommandBufferEventLists m_Lists{kCameraCommandBufferEventCount};
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};
