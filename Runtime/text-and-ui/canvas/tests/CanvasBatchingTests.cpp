// Canvas batching and batch geometry through the player loop: small canvases become
// batches and draw calls as the overlap grid allows, the draw calls carry their property
// sheets, and the geometry job writes the canvas vertex format into the batch set's
// buffers (read back from the recording device).
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/camera/renderers/IntermediateRenderer.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/text-and-ui/canvas/tests/CanvasTestSupport.h"

using UI::Canvas;
using UI::CanvasBatchSet;
using UI::CanvasRenderer;

namespace {

int32_t gColorSpace = 0;

// A device whose buffers cannot be mapped while refuseMapping is set.
class UnmappableDevice : public GfxDeviceRecording
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        return refuseMapping ? nullptr : GfxDeviceRecording::BeginBufferWrite(buffer, offset, size);
    }
    bool refuseMapping = false;
};

class CanvasBatchingTest : public CanvasRendererTest
{
protected:
    // A quad (or a strip of quads) from (x0, y0) to (x1, y1): vertices positions spread
    // over the rectangle, triangles over all of them.
    Mesh& MakeRectMesh(float x0, float y0, float x1, float y1, uint32_t vertices = 4)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        std::vector<Vector3f> positions;
        for (uint32_t v = 0; v < vertices; ++v) {
            const float t = vertices > 1 ? static_cast<float>(v) / static_cast<float>(vertices - 1) : 0.0f;
            positions.push_back(Vector3f(x0 + (x1 - x0) * t, (v % 2) == 0 ? y0 : y1, 0.0f));
        }
        mesh->SetVertices(positions.data(), vertices);
        const uint16_t indices[] = {0, 1, 2, 0, 2, static_cast<uint16_t>(vertices - 1)};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        return *mesh;
    }
    CanvasRenderer& MakeElement(const char* name, GameObject& parent, Mesh& mesh, Material& material,
                                Texture2D* texture)
    {
        CanvasRenderer& renderer = MakeRenderer(name, parent);
        renderer.SetMesh(&mesh);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(&material, 0);
        renderer.SetTexture(texture);
        return renderer;
    }
    // A frame, then the canvas's jobs finished.
    void Frame(Canvas& canvas)
    {
        PlayerLoop();
        canvas.WaitForBatchJobs();
    }
    // The vertex counts of the draw calls, in drawing order; -1 for a nested-canvas batch.
    static std::vector<int> DrawShape(Canvas& canvas)
    {
        std::vector<int> shape;
        const CanvasBatchSet& set = canvas.GetBatchSet();
        for (const UI::CanvasBatch& batch : set.batches) {
            if (batch.nestedCanvas) {
                shape.push_back(-1);
                continue;
            }
            for (int32_t i = 0; i < batch.drawCallCount; ++i)
                shape.push_back(
                    static_cast<int>(set.drawCalls[static_cast<size_t>(batch.firstDrawCall + i)].range.vertexCount));
        }
        return shape;
    }
    static Vector4f SheetVector(const ShaderPropertySheet& sheet, const char* name)
    {
        const FastPropertyName property(name);
        const int32_t entry = sheet.FindEntry(kShaderPropVector, property.GetIndex());
        EXPECT_GE(entry, 0) << name;
        return entry >= 0 ? sheet.GetVectorValue(entry) : Vector4f(0, 0, 0, 0);
    }
    const std::vector<uint8_t>& VertexBytes(Canvas& canvas)
    {
        const std::vector<uint8_t>* bytes =
            GfxDeviceNull::GetBufferData(canvas.GetBatchSet().vertexBuffer->GetBuffer());
        EXPECT_NE(bytes, nullptr);
        static const std::vector<uint8_t> s_None;
        return bytes != nullptr ? *bytes : s_None;
    }
    std::vector<uint16_t> Indices(Canvas& canvas)
    {
        const std::vector<uint8_t>* bytes = GfxDeviceNull::GetBufferData(canvas.GetBatchSet().indexBuffer->GetBuffer());
        std::vector<uint16_t> out;
        if (bytes != nullptr) {
            out.resize(bytes->size() / 2);
            std::memcpy(out.data(), bytes->data(), out.size() * 2);
        }
        return out;
    }
    template <class T> static T Read(const std::vector<uint8_t>& bytes, size_t offset)
    {
        T value{};
        if (offset + sizeof(T) <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }
};

} // namespace

