// Canvases drawn through the player loop on the OpenGL ES device under Mesa, read back as
// pixels: overlays draw in their sorting order, a nested canvas draws between its parent's
// quads at its place in the hierarchy, a renderer with rect clipping lights pixels
// only inside its rectangle, the built-in UI shader tints, blends and clips, a camera
// canvas is depth-tested against the camera's opaque meshes, and a batch of more quads than
// 16-bit indices address draws them all.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/text-and-ui/canvas/tests/CanvasTestSupport.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Tools/data-builder/BuiltinAssets.h"

using UI::Canvas;
using UI::CanvasRenderer;

namespace {

// The material's "_Color", with the canvas clip rectangle test of the draw call's sheet.
const char kClippedFlatProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 v_Canvas;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Canvas = in_POSITION0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp vec4 _ClipRect;
uniform highp float _UseClipRect;
in highp vec2 v_Canvas;
out lowp vec4 color;
void main() {
  bvec4 inside = bvec4(v_Canvas.x >= _ClipRect.x, v_Canvas.y >= _ClipRect.y, v_Canvas.x < _ClipRect.z, v_Canvas.y < _ClipRect.w);
  if (_UseClipRect > 0.5 && !all(inside)) discard;
  color = _Color;
}
#endif
)";

std::string ClippedFlatShader(const char* passState)
{
    return std::string("Shader \"Test/UIFlat\" {\n"
                       "  Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
                       "  SubShader { Pass { ") +
           passState +
           "\n"
           "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
           "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
           "  } }\n"
           "}\n";
}

int32_t GammaSpace()
{
    return 0;
}

class CanvasOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start(1, m_Caps, kGLContextES30, m_Side);
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetScreenManager().SetResolutionImmediate(m_Side, m_Side, true, 0);
        m_Files.Open();
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(static_cast<GameObject*>(object));
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Files.Close();
        CleanupShaders();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        GLESDeviceOnMesa::TearDown();
    }

    Material& ColourMaterial(const ColorRGBA& colour, const char* passState = "Cull Off ZWrite Off ZTest Always")
    {
        Shader* shader = m_Files.Load(m_Files.Write(ClippedFlatShader(passState),
                                                    {MakeProgramEntry(4, kClippedFlatProgram), MakeProgramEntry(4, "")},
                                                    ("ui" + std::to_string(m_ShaderFiles++) + ".assets").c_str()));
        EXPECT_NE(shader, nullptr);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        material->SetColor(FastPropertyName("_Color").GetIndex(), colour);
        return *material;
    }
    Canvas& OverlayCanvas(const char* name, int order)
    {
        GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        Canvas* canvas = static_cast<Canvas*>(AddComponent(*gameObject, Canvas::kClassID));
        canvas->SetRenderMode(Canvas::kScreenSpaceOverlay);
        canvas->SetSortingOrder(order);
        return *canvas;
    }
    // A quad over the canvas-space rectangle (the overlay canvas's origin is the screen centre).
    CanvasRenderer& Quad(Canvas& canvas, const char* name, float x0, float y0, float x1, float y1, Material& material)
    {
        GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        gameObject->GetTransform()->SetParent(canvas.GetTransformPtr(), false);
        CanvasRenderer* renderer = static_cast<CanvasRenderer*>(AddComponent(*gameObject, CanvasRenderer::kClassID));
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        const Vector3f positions[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        mesh->SetVertices(positions, 4);
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        renderer->SetMesh(mesh);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(&material, 0);
        return *renderer;
    }
    // A material on the data builder's built-in shader of that name, read through the
    // persistent manager from a built-in resources file the test writes.
    Material* BuiltinMaterial(const char* name)
    {
        const std::string path = m_Files.Path() + "/vorla default resources";
        std::string error;
        EXPECT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
        const BuiltinShaderSource* source = FindBuiltinShaderSource(name);
        EXPECT_NE(source, nullptr) << name;
        if (source == nullptr)
            return nullptr;
        auto* shader = dynamic_cast<Shader*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID)));
        EXPECT_NE(shader, nullptr) << name;
        if (shader == nullptr)
            return nullptr;
        m_Assets.push_back(shader->GetInstanceID());
        EXPECT_TRUE(shader->IsSupported()) << name;
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        return material;
    }
    Texture2D* WhiteTexture()
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(texture->GetInstanceID());
        texture->Reset();
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
        ColorRGBA32* data = reinterpret_cast<ColorRGBA32*>(texture->GetTextureData()->GetData());
        for (int i = 0; i < 16; ++i)
            data[i] = ColorRGBA32(255, 255, 255, 255);
        texture->UploadAsIs();
        return texture;
    }
    static std::vector<uint8_t> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    void ClearScreen() { m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 1), 1.0f, 0); }

    // The display's side in pixels and the capabilities' override, set before SetUp.
    int m_Side = 64;
    GLESApi::CapsOverride m_Caps = nullptr;
    StoredShaderFolder m_Files;
    int m_ShaderFiles = 0;
    std::vector<int32_t> m_Objects;
    std::vector<int32_t> m_Assets;
};

