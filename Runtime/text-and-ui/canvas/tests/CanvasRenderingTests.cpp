// Canvas drawing on the recording device: overlay canvases draw their batches through the
// device after a frame, a nested canvas at its placeholder; camera and world canvases give
// each camera one intermediate renderer per batch with the canvas sort key; the screen
// helpers of RectTransformUtility snap points and test screen points against rects.
#include <string>
#include <vector>

#include "Runtime/camera/renderers/IntermediateRenderer.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/text-and-ui/canvas/RectTransformUtility.h"
#include "Runtime/text-and-ui/canvas/tests/CanvasTestSupport.h"

using UI::Canvas;
using UI::CanvasRenderer;

namespace {

class CanvasRenderingTest : public CanvasRendererTest
{
protected:
    void TearDown() override
    {
        for (int32_t id : m_Cameras)
            GetCameraIntermediateRenderers(id).Clear();
        CanvasRendererTest::TearDown();
    }
    // A material on a shader of two passes without programs (the recording device draws them).
    Material& MakeTwoPassMaterial()
    {
        Shader* shader =
            static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(shader->GetInstanceID());
        shader->SetText(EngineString("Shader \"Test/TwoPass\" { SubShader {"
                                     " Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }"
                                     " Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }"
                                     " } }"));
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        return *material;
    }
    CanvasRenderer& MakeQuad(const char* name, GameObject& parent, Material& material, uint32_t subMeshes = 1)
    {
        CanvasRenderer& renderer = MakeRenderer(name, parent);
        renderer.SetMesh(&MakeMesh(name, subMeshes));
        renderer.SetMaterialCount(static_cast<int>(subMeshes));
        for (uint32_t s = 0; s < subMeshes; ++s)
            renderer.SetMaterial(&material, static_cast<int>(s));
        return renderer;
    }
    Camera& TrackedCamera(const char* name)
    {
        Camera& camera = MakeCamera(name);
        m_Cameras.push_back(camera.GetInstanceID());
        return camera;
    }
    // The buffers of the recorded draws, in call order.
    std::vector<GfxBuffer*> DrawnVertexBuffers() const
    {
        std::vector<GfxBuffer*> buffers;
        for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
            if (entry.text.rfind("DrawBuffers(", 0) == 0 && !entry.streams.empty())
                buffers.push_back(entry.streams[0].buffer);
        return buffers;
    }
    static std::vector<const CanvasBatchIntermediateRenderer*> Renderers(Camera& camera)
    {
        std::vector<const CanvasBatchIntermediateRenderer*> out;
        const IntermediateRenderers& list = GetCameraIntermediateRenderers(camera.GetInstanceID());
        for (size_t i = 0; i < list.GetCount(); ++i)
            out.push_back(static_cast<const CanvasBatchIntermediateRenderer*>(list.GetNodes()[i].renderer));
        return out;
    }

    std::vector<int32_t> m_Cameras;
};

} // namespace

TEST(CanvasSortingKey, LayerAndOrderMakeTheKey)
{
    struct Case
    {
        int32_t layer, order;
        uint32_t key;
    };
    const Case cases[] = {{0, 0, 0x80008000u}, {0, -1, 0x80007FFFu}, {1, 0, 0x80018000u},
                          {2, 5, 0x80028005u}, {-1, 0, 0x7FFF8000u}, {0, 32767, 0x8000FFFFu}};
    for (const Case& c : cases) {
        EXPECT_EQ(UI::CanvasSortingKey(c.layer, c.order), c.key) << c.layer << " " << c.order;
        EXPECT_EQ(UI::CanvasSortingKey(c.layer, c.order), MakeSortingKey(c.layer, c.order));
    }
}

TEST_F(CanvasRenderingTest, AnOverlayDrawsEveryPassOfABatchOverAllItsDrawCalls)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    Material& material = MakeTwoPassMaterial();
    CanvasRenderer& clipped = MakeQuad("A", *canvas.GetGameObjectPtr(), material);
    clipped.EnableRectClipping(Rectf(0, 0, 5, 5));
    MakeQuad("B", *canvas.GetGameObjectPtr(), material);
    PlayerLoop();
    canvas.WaitForBatches();
    ASSERT_EQ(canvas.GetBatchSet().batches.size(), 1u);
    ASSERT_EQ(canvas.GetBatchSet().drawCalls.size(), 2u) << "the clip rectangles split the draw calls";

    m_Device->ClearEntries();
    canvas.RenderOverlay();
    std::vector<DrawBuffersRange> drawn;
    int projections = 0;
    for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries()) {
        if (entry.text.rfind("SetProjectionMatrix", 0) == 0)
            ++projections;
        if (entry.text.rfind("DrawBuffers(", 0) == 0) {
            ASSERT_EQ(entry.ranges.size(), 1u);
            ASSERT_EQ(entry.streams.size(), 1u);
            EXPECT_EQ(entry.streams[0].stride, 60u);
            EXPECT_EQ(entry.streams[0].buffer, canvas.GetBatchSet().vertexBuffer->GetBuffer());
            drawn.push_back(entry.ranges[0]);
        }
    }
    EXPECT_EQ(projections, 1);
    ASSERT_EQ(drawn.size(), 4u) << "two passes of two draw calls";
    const dynamic_array<UI::CanvasDrawCall>& calls = canvas.GetBatchSet().drawCalls;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drawn[i].firstIndexByte, calls[i % 2].range.firstIndexByte) << i;
        EXPECT_EQ(drawn[i].indexCount, calls[i % 2].range.indexCount) << i;
    }
}

