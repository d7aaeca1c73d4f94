// The renderer component: scene membership over enable changes, material slots and
// sub-set indices, sorting, the property block's copy on write, and a stored renderer
// loaded through the persistent manager.
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/camera/renderers/tests/RendererTestSupport.h"
#include "Runtime/testing/LogCapture.h"

TEST(SortingKeyTest, PacksLayerValueAndOrder)
{
    const struct
    {
        int32_t layer, order;
        uint32_t key;
    } cases[] = {{-1, 5, 0x7FFF8005u}, {1, -32768, 0x80010000u}, {0, 0, 0x80008000u}, {0, 40000, 0x80001C40u}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeSortingKey(c.layer, c.order), c.key) << c.layer << " " << c.order;
}

TEST_F(RendererSceneTest, DisabledAndEnabledInOneFrameLeavesAtOnceAndReentersAtThePendingPass)
{
    BoxRenderer& renderer = *MakeInScene(1)[0];
    ASSERT_TRUE(renderer.IsInScene());
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 0);
    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsPendingUpdate());
    Renderer::ProcessPendingUpdates(true);
    EXPECT_TRUE(renderer.IsInScene());
    // Deactivating the GameObject takes it out again.
    renderer.GetGameObject().SetActive(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 0);
}

TEST_F(RendererSceneTest, SharedMaterialAndSubsetIndices)
{
    BoxRenderer& renderer = MakeRenderer("Slots");
    renderer.SetMaterialCount(0);
    renderer.SetSharedMaterial(41);
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterial(0), 41);

    renderer.SetMaterialCount(3);
    renderer.SetMaterial(1, 5);
    renderer.SetMaterial(2, 6);
    renderer.SetSharedMaterial(42);
    EXPECT_EQ(renderer.GetMaterialCount(), 3);
    EXPECT_EQ(renderer.GetMaterial(0), 42);
    EXPECT_EQ(renderer.GetMaterial(2), 6);

    // Statically batched: 2 slots to 4 extends the indices with 2 and 3.
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 7);
    renderer.SetSubsetIndex(5, 9); // out of range: ignored after the fill
    EXPECT_EQ(renderer.GetSubsetIndices().size(), 2u);
    renderer.SetMaterialCount(4);
    EXPECT_EQ(std::vector<uint32_t>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end()),
              (std::vector<uint32_t>{7, 1, 2, 3}));
    EXPECT_EQ(renderer.GetSubsetIndex(0), 7);
}

TEST_F(RendererSceneTest, StaticallyBatchedWithoutRootUsesTheIdentityTransform)
{
    BoxRenderer& renderer = MakeRenderer("Batched");
    renderer.GetGameObject().GetTransform()->SetPosition(Vector3f(5, 6, 7));
    renderer.TransformChanged();
    EXPECT_EQ(renderer.GetWorldAABB().m_Center, Vector3f(5, 6, 7));
    renderer.SetMaterialCount(1);
    renderer.SetSubsetIndex(0, 0);
    renderer.TransformChanged();
    ASSERT_NE(Renderer::GetIdentityTransform(), nullptr);
    EXPECT_EQ(&renderer.GetTransformToUse(), Renderer::GetIdentityTransform());
    EXPECT_EQ(renderer.GetWorldAABB().m_Center, Vector3f(0, 0, 0));
    const Matrix4x4f identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(renderer.GetTransformInfo().worldMatrix[i], identity[i]);
}

TEST_F(RendererSceneTest, SortingOrderAndLayerId)
{
    BoxRenderer& renderer = MakeRenderer("Sorted");
    renderer.SetSortingOrder(static_cast<int16_t>(40000));
    EXPECT_EQ(renderer.GetSortingOrder(), -25536);
    EXPECT_EQ(renderer.GetSortingKey(), MakeSortingKey(0, -25536));
    LogCapture log;
    renderer.SetSortingLayerID(12345);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Invalid layer id. Please use the unique id of the layer (which "
                                                      "is not the same as its index in the list)."}));
    EXPECT_EQ(renderer.GetSortingLayerID(), 0);
}

TEST_F(RendererSceneTest, PropertyBlockKeepsAnEqualSheetAndCopiesASharedOne)
{
    BoxRenderer& renderer = MakeRenderer("Block");
    ShaderPropertySheet block;
    block.SetFloat(3, 0, 1.5f);
    block.ComputeHash();
    renderer.SetPropertyBlock(block);
    ShaderPropertySheet* first = renderer.GetCustomProperties();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetHash(), block.GetHash());
    renderer.SetPropertyBlock(block);
    EXPECT_EQ(renderer.GetCustomProperties(), first);

    // A render node holds the sheet: the next write goes into a copy.
    first->AddRef();
    ShaderPropertySheet& written = renderer.GetOrCreateCustomProperties();
    EXPECT_NE(&written, first);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(written.GetRefCount(), 1);
    first->Release();
    renderer.ClearPropertyBlock();
    EXPECT_EQ(renderer.GetCustomProperties(), nullptr);
}
