// Render-node providers through a camera's render: each provider's callback node is drawn
// by the forward loop at its render queue, between the objects of lower and higher queues.
#include <string>
#include <vector>

#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"

namespace render_node_provider_tests {

namespace {

std::vector<std::string> gDraws;

class QueueDrawer : public RenderNodeProvider
{
public:
    bool FillCallbackNode(RenderNode& node, PageBuffer&) override
    {
        node.drawCallback = [](const RenderNodeQueue& queue, uint32_t index, const ShaderPassState&, int32_t) {
            gDraws.push_back("queue " + std::to_string(queue.GetNodes()[index].layer));
        };
        return true;
    }
};

class RenderNodeProviderTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        GetRenderLoopSteps().forwardShaderRenderLoop = &DoForwardShaderRenderLoop;
        gQuadDrawHooks =
            QuadDrawHooks{[](const RenderNodeQueue& queue, uint32_t index, const ShaderPassState&, int32_t) {
                              gDraws.push_back(static_cast<Renderer*>(queue.GetNodes()[index].renderer)->GetName());
                          },
                          nullptr};
        gDraws.clear();
    }
    void TearDown() override
    {
        for (int32_t queue : m_Queues)
            GetRenderManager().UnregisterRenderNodeProvider(queue);
        gQuadDrawHooks = QuadDrawHooks{};
        RenderLoopTest::TearDown();
    }
    void Provide(std::vector<int32_t> queues)
    {
        for (int32_t queue : queues)
            GetRenderManager().RegisterRenderNodeProvider(queue, m_Drawer);
        m_Queues.insert(m_Queues.end(), queues.begin(), queues.end());
    }

    QueueDrawer m_Drawer;
    std::vector<int32_t> m_Queues;
};

} // namespace

TEST_F(RenderNodeProviderTest, CallbackNodesDrawAtTheirRenderQueuesAroundTheObjects)
{
    Material* solid = MakeMaterial(MakeShader(TaggedShader("Vorla/Solid", "\"Queue\" = \"Geometry\"")));
    Material* glass = MakeMaterial(MakeShader(TaggedShader("Vorla/Glass", "\"Queue\" = \"Transparent\"")));
    MakeRenderer("Solid", Vector3f(0, 1, 0), {solid}, LoopQuadRenderer::kClassID);
    MakeRenderer("Glass", Vector3f(0, 1, 0), {glass}, LoopQuadRenderer::kClassID);
    // 2500 ends the opaque part, 2501 starts the transparent one; 5000 is beyond both.
    Provide({5000, 4999, 3000, 2501, 2500, 1000});
    RenderFrame();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"queue 1000", "Solid", "queue 2500", "queue 2501", "queue 3000",
                                                "Glass", "queue 4999"}));

    // Nothing visible: the queue is not prepared, so no callback node is drawn either.
    m_Camera->SetCullingMask(0);
    gDraws.clear();
    RenderFrame();
    EXPECT_TRUE(gDraws.empty());
}

} // namespace render_node_provider_tests
