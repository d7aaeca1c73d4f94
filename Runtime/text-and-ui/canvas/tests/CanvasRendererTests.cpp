// Canvas renderers through the canvas update of the player loop (hook 40): what each
// setter requests, how the pending changes reach the element records, and the totals.
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/text-and-ui/canvas/tests/CanvasTestSupport.h"
#include "Runtime/textures/Texture2D.h"

using UI::Canvas;
using UI::CanvasElementRecord;
using UI::CanvasRenderer;

TEST_F(CanvasRendererTest, ExtraSubmeshesAreCountedToEightAndDrawnToTheMaterialCount)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    CanvasRenderer& renderer = MakeRenderer("Image", *canvas.GetGameObjectPtr());
    Mesh& mesh = MakeMesh("Ten", 10);
    LogCapture capture;
    renderer.SetMesh(&mesh);
    EXPECT_TRUE(capture.Contains("Mesh 'Ten' has more than the 8 submeshes. Extra submeshes will be ignored."));
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(&MakeMaterial(), 0);
    renderer.SetMaterial(&MakeMaterial(), 1);
    PlayerLoop();

    ASSERT_TRUE(renderer.GetMainSlot().IsRegistered());
    EXPECT_EQ(renderer.GetAbsoluteDepth(), 0);
    const CanvasElementRecord& record = MainRecord(renderer);
    EXPECT_EQ(record.usedSubmeshes, 2);
    EXPECT_NE(record.meshData, nullptr);
    EXPECT_EQ(renderer.GetVertexTotal(), 8 * 4);
    EXPECT_EQ(renderer.GetIndexTotal(), 8 * 6);
    EXPECT_EQ(canvas.GetElementList().vertexTotal, 32);
    EXPECT_EQ(canvas.GetElementList().indexTotal, 48);
    // Canvas-space bounds of the quad, flat.
    EXPECT_EQ(record.canvasMin, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(record.canvasMax, Vector3f(10.0f, 10.0f, 0.0f));
    EXPECT_TRUE(record.flat);
    // Two materials: two batches of one submesh each.
    canvas.WaitForBatchJobs();
    EXPECT_EQ(canvas.GetBatchSet().batches.size(), 2u);
    EXPECT_EQ(canvas.GetBatchSet().drawCalls.size(), 2u);

    // A culled renderer contributes nothing; a pop instruction doubles the totals.
    renderer.SetCull(true);
    PlayerLoop();
    EXPECT_EQ(renderer.GetVertexTotal(), 0);
    EXPECT_EQ(canvas.GetElementList().vertexTotal, 0);
    EXPECT_TRUE(MainRecord(renderer).cull);
    renderer.SetCull(false);
    renderer.SetHasPopInstruction(true);
    PlayerLoop();
    EXPECT_TRUE(renderer.GetPopSlot().IsRegistered());
    EXPECT_EQ(renderer.GetVertexTotal(), 64);
    EXPECT_EQ(canvas.GetElementList().vertexTotal, 64);
    EXPECT_EQ(canvas.GetElementList().records.size(), 2u);
}

