// A renderer with a preset local box that counts its visibility calls, and a fixture that
// makes active GameObjects with one, destroyed after each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/camera/renderers/tests/OcclusionSettingsStub.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

class BoxRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(BoxRenderer, Renderer, 10)

public:
    BoxRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode, kRendererTypeMesh) {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = localBox; }
    void RendererBecameVisible() override
    {
        Renderer::RendererBecameVisible();
        ++becameVisible;
    }
    void RendererBecameInvisible() override
    {
        Renderer::RendererBecameInvisible();
        ++becameInvisible;
    }

    AABB localBox{Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    int becameVisible = 0;
    int becameInvisible = 0;
};

class RendererSceneTest : public ::testing::Test
{
protected:
    void SetUp() override { Renderer::ProcessPendingUpdates(true); }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        Renderer::ProcessPendingUpdates(true);
        EXPECT_EQ(GetRendererScene().GetNodeCount(), 0);
        GetRendererScene().GetIntermediateRenderers().Clear(0);
    }
    // A GameObject with a Transform and a BoxRenderer, in the scene after the next pass.
    BoxRenderer& MakeRenderer(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        return *static_cast<BoxRenderer*>(AddComponent(*gameObject, BoxRenderer::kClassID));
    }
    // Renderers in the scene at once.
    std::vector<BoxRenderer*> MakeInScene(int count)
    {
        std::vector<BoxRenderer*> renderers;
        for (int i = 0; i < count; ++i)
            renderers.push_back(&MakeRenderer("Box"));
        Renderer::ProcessPendingUpdates(true);
        return renderers;
    }

    std::vector<GameObject*> m_Objects;
};
