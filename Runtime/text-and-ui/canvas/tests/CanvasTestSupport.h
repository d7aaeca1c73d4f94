// Canvases on run-time GameObjects over the recording device and a 640 x 1136 screen, and
// a component that records the canvas messages its GameObject receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasGroup.h"
#include "Runtime/text-and-ui/canvas/CanvasManager.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/textures/Texture2D.h"

// Records "OnCanvasGroupChanged" and "OnRectTransformDimensionsChange" by GameObject name.
class TestCanvasMessageRecorder : public Component
{
    VORLA_OBJECT_CLASS(TestCanvasMessageRecorder, Component, 7)

public:
    TestCanvasMessageRecorder(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    static void RegisterHandlers();
    // "<message> <GameObject>" in arrival order.
    static std::vector<std::string> s_Received;
};

class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        GetScreenManager().SetResolutionImmediate(640, 1136, true, 0);
        TestCanvasMessageRecorder::s_Received.clear();
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(static_cast<GameObject*>(object));
        m_Objects.clear();
        SetPlatformDisplays(-1, nullptr, nullptr);
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        EXPECT_TRUE(UI::GetCanvasManagerPtr()->GetRootCanvases().empty());
    }

    GameObject& MakeUIObject(const char* name, GameObject* parent)
    {
        GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent->GetTransform(), false);
        else
            m_Objects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    UI::Canvas& MakeCanvas(const char* name, int mode, GameObject* parent = nullptr)
    {
        GameObject& gameObject = MakeUIObject(name, parent);
        UI::Canvas* canvas = static_cast<UI::Canvas*>(AddComponent(gameObject, UI::Canvas::kClassID));
        EXPECT_NE(canvas, nullptr);
        canvas->SetRenderMode(mode);
        return *canvas;
    }
    UI::CanvasGroup& AddGroup(GameObject& gameObject, float alpha)
    {
        UI::CanvasGroup* group = static_cast<UI::CanvasGroup*>(AddComponent(gameObject, UI::CanvasGroup::kClassID));
        EXPECT_NE(group, nullptr);
        group->SetAlpha(alpha);
        return *group;
    }
    Camera& MakeCamera(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent->GetTransform(), false);
        else
            m_Objects.push_back(gameObject->GetInstanceID());
        return *static_cast<Camera*>(AddComponent(*gameObject, Camera::kClassID));
    }
    static UI::RectTransform& Rect(UI::Canvas& canvas)
    {
        return *static_cast<UI::RectTransform*>(canvas.GetTransformPtr());
    }
    // The root list as canvas names.
    static std::vector<std::string> RootNames()
    {
        std::vector<std::string> names;
        for (UI::Canvas* canvas : UI::GetCanvasManagerPtr()->GetRootCanvases())
            names.push_back(canvas->GetName());
        return names;
    }
    int FindEntry(const std::string& prefix, int from = 0) const
    {
        const std::vector<std::string> texts = m_Device->GetEntryTexts();
        for (size_t i = static_cast<size_t>(from); i < texts.size(); ++i)
            if (texts[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }

    GfxDeviceRecording* m_Device = nullptr;
    std::vector<int32_t> m_Objects;
};

class CanvasRendererTest : public CanvasTest
{
protected:
    void TearDown() override
    {
        CanvasTest::TearDown();
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
    }
    UI::CanvasRenderer& MakeRenderer(const char* name, GameObject& parent)
    {
        GameObject& gameObject = MakeUIObject(name, &parent);
        return *static_cast<UI::CanvasRenderer*>(AddComponent(gameObject, UI::CanvasRenderer::kClassID));
    }
    // subMeshes submeshes, each a triangle list of 6 indices over the mesh's 4 vertices.
    Mesh& MakeMesh(const char* name, uint32_t subMeshes)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        mesh->SetName(name);
        const Vector3f positions[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(subMeshes, false);
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        for (uint32_t s = 0; s < subMeshes; ++s)
            EXPECT_TRUE(mesh->SetTriangles(indices, 6, s, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        return *mesh;
    }
    Material& MakeMaterial()
    {
        Material* material = Material::CreateMaterial(nullptr, 0);
        m_Assets.push_back(material->GetInstanceID());
        return *material;
    }
    Texture2D& MakeTexture(int width, int height, TextureFormat format)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(texture->GetInstanceID());
        texture->InitTexture(width, height, format, 0, 1, 1, 0);
        return *texture;
    }
    static const UI::CanvasElementRecord& MainRecord(UI::CanvasRenderer& renderer)
    {
        const UI::CanvasElementSlot& slot = renderer.GetMainSlot();
        return slot.list->records[static_cast<size_t>(slot.recordIndex)];
    }
    static bool IsPending(UI::Canvas& canvas, UI::CanvasRenderer& renderer)
    {
        return UI::GetCanvasManagerPtr()->IsDirtyRenderer(&canvas, &renderer);
    }

    std::vector<int32_t> m_Assets;
};