TEST_F(CanvasRendererTest, SettersRequestWhatTheyChange)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    CanvasRenderer& renderer = MakeRenderer("Image", *canvas.GetGameObjectPtr());
    Texture2D& alpha = MakeTexture(32, 16, kTexFormatAlpha8);
    renderer.SetTexture(&alpha);
    renderer.SetColor(ColorRGBA(1.0f, 0.5f, 0.25f, 1.0f));
    PlayerLoop();
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    EXPECT_FALSE(IsPending(canvas, renderer));
    const CanvasElementRecord& record = MainRecord(renderer);
    EXPECT_TRUE(record.alphaOnly);
    EXPECT_EQ(record.textureSize, Vector4f(1.0f / 32.0f, 1.0f / 16.0f, 32.0f, 16.0f));
    EXPECT_EQ(record.color.g, 0.5f);

    // The same colour still rebatches.
    renderer.SetColor(ColorRGBA(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(renderer.GetDirtyFlags(), CanvasRenderer::kDirtyColor | CanvasRenderer::kDirtyRebatch);
    EXPECT_TRUE(IsPending(canvas, renderer));
    PlayerLoop();

    // The same texture id and alpha-only flag request nothing.
    renderer.SetTexture(&alpha);
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    EXPECT_FALSE(IsPending(canvas, renderer));
    EXPECT_EQ(renderer.GetTextureSize(), Vector4f(1.0f / 32.0f, 1.0f / 16.0f, 32.0f, 16.0f));
    renderer.SetTexture(nullptr);
    EXPECT_EQ(renderer.GetDirtyFlags(), CanvasRenderer::kDirtyMaterials | CanvasRenderer::kDirtyRebatch);
    EXPECT_EQ(renderer.GetTextureSize(), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    PlayerLoop();

    // Moved after Clear or SetMesh, settled after the next synchronisation.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        if (step == 0)
            renderer.Clear();
        else
            renderer.SetMesh(&MakeMesh("Quad", 1));
        EXPECT_TRUE(renderer.GetHasMoved());
        PlayerLoop();
        EXPECT_FALSE(renderer.GetHasMoved());
    }
}

TEST_F(CanvasRendererTest, MaterialIndicesAndCountsOutOfRangeAreRefused)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    CanvasRenderer& renderer = MakeRenderer("Image", *canvas.GetGameObjectPtr());
    renderer.SetMaterialCount(2);
    renderer.SetPopMaterialCount(1);
    PlayerLoop();
    Material& material = MakeMaterial();
    const struct
    {
        const char* what;
        void (*call)(CanvasRenderer&, Material&);
    } cases[] = {
        {"index 2 of 2", [](CanvasRenderer& r, Material& m) { r.SetMaterial(&m, 2); }},
        {"index -1", [](CanvasRenderer& r, Material& m) { r.SetMaterial(&m, -1); }},
        {"pop index 1 of 1", [](CanvasRenderer& r, Material& m) { r.SetPopMaterial(&m, 1); }},
        {"negative count", [](CanvasRenderer& r, Material&) { r.SetMaterialCount(-3); }},
        {"negative pop count", [](CanvasRenderer& r, Material&) { r.SetPopMaterialCount(-1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        c.call(renderer, material);
        ASSERT_EQ(capture.messages.size(), 1u);
        EXPECT_EQ(capture.messages[0], "Failed setting material. Index is out of bounds.");
        EXPECT_EQ(renderer.GetMaterialCount(), 2);
        EXPECT_EQ(renderer.GetPopMaterialCount(), 1);
        EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    }
    renderer.SetMaterial(&material, 1);
    PlayerLoop();
    EXPECT_EQ(MainRecord(renderer).materialIDs[1], material.GetInstanceID());
}

TEST_F(CanvasRendererTest, RecordsFollowGroupsAndHierarchyOrder)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    GameObject& panel = MakeUIObject("Panel", canvas.GetGameObjectPtr());
    AddGroup(panel, 0.5f);
    GameObject& inner = MakeUIObject("Inner", &panel);
    AddGroup(inner, 0.5f);
    CanvasRenderer& first = MakeRenderer("First", inner);
    CanvasRenderer& second = MakeRenderer("Second", panel);
    PlayerLoop();
    EXPECT_EQ(MainRecord(first).inheritedAlpha, 0.25f);
    EXPECT_EQ(MainRecord(second).inheritedAlpha, 0.5f);
    // Depth-first in sibling order: Inner's renderer before Panel's second child.
    EXPECT_EQ(first.GetAbsoluteDepth(), 0);
    EXPECT_EQ(second.GetAbsoluteDepth(), 1);

    // A nested canvas as Panel's first child takes one placeholder record; its renderer is
    // numbered where the canvas stands, before Inner's.
    Canvas& nested = MakeCanvas("Nested", Canvas::kWorldSpace, &panel);
    nested.GetTransformPtr()->SetSiblingIndex(0);
    CanvasRenderer& inNested = MakeRenderer("InNested", *nested.GetGameObjectPtr());
    PlayerLoop();
    EXPECT_EQ(nested.GetParentCanvas(), &canvas);
    ASSERT_EQ(canvas.GetElementList().records.size(), 3u);
    EXPECT_TRUE(canvas.GetElementList().records[0].placeholder);
    EXPECT_EQ(inNested.GetAbsoluteDepth(), 0);
    EXPECT_EQ(first.GetAbsoluteDepth(), 1);
    EXPECT_EQ(second.GetAbsoluteDepth(), 2);

    // A change on an inactive canvas is not recorded and keeps its flags.
    canvas.GetGameObjectPtr()->SetActive(false);
    second.SetColor(ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(IsPending(canvas, second));
    EXPECT_NE(second.GetDirtyFlags(), 0);
    canvas.GetGameObjectPtr()->SetActive(true);
}