TEST_F(CanvasRenderingTest, ANestedCanvasDrawsBetweenItsParentsBatchesAtItsPlaceholder)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    Material& first = MakeTwoPassMaterial();
    Material& second = MakeTwoPassMaterial();
    // Overlapping quads in hierarchy order: below, the nested canvas, above.
    MakeQuad("Below", *canvas.GetGameObjectPtr(), first);
    Canvas& nested = MakeCanvas("Nested", Canvas::kScreenSpaceOverlay, canvas.GetGameObjectPtr());
    MakeQuad("Inside", *nested.GetGameObjectPtr(), first);
    MakeQuad("Above", *canvas.GetGameObjectPtr(), second);
    PlayerLoop();
    canvas.WaitForBatches();
    nested.WaitForBatches();
    ASSERT_EQ(canvas.GetBatchSet().batches.size(), 3u);
    EXPECT_TRUE(canvas.GetBatchSet().batches[1].nestedCanvas);

    m_Device->ClearEntries();
    canvas.RenderOverlay();
    GfxBuffer* parent = canvas.GetBatchSet().vertexBuffer->GetBuffer();
    GfxBuffer* child = nested.GetBatchSet().vertexBuffer->GetBuffer();
    EXPECT_EQ(DrawnVertexBuffers(), (std::vector<GfxBuffer*>{parent, parent, child, child, parent, parent}));
}

TEST_F(CanvasRenderingTest, AWorldCanvasSeenByTwoCamerasGetsOneRendererPerBatchPerCamera)
{
    Canvas& canvas = MakeCanvas("World", Canvas::kWorldSpace);
    canvas.GetGameObject().SetLayer(5);
    Material& first = MakeTwoPassMaterial();
    Material& second = MakeTwoPassMaterial();
    MakeQuad("A", *canvas.GetGameObjectPtr(), first);
    MakeQuad("B", *canvas.GetGameObjectPtr(), second);
    Camera& left = TrackedCamera("Left");
    Camera& right = TrackedCamera("Right");
    canvas.SetSortingOrder(-1);
    PlayerLoop();
    canvas.WaitForBatches();
    ASSERT_EQ(canvas.GetBatchSet().batches.size(), 2u);
    GetCameraIntermediateRenderers(left.GetInstanceID()).Clear();
    GetCameraIntermediateRenderers(right.GetInstanceID()).Clear();

    int counter = 0;
    canvas.RenderForCamera(&left, counter, false);
    canvas.RenderForCamera(&right, counter, false);
    EXPECT_EQ(counter, 4);
    const auto leftRenderers = Renderers(left), rightRenderers = Renderers(right);
    ASSERT_EQ(leftRenderers.size(), 2u);
    ASSERT_EQ(rightRenderers.size(), 2u);
    EXPECT_EQ(leftRenderers[0]->GetDrawOrder(), 1);
    EXPECT_EQ(leftRenderers[1]->GetDrawOrder(), 2);
    EXPECT_EQ(rightRenderers[0]->GetDrawOrder(), 3);
    EXPECT_EQ(rightRenderers[1]->GetDrawOrder(), 4);
    for (const auto* renderer : {leftRenderers[0], leftRenderers[1], rightRenderers[0], rightRenderers[1]}) {
        EXPECT_EQ(renderer->GetSortingKey(), 0x80007FFFu);
        EXPECT_EQ(renderer->GetLayer(), 5);
        EXPECT_EQ(renderer->GetSubBatchCount(), 1u);
    }
    EXPECT_EQ(leftRenderers[0]->GetMaterial(0), canvas.GetBatchSet().batches[0].materialID);
    EXPECT_EQ(leftRenderers[1]->GetMaterial(0), canvas.GetBatchSet().batches[1].materialID);

    // A disabled camera gets nothing unless it renders alone.
    GetCameraIntermediateRenderers(left.GetInstanceID()).Clear();
    left.SetEnabled(false);
    counter = 0;
    canvas.RenderForCamera(&left, counter, false);
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(Renderers(left).empty());
    canvas.RenderForCamera(&left, counter, true);
    EXPECT_EQ(Renderers(left).size(), 2u);
}