const std::vector<uint8_t> kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255}, kBlack = {0, 0, 0};

// A display of 160 x 160 pixels, room for more one-pixel quads than 16-bit indices address;
// the parameter takes the driver's base vertex away (each draw call then sets its own
// vertex input at its first vertex).
class LargeCanvasOnMesa : public CanvasOnMesa, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        m_Side = 160;
        if (!GetParam())
            m_Caps = [](GraphicsCaps& caps) { caps.gles.hasBaseVertex = false; };
        CanvasOnMesa::SetUp();
    }
};

} // namespace

TEST_F(CanvasOnMesa, TheOverlayOfTheGreaterSortingOrderCoversTheOverlap)
{
    // The order-5 canvas is made first, so the order decides and not the making.
    Canvas& front = OverlayCanvas("Front", 5);
    Quad(front, "Red", -20, -20, 10, 10, ColourMaterial(ColorRGBA(1, 0, 0, 1)));
    Canvas& back = OverlayCanvas("Back", -2);
    Quad(back, "Green", -10, -10, 20, 20, ColourMaterial(ColorRGBA(0, 1, 0, 1)));
    for (int frame = 0; frame < 2; ++frame) {
        ClearScreen();
        PlayerLoop();
        const std::vector<uint8_t> pixels = ReadAll();
        EXPECT_EQ(Pixel(pixels, 32, 32), kRed) << "overlap, frame " << frame;
        EXPECT_EQ(Pixel(pixels, 15, 15), kRed) << "red alone";
        EXPECT_EQ(Pixel(pixels, 48, 48), kGreen) << "green alone";
        EXPECT_EQ(Pixel(pixels, 2, 60), kBlack) << "outside both";
    }
}

TEST_F(CanvasOnMesa, ANestedCanvasDrawsBetweenItsParentsQuadsAtItsPlaceholder)
{
    // Overlapping quads in hierarchy order: red below, the nested canvas's green, blue above.
    Canvas& parent = OverlayCanvas("Parent", 0);
    Quad(parent, "Below", -24, -24, 0, 0, ColourMaterial(ColorRGBA(1, 0, 0, 1)));
    GameObject* nestedObject = CreateGameObject("Nested", "RectTransform", nullptr);
    nestedObject->GetTransform()->SetParent(parent.GetTransformPtr(), false);
    auto* nested = static_cast<Canvas*>(AddComponent(*nestedObject, Canvas::kClassID));
    ASSERT_NE(nested, nullptr);
    Quad(*nested, "Inside", -12, -12, 12, 12, ColourMaterial(ColorRGBA(0, 1, 0, 1)));
    Quad(parent, "Above", 0, 0, 24, 24, ColourMaterial(ColorRGBA(0, 0, 1, 1)));
    for (int frame = 0; frame < 2; ++frame) {
        ClearScreen();
        PlayerLoop();
        const std::vector<uint8_t> pixels = ReadAll();
        EXPECT_EQ(Pixel(pixels, 26, 26), kGreen) << "the nested canvas over the quad before it, frame " << frame;
        EXPECT_EQ(Pixel(pixels, 38, 38), kBlue) << "the quad after it over the nested canvas, frame " << frame;
        EXPECT_EQ(Pixel(pixels, 12, 12), kRed) << "below alone";
        EXPECT_EQ(Pixel(pixels, 60, 4), kBlack) << "outside all";
    }
}

