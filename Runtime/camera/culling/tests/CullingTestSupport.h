// A renderer with a preset local box, a script that counts the cull's messages, and a
// fixture with one camera at the origin looking along +z over a 100 x 100 screen.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ScreenManager.h"

class CullBoxRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(CullBoxRenderer, Renderer, 10)

public:
    CullBoxRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode, kRendererTypeMesh) {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); }
};

class CullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetScreenManager().SetResolutionImmediate(100, 100, true, 0);
        Renderer::ProcessPendingUpdates(true);
        GameObject* gameObject = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(gameObject);
        m_Camera = static_cast<Camera*>(AddComponent(*gameObject, Camera::kClassID));
        ASSERT_NE(m_Camera, nullptr);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        Renderer::ProcessPendingUpdates(true);
        EXPECT_EQ(GetRendererScene().GetNodeCount(), 0);
    }
    // A renderer on a GameObject of the layer at the position, in the scene at once.
    CullBoxRenderer& MakeRenderer(const char* name, const Vector3f& position, uint32_t layer = 0)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->SetLayer(layer);
        gameObject->GetTransform()->SetPosition(position);
        auto* renderer = static_cast<CullBoxRenderer*>(AddComponent(*gameObject, CullBoxRenderer::kClassID));
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // The names of the visible renderers of the dynamic list, in list order.
    static std::vector<std::string> VisibleNames(const CullResults& results)
    {
        std::vector<std::string> names;
        const IndexList& visible = results.GetVisible(kCullListDynamic);
        const SceneNode* nodes = results.GetCullingParameters().input[kCullListDynamic].nodes;
        for (int32_t i = 0; i < visible.count; ++i)
            names.push_back(static_cast<Renderer*>(nodes[visible.indices[i]].renderer)->GetName());
        return names;
    }

    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
};