TEST_F(CanvasBatchingTest, SmallCanvasesBatchAsTheOverlapGridAllows)
{
    struct Element
    {
        float x0, y0, x1, y1;
        int material; // 0 or 1
        int texture;  // 0, 1 or 2 (none)
        uint32_t vertices;
        bool nestedCanvas; // a nested canvas holding the element
    };
    const struct
    {
        const char* what;
        int mode;
        std::vector<Element> elements;
        std::vector<int> shape;
    } cases[] = {
        {"two images with a text between that overlaps neither",
         Canvas::kScreenSpaceOverlay,
         {{0, 0, 10, 10, 0, 0, 4, false}, {20, 0, 30, 10, 0, 1, 6, false}, {40, 0, 50, 10, 0, 0, 4, false}},
         {8, 6}},
        {"an image over a text of another texture stays above it",
         Canvas::kScreenSpaceOverlay,
         {{0, 0, 10, 10, 0, 1, 6, false}, {5, 5, 15, 15, 0, 0, 4, false}},
         {6, 4}},
        {"a nested canvas's placeholder pushes what follows to a later depth",
         Canvas::kScreenSpaceOverlay,
         {{0, 0, 10, 10, 0, 0, 4, false}, {100, 100, 110, 110, 0, 0, 4, true}, {40, 0, 50, 10, 0, 0, 4, false}},
         {4, -1, 4}},
        {"another material starts another batch",
         Canvas::kScreenSpaceOverlay,
         {{0, 0, 10, 10, 0, 0, 4, false}, {20, 0, 30, 10, 1, 0, 4, false}},
         {4, 4}},
        {"zero-height bounds are dropped on a screen-space canvas",
         Canvas::kScreenSpaceOverlay,
         {{0, 5, 10, 5, 0, 0, 4, false}},
         {}},
        {"zero-height bounds are drawn on a world-space canvas",
         Canvas::kWorldSpace,
         {{0, 5, 10, 5, 0, 0, 4, false}},
         {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas& canvas = MakeCanvas("Canvas", c.mode);
        Material* materials[] = {&MakeMaterial(), &MakeMaterial()};
        Texture2D* textures[] = {&MakeTexture(8, 8, kTexFormatRGBA32), &MakeTexture(8, 8, kTexFormatAlpha8), nullptr};
        int index = 0;
        for (const Element& e : c.elements) {
            GameObject* parent = canvas.GetGameObjectPtr();
            if (e.nestedCanvas)
                parent = MakeCanvas("Nested", Canvas::kWorldSpace, parent).GetGameObjectPtr();
            const std::string name = "Element" + std::to_string(index++);
            MakeElement(name.c_str(), *parent, MakeRectMesh(e.x0, e.y0, e.x1, e.y1, e.vertices), *materials[e.material],
                        textures[e.texture]);
        }
        Frame(canvas);
        EXPECT_EQ(DrawShape(canvas), c.shape);
        // Nothing changed: the next frame keeps the batches.
        const size_t drawCalls = canvas.GetBatchSet().drawCalls.size();
        Frame(canvas);
        EXPECT_EQ(canvas.GetBatchSet().drawCalls.size(), drawCalls);
        TearDown();
        SetUp();
    }
}

// Canvases of hundreds of elements, whose overlap grid is fitted to the elements' size: what
// overlaps another material still draws above it, what overlaps its own batch joins it, and
// a large element over or under the small ones keeps its place.
TEST_F(CanvasBatchingTest, ManyElementsBatchAsTheirOverlapsAllow)
{
    const int kCount = 300;
    struct Case
    {
        const char* what;
        // Element i's rectangle and material (0 or 1).
        void (*element)(int i, float rect[4], int& material);
        std::vector<int> shape;
    };
    const Case cases[] = {
        {"a row of half-overlapping quads alternating the material draws each above the last",
         [](int i, float r[4], int& material) {
             r[0] = 5.0f * static_cast<float>(i), r[1] = 0, r[2] = r[0] + 10, r[3] = 10;
             material = i % 2;
         },
         std::vector<int>(kCount, 4)},
        {"two rows of overlapping quads, one material each, make one draw call a row",
         [](int i, float r[4], int& material) {
             const int row = i / (kCount / 2);
             r[0] = 5.0f * static_cast<float>(i % (kCount / 2)), r[1] = 100.0f * static_cast<float>(row);
             r[2] = r[0] + 10, r[3] = r[1] + 10;
             material = row;
         },
         {kCount / 2 * 4, kCount / 2 * 4}},
        {"a large quad of the other material over a grid of small ones draws last",
         [](int i, float r[4], int& material) {
             const bool last = i == kCount - 1;
             r[0] = last ? 0 : 12.0f * static_cast<float>(i % 20), r[1] = last ? 0 : 12.0f * static_cast<float>(i / 20);
             r[2] = last ? 240 : r[0] + 10, r[3] = last ? 180 : r[1] + 10;
             material = last ? 1 : 0;
         },
         {(kCount - 1) * 4, 4}},
        {"small quads of the other material over a large one draw after it",
         [](int i, float r[4], int& material) {
             r[0] = i == 0 ? 0 : 12.0f * static_cast<float>(i % 20),
             r[1] = i == 0 ? 0 : 12.0f * static_cast<float>(i / 20);
             r[2] = i == 0 ? 240 : r[0] + 10, r[3] = i == 0 ? 180 : r[1] + 10;
             material = i == 0 ? 1 : 0;
         },
         {4, (kCount - 1) * 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
        Material* materials[] = {&MakeMaterial(), &MakeMaterial()};
        for (int i = 0; i < kCount; ++i) {
            float r[4];
            int material = 0;
            c.element(i, r, material);
            MakeElement("Element", *canvas.GetGameObjectPtr(), MakeRectMesh(r[0], r[1], r[2], r[3]),
                        *materials[material], nullptr);
        }
        Frame(canvas);
        EXPECT_EQ(DrawShape(canvas), c.shape);
        TearDown();
        SetUp();
    }
}

// Bounds out at the float limits give grid cells at both ends of the integer range; they
// are offset in 64 bits, so the elements batch without an overflow.
TEST_F(CanvasBatchingTest, ElementsScaledToTheFloatLimitsBatch)
{
    for (int mode : {Canvas::kScreenSpaceOverlay, Canvas::kWorldSpace}) {
        SCOPED_TRACE(mode);
        Canvas& canvas = MakeCanvas("Canvas", mode);
        Material& material = MakeMaterial();
        for (float scale : {1e38f, -1e38f}) {
            CanvasRenderer& element =
                MakeElement("Huge", *canvas.GetGameObjectPtr(), MakeRectMesh(0, 0, 10, 10, 4), material, nullptr);
            element.GetTransformPtr()->SetLocalScale(Vector3f(scale, scale, 1.0f));
        }
        Frame(canvas);
        Frame(canvas);
        EXPECT_LE(DrawShape(canvas).size(), 2u);
        TearDown();
        SetUp();
    }
}

TEST_F(CanvasBatchingTest, SeventyThousandVerticesMakeTwoDrawCallsOfOneBatch)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    Material& material = MakeMaterial();
    MakeElement("First", *canvas.GetGameObjectPtr(), MakeRectMesh(0, 0, 10, 10, 35000), material, nullptr);
    MakeElement("Second", *canvas.GetGameObjectPtr(), MakeRectMesh(0, 0, 10, 10, 35000), material, nullptr);
    Frame(canvas);
    const CanvasBatchSet& set = canvas.GetBatchSet();
    ASSERT_EQ(set.batches.size(), 1u);
    EXPECT_EQ(set.batches[0].drawCallCount, 2);
    ASSERT_EQ(set.drawCalls.size(), 2u);
    EXPECT_EQ(set.drawCalls[0].range.baseVertex, 0u);
    EXPECT_EQ(set.drawCalls[1].range.baseVertex, 35000u);
    EXPECT_EQ(set.drawCalls[1].range.firstIndexByte, 12u);
    // Index 0 of the second call's element addresses that call's base vertex.
    const std::vector<uint16_t> indices = Indices(canvas);
    ASSERT_GE(indices.size(), 12u);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[6], 0);
    EXPECT_EQ(indices[11], 34999);
}

TEST_F(CanvasBatchingTest, DrawCallsCarryTheirPropertySheets)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    Material& material = MakeMaterial();
    Texture2D& alpha = MakeTexture(16, 8, kTexFormatAlpha8);
    Texture2D& colour = MakeTexture(8, 8, kTexFormatRGBA32);
    MakeElement("Text", *canvas.GetGameObjectPtr(), MakeRectMesh(0, 0, 10, 10), material, &alpha);
    CanvasRenderer& clipped =
        MakeElement("Clipped", *canvas.GetGameObjectPtr(), MakeRectMesh(20, 0, 30, 10), material, &colour);
    clipped.EnableRectClipping(Rectf(1.0f, 2.0f, 30.0f, 40.0f));
    Frame(canvas);
    const CanvasBatchSet& set = canvas.GetBatchSet();
    ASSERT_EQ(set.drawCalls.size(), 2u);
    const float inf = std::numeric_limits<float>::infinity();
    for (const UI::CanvasDrawCall& call : set.drawCalls) {
        ASSERT_NE(call.properties, nullptr);
        const Vector4f add = SheetVector(*call.properties, "_TextureSampleAdd");
        const Vector4f clip = SheetVector(*call.properties, "_ClipRect");
        if (add.x == 1.0f) {
            EXPECT_EQ(add, Vector4f(1.0f, 1.0f, 1.0f, 0.0f));
            EXPECT_EQ(clip, Vector4f(-inf, -inf, inf, inf));
            EXPECT_EQ(SheetVector(*call.properties, "_MainTex_TexelSize"), Vector4f(1.0f / 16.0f, 0.125f, 16.0f, 8.0f));
        } else {
            EXPECT_EQ(add, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
            EXPECT_EQ(clip, Vector4f(1.0f, 2.0f, 31.0f, 42.0f));
        }
    }
}

TEST_F(CanvasBatchingTest, TheGeometryJobWritesTheCanvasVertexFormat)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    Material& material = MakeMaterial();
    // A group of 0.5 on the canvas: the tint byte is floor(0.5 * 255 + 0.5) = 128.
    AddGroup(*canvas.GetGameObjectPtr(), 0.5f);
    CanvasRenderer& renderer =
        MakeElement("Plain", *canvas.GetGameObjectPtr(), MakeRectMesh(0, 0, 10, 10), material, nullptr);
    Frame(canvas);
    const std::vector<uint8_t>& bytes = VertexBytes(canvas);
    ASSERT_GE(bytes.size(), 4u * 60u);
    EXPECT_EQ(Read<float>(bytes, 12), 0.0f);
    EXPECT_EQ(Read<float>(bytes, 16), 0.0f);
    EXPECT_EQ(Read<float>(bytes, 20), -1.0f);
    EXPECT_EQ(Read<uint8_t>(bytes, 24), 255);
    EXPECT_EQ(Read<uint8_t>(bytes, 26), 255);
    EXPECT_EQ(Read<uint8_t>(bytes, 27), 128);
    EXPECT_EQ(Read<float>(bytes, 36), 0.0f);
    EXPECT_EQ(Read<float>(bytes, 40), 0.0f);
    EXPECT_EQ(Read<float>(bytes, 44), 1.0f);
    EXPECT_EQ(Read<float>(bytes, 48), 0.0f);
    EXPECT_EQ(Read<float>(bytes, 56), -1.0f);

    // Linear colour space: a vertex colour of 128 grey becomes 55.
    SetDesiredColorSpaceFunction([] { return gColorSpace; });
    gColorSpace = 1;
    Mesh& grey = MakeRectMesh(0, 0, 10, 10);
    const ColorRGBA32 colours[4] = {
        {128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}};
    grey.SetChannelChecked(colours, 4);
    std::vector<Vector3f> normals(4, Vector3f(0.0f, 0.0f, -1.0f));
    grey.SetNormals(normals.data(), 4);
    renderer.SetMesh(&grey);
    canvas.GetTransformPtr()->GetChild(0)->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    canvas.GetGameObjectPtr()->FindComponentOfType(UI::CanvasGroup::kClassID);
    static_cast<UI::CanvasGroup*>(canvas.GetGameObjectPtr()->FindComponentOfType(UI::CanvasGroup::kClassID))
        ->SetAlpha(1.0f);
    Frame(canvas);
    gColorSpace = 0;
    GetActiveColorSpace();
    const std::vector<uint8_t>& linear = VertexBytes(canvas);
    EXPECT_EQ(Read<uint8_t>(linear, 24), 55);
    EXPECT_EQ(Read<uint8_t>(linear, 25), 55);
    EXPECT_EQ(Read<uint8_t>(linear, 26), 55);
    EXPECT_EQ(Read<uint8_t>(linear, 27), 255);
    // Uniform scale 2: the normal keeps unit length.
    const Vector3f normal(Read<float>(linear, 12), Read<float>(linear, 16), Read<float>(linear, 20));
    EXPECT_FLOAT_EQ(std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z), 1.0f);
}