TEST_F(CanvasOnMesa, ARendererWithRectClippingLightsOnlyInsideItsRect)
{
    Canvas& canvas = OverlayCanvas("Canvas", 0);
    CanvasRenderer& renderer = Quad(canvas, "Clipped", -30, -30, 30, 30, ColourMaterial(ColorRGBA(0, 1, 0, 1)));
    renderer.EnableRectClipping(Rectf(-10.0f, -6.0f, 20.0f, 12.0f));
    ClearScreen();
    PlayerLoop();
    const std::vector<uint8_t> pixels = ReadAll();
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 22 && x < 42 && y >= 26 && y < 38;
            const std::vector<uint8_t> pixel = Pixel(pixels, x, y);
            if (pixel == kGreen)
                ++lit;
            if (inside != (pixel == kGreen)) {
                ADD_FAILURE() << "pixel " << x << ", " << y << (inside ? " unlit inside" : " lit outside");
                return;
            }
        }
    EXPECT_EQ(lit, 20 * 12);
}

TEST_F(CanvasOnMesa, TheBuiltinUIShaderBlendsTheTintedTextureAndClips)
{
    Material* material = BuiltinMaterial("UI/Default");
    ASSERT_NE(material, nullptr);
    Texture2D* white = WhiteTexture();
    Canvas& canvas = OverlayCanvas("Canvas", 0);
    CanvasRenderer& opaque = Quad(canvas, "Opaque", -30, -30, 0, 0, *material);
    opaque.SetTexture(white);
    opaque.SetColor(ColorRGBA(0, 1, 0, 1));
    CanvasRenderer& half = Quad(canvas, "Half", 0, 0, 30, 30, *material);
    half.SetTexture(white);
    half.SetColor(ColorRGBA(1, 0, 0, 0.5f));
    half.EnableRectClipping(Rectf(0, 0, 10, 30));
    ClearScreen();
    PlayerLoop();
    const std::vector<uint8_t> pixels = ReadAll();
    EXPECT_EQ(Pixel(pixels, 20, 20), kGreen);
    const std::vector<uint8_t> blended = Pixel(pixels, 36, 40);
    EXPECT_NEAR(blended[0], 128, 2) << "half red over black";
    EXPECT_EQ(blended[1], 0);
    EXPECT_EQ(Pixel(pixels, 50, 40), kBlack) << "clipped away";

    // The ETC1 variant takes its alpha from the alpha texture (white: opaque).
    Material* etc1 = BuiltinMaterial("UI/DefaultETC1");
    ASSERT_NE(etc1, nullptr);
    EXPECT_EQ(etc1->GetShader()->GetActiveSubShaderIndex(), 0);
}