TEST_F(CanvasRenderingTest, ACanvasWithoutGeometryAddsNothingToTheCamera)
{
    Canvas& canvas = MakeCanvas("World", Canvas::kWorldSpace);
    Camera& camera = TrackedCamera("Eye");
    PlayerLoop();
    canvas.WaitForBatches();
    GetCameraIntermediateRenderers(camera.GetInstanceID()).Clear();
    int counter = 0;
    canvas.RenderForCamera(&camera, counter, true);
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(Renderers(camera).empty());
}

// --- RectTransformUtility

namespace {
using UI::RectTransformUtility::PixelAdjustPoint;
using UI::RectTransformUtility::PixelAdjustRect;
using UI::RectTransformUtility::RectangleContainsScreenPoint;
} // namespace

TEST_F(CanvasRenderingTest, PixelAdjustPointSnapsToWholePixelsOfTheScaledCanvas)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    canvas.SetScaleFactor(2.0f);
    GameObject& element = MakeUIObject("Element", canvas.GetGameObjectPtr());
    PlayerLoop();
    Transform* transform = element.GetTransform();
    const Vector2f snapped = PixelAdjustPoint(Vector2f(10.3f, 4.6f), transform, &canvas);
    EXPECT_FLOAT_EQ(snapped.x, 10.5f);
    EXPECT_FLOAT_EQ(snapped.y, 4.5f);

    // A rect snaps its edge midpoints.
    static_cast<UI::RectTransform*>(transform)->SetSizeDelta(Vector2f(10.3f, 4.1f));
    const Rectf rect = PixelAdjustRect(static_cast<UI::RectTransform*>(transform), &canvas);
    EXPECT_FLOAT_EQ(rect.x, -5.0f);
    EXPECT_FLOAT_EQ(rect.width, 10.0f);
    EXPECT_FLOAT_EQ(rect.y, -2.0f);
    EXPECT_FLOAT_EQ(rect.height, 4.0f);

    // Unchanged without a canvas, on a world canvas and at scale 0.
    EXPECT_EQ(PixelAdjustPoint(Vector2f(10.3f, 4.6f), transform, nullptr), Vector2f(10.3f, 4.6f));
    canvas.SetRenderMode(Canvas::kWorldSpace);
    EXPECT_EQ(PixelAdjustPoint(Vector2f(10.3f, 4.6f), transform, &canvas), Vector2f(10.3f, 4.6f));
    EXPECT_EQ(PixelAdjustRect(nullptr, &canvas), Rectf(0, 0, 0, 0));
}

TEST_F(CanvasRenderingTest, AnOverlayRectContainsThePointsOnItsEdges)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    GameObject& element = MakeUIObject("Element", canvas.GetGameObjectPtr());
    UI::RectTransform* rect = static_cast<UI::RectTransform*>(element.GetTransform());
    rect->SetSizeDelta(Vector2f(100.0f, 50.0f));
    PlayerLoop();
    // The canvas fills the 640 x 1136 screen with its origin at the centre.
    struct Case
    {
        float x, y;
        bool inside;
    };
    const Case cases[] = {{320, 568, true},  {270, 560, true},  {370, 560, true},    {300, 593, true},
                          {300, 543, true},  {270, 543, true},  {370, 593, true},    {269, 560, false},
                          {371, 560, false}, {300, 594, false}, {300, 542.5f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(RectangleContainsScreenPoint(Vector2f(c.x, c.y), rect, nullptr), c.inside) << c.x << ", " << c.y;
    EXPECT_FALSE(RectangleContainsScreenPoint(Vector2f(320, 568), nullptr, nullptr));
}

TEST_F(CanvasRenderingTest, ACameraRayMustHitTheRectsQuad)
{
    Canvas& canvas = MakeCanvas("World", Canvas::kWorldSpace);
    UI::RectTransform& rect = Rect(canvas);
    rect.SetSizeDelta(Vector2f(4.0f, 4.0f));
    rect.SetLocalPosition(Vector3f(0.0f, 0.0f, 10.0f));
    Camera& camera = MakeCamera("Eye");
    PlayerLoop();
    EXPECT_TRUE(RectangleContainsScreenPoint(Vector2f(320, 568), &rect, &camera));
    EXPECT_FALSE(RectangleContainsScreenPoint(Vector2f(5, 5), &rect, &camera));
}