TEST_F(CanvasBatchingTest, CanvasAlphaZeroDrawsNothingButKeepsTheRecords)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    MakeElement("Image", *canvas.GetGameObjectPtr(), MakeRectMesh(0, 0, 10, 10), MakeMaterial(), nullptr);
    AddGroup(*canvas.GetGameObjectPtr(), 0.0f);
    Frame(canvas);
    EXPECT_TRUE(canvas.GetBatchSet().batches.empty());
    EXPECT_EQ(canvas.GetElementList().records.size(), 1u);
}

TEST_F(CanvasBatchingTest, AFailedMappingDrawsNothingAndRebuildsNextFrame)
{
    SetGfxDevice(nullptr);
    VorlaDelete(m_Device, kMemLabelGfxDevice);
    UnmappableDevice* device = VorlaNew<UnmappableDevice>(kMemLabelGfxDevice);
    m_Device = device;
    SetGfxDevice(m_Device);
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    MakeElement("Image", *canvas.GetGameObjectPtr(), MakeRectMesh(0, 0, 10, 10), MakeMaterial(), nullptr);
    device->refuseMapping = true;
    Frame(canvas);
    ASSERT_EQ(canvas.GetBatchSet().drawCalls.size(), 1u);
    EXPECT_EQ(canvas.GetBatchSet().drawCalls[0].range.indexCount, 0u);
    EXPECT_EQ(canvas.GetBatchSet().batches.size(), 1u);
    // The batches stay dirty until the next frame schedules their rebuild.
    EXPECT_TRUE(canvas.IsBatchDirty());
    device->refuseMapping = false;
    Frame(canvas);
    ASSERT_EQ(canvas.GetBatchSet().drawCalls.size(), 1u);
    EXPECT_EQ(canvas.GetBatchSet().drawCalls[0].range.indexCount, 6u);
    EXPECT_FALSE(canvas.IsBatchDirty());
}