// The built-in UI shader's stencil test and colour mask come from six material properties:
// a quad that writes only the stencil limits a later quad that tests for it to its area.
TEST_F(CanvasOnMesa, TheBuiltinUIShadersStencilPropertiesLimitWhatAQuadDraws)
{
    const char* const kStencilProperties[] = {"_StencilRef",      "_StencilOp",        "_StencilComp",
                                              "_StencilReadMask", "_StencilWriteMask", "_ColorMask"};
    for (const char* shader : {"UI/Default", "UI/DefaultETC1"}) {
        Material* material = BuiltinMaterial(shader);
        ASSERT_NE(material, nullptr);
        for (const char* name : kStencilProperties)
            EXPECT_TRUE(material->HasProperty(FastPropertyName(name).GetIndex())) << shader << " " << name;
    }
    const auto set = [](Material& material, const char* name, float value) {
        material.SetFloat(FastPropertyName(name).GetIndex(), value);
    };
    Texture2D* white = WhiteTexture();
    Material* writer = BuiltinMaterial("UI/Default");
    Material* tester = BuiltinMaterial("UI/Default");
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(tester, nullptr);
    // Always passes, replaces the stencil with 1 and writes no colour.
    set(*writer, "_StencilRef", 1);
    set(*writer, "_StencilOp", 2);
    set(*writer, "_StencilComp", 8);
    set(*writer, "_ColorMask", 0);
    Canvas& canvas = OverlayCanvas("Canvas", 0);
    CanvasRenderer& mask = Quad(canvas, "Mask", -30, -30, 0, 0, *writer);
    mask.SetTexture(white);
    mask.SetColor(ColorRGBA(1, 0, 0, 1));
    CanvasRenderer& masked = Quad(canvas, "Masked", -32, -32, 32, 32, *tester);
    masked.SetTexture(white);
    masked.SetColor(ColorRGBA(0, 1, 0, 1));
    const struct
    {
        float compare;
        std::vector<uint8_t> outside;
    } cases[] = {
        {8, kGreen}, // the defaults' "always": the whole quad draws
        {3, kBlack}, // equal to 1: only over the mask
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compare);
        set(*tester, "_StencilRef", 1);
        set(*tester, "_StencilComp", c.compare);
        set(*tester, "_StencilReadMask", 1);
        m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        PlayerLoop();
        const std::vector<uint8_t> pixels = ReadAll();
        EXPECT_EQ(Pixel(pixels, 15, 15), kGreen) << "over the mask, which wrote no colour";
        EXPECT_EQ(Pixel(pixels, 48, 48), c.outside) << "beside the mask";
    }
}

// Frames that only change colours keep the batches and write the new colours: what is
// drawn follows each frame's colours, a quad made invisible leaves the screen and comes
// back, and the other quad of the batch stays as it was.
TEST_F(CanvasOnMesa, RecolouredQuadsDrawTheirNewColoursFrameByFrame)
{
    Material* material = BuiltinMaterial("UI/Default");
    ASSERT_NE(material, nullptr);
    Texture2D* white = WhiteTexture();
    Canvas& canvas = OverlayCanvas("Canvas", 0);
    CanvasRenderer& left = Quad(canvas, "Left", -30, -30, 0, 0, *material);
    CanvasRenderer& right = Quad(canvas, "Right", 0, 0, 30, 30, *material);
    for (CanvasRenderer* quad : {&left, &right}) {
        quad->SetTexture(white);
        quad->SetColor(ColorRGBA(1, 0, 0, 1));
    }
    struct Step
    {
        ColorRGBA colour;
        std::vector<uint8_t> drawn;
    };
    const Step steps[] = {{ColorRGBA(1, 0, 0, 1), kRed},
                          {ColorRGBA(0, 1, 0, 1), kGreen},
                          {ColorRGBA(0, 0, 1, 1), kBlue},
                          {ColorRGBA(0, 0, 1, 0), kBlack},
                          {ColorRGBA(0, 1, 0, 1), kGreen}};
    for (const Step& step : steps) {
        left.SetColor(step.colour);
        ClearScreen();
        PlayerLoop();
        const std::vector<uint8_t> pixels = ReadAll();
        EXPECT_EQ(Pixel(pixels, 20, 20), step.drawn) << step.colour.r << " " << step.colour.g << " " << step.colour.a;
        EXPECT_EQ(Pixel(pixels, 48, 48), kRed) << "the other quad";
    }
}

