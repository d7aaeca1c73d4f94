// A renderer with a preset local box and materials, shaders parsed at run time, a camera at
// (0, 1, -10) over a 100 x 50 screen on the recording device, and a forward loop that
// records the lists it is given.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

class LoopBoxRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(LoopBoxRenderer, Renderer, 10)

public:
    LoopBoxRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode, kRendererTypeMesh) {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); }
    // As a baked scene sets it (0xFFFF: not lightmapped).
    void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
};

// A LoopBoxRenderer whose node draws through the hooks below (batchable).
struct QuadDrawHooks
{
    RenderNodeDrawCallback draw = nullptr;
    RenderNodeDrawBatchedCallback drawBatched = nullptr;
};
inline QuadDrawHooks gQuadDrawHooks;

class LoopQuadRenderer : public LoopBoxRenderer
{
    VORLA_OBJECT_CLASS(LoopQuadRenderer, LoopBoxRenderer, 11)

public:
    LoopQuadRenderer(MemoryLabel label, CreationMode mode) : LoopBoxRenderer(label, mode) {}
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry) override
    {
        const uint32_t index = LoopBoxRenderer::AddAsRenderNode(nodes, entry);
        nodes[index].drawCallback = gQuadDrawHooks.draw;
        nodes[index].drawBatchedCallback = gQuadDrawHooks.drawBatched;
        nodes[index].typeFlags = kRenderNodeTypeBatchable;
        return index;
    }
};

// The graphics settings' built-in shader entry of the index on (mode 1) with the shader for
// the life of the object; a settings manager is made when there is none.
class BuiltinShaderOverride
{
public:
    BuiltinShaderOverride(int index, Shader* shader) : m_Index(index)
    {
        if (GetGraphicsSettingsPtr() == nullptr) {
            m_Made = static_cast<GraphicsSettings*>(
                CreateObjectByClassID(GraphicsSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            m_Made->Reset();
            SetManagerInContext(ManagerContext::kGraphicsSettings, m_Made);
        }
        BuiltinShaderSettings& entry = GetGraphicsSettings().GetBuiltinShaderSettings(index);
        m_Saved = entry;
        entry.m_Shader = PPtr<Shader>(shader->GetInstanceID());
        entry.m_Mode = 1;
    }
    ~BuiltinShaderOverride()
    {
        GetGraphicsSettings().GetBuiltinShaderSettings(m_Index) = m_Saved;
        if (m_Made != nullptr) {
            SetManagerInContext(ManagerContext::kGraphicsSettings, nullptr);
            DestroySingleObject(m_Made);
        }
    }
    BuiltinShaderOverride(const BuiltinShaderOverride&) = delete;
    BuiltinShaderOverride& operator=(const BuiltinShaderOverride&) = delete;

private:
    int m_Index;
    BuiltinShaderSettings m_Saved;
    GraphicsSettings* m_Made = nullptr;
};

// One call of the forward loop: which part, and the records it was given.
struct ForwardCall
{
    bool opaque;
    std::vector<RenderObjectEntry> records;
};

inline std::vector<ForwardCall> gForwardCalls;
// What happened during a render, in order ("forward opaque", script messages ...).
inline std::vector<std::string> gEvents;

inline void RecordForwardLoop(RenderLoopContext&, RenderObjectList& list, bool opaque, bool, bool, int)
{
    gForwardCalls.push_back(ForwardCall{opaque, std::vector<RenderObjectEntry>(list.begin(), list.end())});
    gEvents.push_back(opaque ? "forward opaque" : "forward transparent");
}

// A shader with one pass and the given subshader tags ("\"Queue\" = \"Transparent\"" ...).
inline std::string TaggedShader(const char* name, const char* tags)
{
    return std::string("Shader \"") + name +
           "\" { Properties { _MainTex (\"Tex\", 2D) = \"white\" {} } SubShader { Tags { " + tags +
           " } Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }";
}

class RenderLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetScreenManager().SetResolutionImmediate(100, 50, true, 0);
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        Renderer::ProcessPendingUpdates(true);
        gForwardCalls.clear();
        gEvents.clear();
        m_SavedSteps = GetRenderLoopSteps();
        GetRenderLoopSteps().forwardShaderRenderLoop = &RecordForwardLoop;
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye);
        eye->GetTransform()->SetPosition(Vector3f(0.0f, 1.0f, -10.0f));
        m_Camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(m_Camera, nullptr);
        // Solid colour: the recording device's frame needs no skybox.
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        for (int32_t id : m_Assets) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        m_Assets.clear();
        Renderer::ProcessPendingUpdates(true);
        GetRenderLoopSteps() = m_SavedSteps;
        // The pool's temporaries hold surfaces of this test's device.
        RenderTexture::SetActive(nullptr);
        if (GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseAll();
        if (m_Device->IsInsideFrame())
            m_Device->EndFrame();
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader =
            static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(shader->GetInstanceID());
        EXPECT_TRUE(shader->SetText(EngineString(text.c_str()))) << text;
        return shader;
    }
    Material* MakeMaterial(Shader* shader, int queue = -1)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        material->SetCustomRenderQueue(queue);
        return material;
    }
    // A renderer at the position drawing the materials, in the scene at once.
    LoopBoxRenderer& MakeRenderer(const char* name, const Vector3f& position, std::vector<Material*> materials,
                                  int32_t classID = LoopBoxRenderer::kClassID)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* renderer = static_cast<LoopBoxRenderer*>(AddComponent(*gameObject, classID));
        renderer->SetMaterialCount(static_cast<int32_t>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(static_cast<int32_t>(i), materials[i]->GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // The screen cameras culled and rendered as the player loop's render step does.
    void RenderFrame()
    {
        m_Device->ClearEntries();
        GetRenderManager().RenderCameras(0);
    }
    // The records of all forward calls of one part, in order.
    static std::vector<RenderObjectEntry> Records(bool opaque)
    {
        std::vector<RenderObjectEntry> out;
        for (const ForwardCall& call : gForwardCalls)
            if (call.opaque == opaque)
                out.insert(out.end(), call.records.begin(), call.records.end());
        return out;
    }
    // The index of the first recorded entry starting with the text, -1 when none.
    int Find(const char* prefix) const
    {
        const std::vector<std::string> texts = m_Device->GetEntryTexts();
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
    static int32_t Id(const char* name) { return FastPropertyName(name).GetIndex(); }

    LogCapture m_Log;
    RenderLoopSteps m_SavedSteps;
    GfxDeviceRecording* m_Device = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};