TEST_F(CanvasBatchingTest, ABufferAnotherHolderDrawsIsReplacedNotOverwritten)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    CanvasRenderer& renderer =
        MakeElement("Image", *canvas.GetGameObjectPtr(), MakeRectMesh(0, 0, 10, 10), MakeMaterial(), nullptr);
    Frame(canvas);
    SharedGfxBuffer* held = canvas.GetBatchSet().vertexBuffer;
    held->AddRef(); // a camera's intermediate renderer of last frame
    const std::vector<uint8_t> before = *GfxDeviceNull::GetBufferData(held->GetBuffer());
    for (int frame = 0; frame < 100; ++frame) {
        renderer.SetColor(ColorRGBA(frame / 100.0f, 1.0f, 0.5f, 1.0f));
        Frame(canvas);
    }
    EXPECT_NE(canvas.GetBatchSet().vertexBuffer, held);
    EXPECT_EQ(*GfxDeviceNull::GetBufferData(held->GetBuffer()), before);
    held->Release();
}

// Frames that only recolour keep the last build's batches; what they write must be what a
// fresh build of the same colours writes, and an element turning invisible or visible
// again (alpha to 0 and back) or moving with its new colour is built again. Small
// canvases build in the geometry job, canvases of 2048 records or more through the chain
// of jobs: both are checked.
TEST_F(CanvasBatchingTest, RecolouredFramesWriteWhatAFreshBuildOfTheSameColoursWrites)
{
    Material& material = MakeMaterial();
    Mesh& mesh = MakeRectMesh(0, 0, 4, 6);
    const auto colour = [](int i, int frame) {
        return ColorRGBA(static_cast<float>((i * 7 + frame) % 11) / 10.0f, 0.5f,
                         static_cast<float>((i + frame * 3) % 5) / 4.0f, 1.0f);
    };
    for (const int count : {40, 2100}) {
        SCOPED_TRACE(count);
        Canvas& recoloured = MakeCanvas("Recoloured", Canvas::kScreenSpaceOverlay);
        Canvas& fresh = MakeCanvas("Fresh", Canvas::kScreenSpaceOverlay);
        std::vector<CanvasRenderer*> elements, references;
        for (int i = 0; i < count; ++i) {
            elements.push_back(&MakeElement("E", *recoloured.GetGameObjectPtr(), mesh, material, nullptr));
            references.push_back(&MakeElement("F", *fresh.GetGameObjectPtr(), mesh, material, nullptr));
            for (CanvasRenderer* r : {elements.back(), references.back()})
                r->GetTransformPtr()->SetLocalPosition(
                    Vector3f(static_cast<float>(i % 50) * 5.0f, static_cast<float>(i / 50) * 7.0f, 0.0f));
        }
        Frame(recoloured);
        const std::vector<int> shape = DrawShape(recoloured);
        const auto expectSameAsFresh = [&](int frame, const char* what) {
            for (int i = 0; i < count; ++i)
                references[static_cast<size_t>(i)]->SetColor(elements[static_cast<size_t>(i)]->GetColor());
            // The fresh canvas is built from scratch: new order, new batches.
            fresh.SetOrderDirty();
            Frame(recoloured);
            fresh.WaitForBatchJobs();
            const size_t bytes = static_cast<size_t>(recoloured.GetElementList().vertexTotal) * 60;
            const std::vector<uint8_t>& a = VertexBytes(recoloured);
            const std::vector<uint8_t>& b = VertexBytes(fresh);
            ASSERT_GE(a.size(), bytes);
            ASSERT_GE(b.size(), bytes);
            EXPECT_EQ(std::memcmp(a.data(), b.data(), bytes), 0) << what << ", frame " << frame;
            EXPECT_EQ(DrawShape(recoloured), DrawShape(fresh)) << what << ", frame " << frame;
            EXPECT_EQ(Indices(recoloured), Indices(fresh)) << what << ", frame " << frame;
        };
        for (int frame = 1; frame <= 3; ++frame) {
            for (int i = 0; i < count; ++i)
                elements[static_cast<size_t>(i)]->SetColor(colour(i, frame));
            expectSameAsFresh(frame, "recoloured");
            EXPECT_EQ(DrawShape(recoloured), shape) << "the batches stand";
        }
        // Invisible, visible again, and a recolour with a move in the same frame.
        elements[3]->SetColor(ColorRGBA(1.0f, 0.0f, 0.0f, 0.0f));
        expectSameAsFresh(4, "alpha 0");
        EXPECT_NE(DrawShape(recoloured), shape) << "one element fewer";
        elements[3]->SetColor(ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f));
        expectSameAsFresh(5, "alpha 1 again");
        EXPECT_EQ(DrawShape(recoloured), shape);
        elements[5]->SetColor(ColorRGBA(0.0f, 1.0f, 0.0f, 1.0f));
        elements[5]->GetTransformPtr()->SetLocalPosition(Vector3f(-30.0f, -30.0f, 0.0f));
        references[5]->GetTransformPtr()->SetLocalPosition(Vector3f(-30.0f, -30.0f, 0.0f));
        expectSameAsFresh(6, "moved");
        DestroyObjectImmediate(recoloured.GetGameObjectPtr());
        DestroyObjectImmediate(fresh.GetGameObjectPtr());
    }
}