TEST_F(CanvasOnMesa, AnOpaqueMeshNearerThanACameraCanvasHidesIt)
{
    GameObject* eye = CreateGameObjectWithTransform("Eye");
    m_Objects.push_back(eye->GetInstanceID());
    Camera* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
    ASSERT_NE(camera, nullptr);
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));

    // The canvas fills the view at distance 100 in red; the UI shader is drawn after the
    // opaque queue, so only the depth test keeps it behind the mesh.
    Material* ui = BuiltinMaterial("UI/Default");
    ASSERT_NE(ui, nullptr);
    Canvas& canvas = OverlayCanvas("Canvas", 0);
    canvas.SetRenderMode(Canvas::kScreenSpaceCamera);
    canvas.SetWorldCamera(camera);
    canvas.SetPlaneDistance(100.0f);
    CanvasRenderer& background = Quad(canvas, "Background", -40, -40, 40, 40, *ui);
    background.SetTexture(WhiteTexture());
    background.SetColor(ColorRGBA(1, 0, 0, 1));

    // A blue quad 20 units wide at distance 50, in the middle of the view.
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Assets.push_back(mesh->GetInstanceID());
    const Vector3f positions[] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
    mesh->SetVertices(positions, 4);
    const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
    ASSERT_TRUE(mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
    mesh->RecalculateBounds();
    GameObject* blocker = CreateGameObjectWithTransform("Blocker");
    m_Objects.push_back(blocker->GetInstanceID());
    blocker->GetTransform()->SetPosition(Vector3f(0, 0, 50));
    static_cast<MeshFilter*>(AddComponent(*blocker, MeshFilter::kClassID))->SetSharedMesh(mesh->GetInstanceID());
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(*blocker, MeshRenderer::kClassID));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, ColourMaterial(ColorRGBA(0, 0, 1, 1), "Cull Off ZWrite On ZTest LEqual").GetInstanceID());
    Renderer::ProcessPendingUpdates(true);

    for (int frame = 0; frame < 2; ++frame) {
        PlayerLoop();
        m_Device->SetRenderTargets(BackBuffer());
        const std::vector<uint8_t> pixels = ReadAll();
        EXPECT_EQ(Pixel(pixels, 32, 32), (std::vector<uint8_t>{0, 0, 255})) << "the mesh in front, frame " << frame;
        EXPECT_EQ(Pixel(pixels, 3, 3), kRed) << "the canvas around it";
    }
}

// One material's 20,000 quads (80,000 vertices, more than 16-bit indices address from one
// base vertex) draw every one of their pixels, and the batch built again without one.
TEST_P(LargeCanvasOnMesa, AQuadBatchPastSixteenBitIndicesDrawsEveryQuad)
{
    const int kQuads = 20000;
    Material& material = ColourMaterial(ColorRGBA(0, 1, 0, 1));
    Canvas& canvas = OverlayCanvas("Canvas", 0);
    std::vector<CanvasRenderer*> quads;
    for (int i = 0; i < kQuads; ++i) {
        // Pixel (x, y) of the display, the canvas's origin at its centre.
        const float x = static_cast<float>(i % m_Side - m_Side / 2), y = static_cast<float>(i / m_Side - m_Side / 2);
        quads.push_back(&Quad(canvas, "Quad", x, y, x + 1, y + 1, material));
    }
    for (int frame = 0; frame < 2; ++frame) {
        // The second frame hides the last quad by its alpha.
        if (frame == 1)
            quads.back()->SetColor(ColorRGBA(1, 1, 1, 0));
        ClearScreen();
        PlayerLoop();
        const std::vector<uint8_t> pixels = ReadAll(m_Side, m_Side);
        int lit = 0, misplaced = 0;
        for (int p = 0; p < m_Side * m_Side; ++p) {
            const bool green = pixels[static_cast<size_t>(p) * 4 + 1] == 255;
            const bool drawn = p < kQuads - frame;
            lit += green ? 1 : 0;
            misplaced += green != drawn ? 1 : 0;
        }
        EXPECT_EQ(lit, kQuads - frame) << "frame " << frame;
        EXPECT_EQ(misplaced, 0) << "frame " << frame;
    }
    EXPECT_GE(canvas.GetBatchSet().drawCalls.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(BaseVertex, LargeCanvasOnMesa, ::testing::Bool());
