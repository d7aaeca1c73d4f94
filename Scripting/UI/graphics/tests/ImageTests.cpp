// Images and raw images through the player loop: each frame's will-render event rebuilds
// them under an overlay canvas (its origin at the screen's centre, one unit a pixel), and the
// mesh handed to the canvas renderer is read back as quads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/RawImage.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace ImageTests {

using namespace VorlaEngine;
using namespace VorlaEngine::UI;

// One quad of a rebuilt mesh: its lower-left and upper-right corner and their uvs.
struct Quad
{
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class Images : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        LoadLevel({}, true);
    }
    void TearDown() override
    {
        for (Ref<VorlaEngine::Object> object : m_Assets)
            if (VorlaEngine::Object::op_Implicit(object))
                VorlaEngine::Object::DestroyImmediate(object);
        m_Assets.clear();
        UIFixture::TearDown();
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    template <class T> Ref<T> Make(Vector2 size, Vector2 pivot = Vector2(0.5f, 0.5f))
    {
        ::GameObject* object = MakeRect("Image", CanvasObject());
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        Rect(object)->set_sizeDelta(size);
        Rect(object)->set_pivot(pivot);
        return AddScript<T>(object);
    }
    // A white sprite over a whole w x h texture with the border (left, bottom, right, top).
    Ref<VorlaEngine::Sprite> MakeSprite(int32_t w, int32_t h, Vector4 border = Vector4::get_zero(), float ppu = 100.0f)
    {
        Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(w, h);
        VorlaEngine::Rect rect(0, 0, static_cast<float>(w), static_cast<float>(h));
        Vector2 pivot(0.5f, 0.5f);
        Ref<VorlaEngine::Sprite> sprite = Sprite::INTERNAL_CALL_Create(texture, rect, pivot, ppu, 0, 1, border);
        m_Assets.push_back(sprite);
        m_Assets.push_back(texture);
        return sprite;
    }
    // The quads of the graphic's last rebuild (the triangles (s s+1 s+2) (s+2 s+3 s) of each).
    static std::vector<Quad> Quads(Ref<Graphic> graphic)
    {
        std::vector<Quad> out;
        Ref<List<UIVertex>> last = graphic->GetLastMesh();
        if (!last)
            return out;
        for (int32_t i = 0; i + 5 < last->get_Count(); i += 6) {
            const UIVertex a = last->get_Item(i), c = last->get_Item(i + 2);
            out.push_back(
                Quad{a.position.x, a.position.y, c.position.x, c.position.y, a.uv0.x, a.uv0.y, c.uv0.x, c.uv0.y});
        }
        return out;
    }
    static void ExpectQuad(const Quad& expected, const Quad& actual)
    {
        const float e[] = {expected.x0, expected.y0, expected.x1, expected.y1,
                           expected.u0, expected.v0, expected.u1, expected.v1};
        const float a[] = {actual.x0, actual.y0, actual.x1, actual.y1, actual.u0, actual.v0, actual.u1, actual.v1};
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(e[i], a[i], 1e-4f) << "value " << i;
    }

    std::vector<Ref<VorlaEngine::Object>> m_Assets;
};

TEST_F(Images, SettersStoreClampAndMarkOnlyOnChange)
{
    Ref<Image> image = Make<Image>(Vector2(100, 100));
    image->set_sprite(MakeSprite(200, 100));
    Frame();
    ASSERT_FALSE(image->IsVerticesDirty());

    const struct
    {
        const char* what;
        void (*change)(Image&);
        bool dirty;
    } cases[] = {
        {"amount above one", [](Image& i) { i.set_fillAmount(1.5f); }, false}, // stores 1, the default
        {"amount below zero", [](Image& i) { i.set_fillAmount(-0.2f); }, true},
        {"the same amount again", [](Image& i) { i.set_fillAmount(-0.2f); }, false},
        {"origin", [](Image& i) { i.set_fillOrigin(2); }, true},
        {"the same method", [](Image& i) { i.set_fillMethod(FillMethod::Radial360); }, false},
        {"a new method", [](Image& i) { i.set_fillMethod(FillMethod::Horizontal); }, true},
        {"the same type", [](Image& i) { i.set_type(ImageType::Simple); }, false},
        {"centre off", [](Image& i) { i.set_fillCenter(false); }, true},
    };
    for (const auto& c : cases) {
        c.change(*image);
        EXPECT_EQ(c.dirty, image->IsVerticesDirty()) << c.what;
        Frame();
    }
    EXPECT_FLOAT_EQ(0.0f, image->get_fillAmount());
    EXPECT_EQ(0, image->get_fillOrigin()) << "a new fill method starts from origin 0";
    image->set_fillAmount(1.5f);
    EXPECT_FLOAT_EQ(1.0f, image->get_fillAmount());

    // Native size: the sprite's pixels over the canvas's reference pixels per unit.
    Ref<RectTransform> rect = image->get_rectTransform();
    rect->set_anchorMin(Vector2(0.25f, 0.25f));
    rect->set_anchorMax(Vector2(0.75f, 0.75f));
    image->SetNativeSize();
    EXPECT_TRUE(Vector2::op_Equality(Vector2(200, 100), rect->get_sizeDelta()));
    EXPECT_TRUE(Vector2::op_Equality(rect->get_anchorMin(), rect->get_anchorMax()));
    EXPECT_FLOAT_EQ(200.0f, image->get_preferredWidth());
    image->get_canvas()->set_referencePixelsPerUnit(50.0f);
    image->SetNativeSize();
    EXPECT_TRUE(Vector2::op_Equality(Vector2(100, 50), rect->get_sizeDelta()));

    // Stored fill data out of range is repaired on load.
    const struct
    {
        FillMethod method;
        int32_t origin, repaired;
        float amount, clamped;
    } stored[] = {{FillMethod::Horizontal, 2, 0, 3.0f, 1.0f},
                  {FillMethod::Vertical, 1, 1, 0.5f, 0.5f},
                  {FillMethod::Radial360, 3, 3, -1.0f, 0.0f},
                  {FillMethod::Radial90, 4, 0, 0.25f, 0.25f},
                  {FillMethod::Radial180, -2, 0, 0.0f, 0.0f}};
    for (const auto& s : stored) {
        image->m_FillMethod = s.method;
        image->m_FillOrigin = s.origin;
        image->m_FillAmount = s.amount;
        image->OnAfterDeserialize();
        EXPECT_EQ(s.repaired, image->m_FillOrigin) << static_cast<int>(s.method) << " " << s.origin;
        EXPECT_FLOAT_EQ(s.clamped, image->m_FillAmount);
    }
}

TEST_F(Images, SimpleSlicedAndTiledMeshes)
{
    const Vector4 border8(8, 8, 8, 8);
    // Inner uvs of a 32 x 32 sprite with 8 px borders.
    const float in0 = 0.25f, in1 = 0.75f;
    Ref<Image> image = Make<Image>(Vector2(100, 100));

    // Without a sprite any type draws the plain quad.
    image->set_type(ImageType::Tiled);
    Frame();
    std::vector<Quad> quads = Quads(image);
    ASSERT_EQ(1u, quads.size());
    ExpectQuad(Quad{-50, -50, 50, 50, 0, 0, 1, 1}, quads[0]);

    // Sliced: nine quads column by column, eight without the centre.
    image->set_sprite(MakeSprite(32, 32, border8));
    image->set_type(ImageType::Sliced);
    Frame();
    quads = Quads(image);
    ASSERT_EQ(9u, quads.size());
    ExpectQuad(Quad{-50, -50, -42, -42, 0, 0, in0, in0}, quads[0]);
    ExpectQuad(Quad{-50, -42, -42, 42, 0, in0, in0, in1}, quads[1]);
    ExpectQuad(Quad{-42, -42, 42, 42, in0, in0, in1, in1}, quads[4]);
    ExpectQuad(Quad{42, 42, 50, 50, in1, in1, 1, 1}, quads[8]);
    image->set_fillCenter(false);
    Frame();
    EXPECT_EQ(32, image->GetLastMesh()->get_Count() / 6 * 4);
    ExpectQuad(Quad{-42, 42, 42, 50, in0, in1, in1, 1}, Quads(image)[4]);

    // Narrower than its borders: both side borders shrink by one ratio (16 -> 8).
    image->set_fillCenter(true);
    image->get_rectTransform()->set_sizeDelta(Vector2(8, 100));
    Frame();
    quads = Quads(image);
    ASSERT_EQ(9u, quads.size());
    ExpectQuad(Quad{-4, -50, 0, -42, 0, 0, in0, in0}, quads[0]);
    ExpectQuad(Quad{0, -50, 0, -42, in0, 0, in1, in0}, quads[3]);
    ExpectQuad(Quad{0, 42, 4, 50, in1, in1, 1, 1}, quads[8]);

    // Tiled, 2.5 tiles of 16 between the side borders, one row: three centre tiles (the last
    // cut at half its uv), one row of side edges, three columns of top and bottom edges, corners.
    image->set_type(ImageType::Tiled);
    image->get_rectTransform()->set_sizeDelta(Vector2(56, 32));
    Frame();
    quads = Quads(image);
    ASSERT_EQ(15u, quads.size());
    ExpectQuad(Quad{-20, -8, -4, 8, in0, in0, in1, in1}, quads[0]);
    ExpectQuad(Quad{-4, -8, 12, 8, in0, in0, in1, in1}, quads[1]);
    ExpectQuad(Quad{12, -8, 20, 8, in0, in0, 0.5f, in1}, quads[2]);
    ExpectQuad(Quad{-28, -8, -20, 8, 0, in0, in0, in1}, quads[3]); // left edge
    ExpectQuad(Quad{12, 8, 20, 16, in0, in1, 0.5f, 1}, quads[10]); // top edge, cut
    ExpectQuad(Quad{20, 8, 28, 16, in1, in1, 1, 1}, quads[14]);    // last corner

    // Preserving aspect: a 2:1 sprite in a square keeps the width, halves the height and
    // sits where the pivot puts it.
    image->set_sprite(MakeSprite(200, 100));
    image->set_type(ImageType::Simple);
    image->set_preserveAspect(true);
    image->get_rectTransform()->set_sizeDelta(Vector2(100, 100));
    const struct
    {
        Vector2 pivot;
        Quad expected;
    } aspect[] = {{Vector2(0.5f, 0.5f), Quad{-50, -25, 50, 25, 0, 0, 1, 1}},
                  {Vector2(0.5f, 1.0f), Quad{-50, -50, 50, 0, 0, 0, 1, 1}},
                  {Vector2(0.0f, 0.0f), Quad{0, 0, 100, 50, 0, 0, 1, 1}}};
    for (const auto& a : aspect) {
        image->get_rectTransform()->set_pivot(a.pivot);
        image->SetVerticesDirty();
        Frame();
        quads = Quads(image);
        ASSERT_EQ(1u, quads.size());
        ExpectQuad(a.expected, quads[0]);
    }
    // A stored type outside the four draws nothing.
    image->m_Type = static_cast<ImageType>(9);
    image->SetVerticesDirty();
    Frame();
    EXPECT_EQ(0u, Quads(image).size());
}

TEST_F(Images, LayoutSizesFollowTheSpriteTheTypeAndThePixelsPerUnit)
{
    Ref<Image> image = Make<Image>(Vector2(100, 100));
    EXPECT_FLOAT_EQ(0.0f, image->get_preferredWidth()) << "no sprite";
    EXPECT_FALSE(image->get_hasBorder());
    // 48 x 32 texels with borders 8, 4, 6, 2 at 200 texels a unit on a canvas of 100.
    image->set_sprite(MakeSprite(48, 32, Vector4(8, 4, 6, 2), 200.0f));
    EXPECT_TRUE(image->get_hasBorder());
    EXPECT_FLOAT_EQ(2.0f, image->get_pixelsPerUnit());
    const struct
    {
        ImageType type;
        float width, height;
    } cases[] = {
        {ImageType::Simple, 24, 16}, {ImageType::Sliced, 7, 3}, {ImageType::Tiled, 7, 3}, {ImageType::Filled, 24, 16}};
    for (const auto& c : cases) {
        image->set_type(c.type);
        EXPECT_FLOAT_EQ(c.width, image->get_preferredWidth()) << static_cast<int>(c.type);
        EXPECT_FLOAT_EQ(c.height, image->get_preferredHeight()) << static_cast<int>(c.type);
    }
    EXPECT_FLOAT_EQ(-1.0f, image->get_flexibleWidth());
    EXPECT_FLOAT_EQ(0.0f, image->get_minHeight());
    // The override sprite is shown while set.
    Ref<VorlaEngine::Sprite> other = MakeSprite(10, 10);
    image->set_overrideSprite(other);
    EXPECT_TRUE(VorlaEngine::Object::op_Equality(image->get_activeSprite(), other));
    EXPECT_FALSE(image->get_hasBorder());
    image->set_overrideSprite(nullptr);
    EXPECT_TRUE(image->get_hasBorder());
}

TEST_F(Images, TinyTilesAreEnlargedWithinTheMeshLimitWithOneWarning)
{
    // 32 px tiles at 32000 sprite pixels a reference pixel: a thousandth of a unit each.
    Ref<Image> image = Make<Image>(Vector2(100, 80));
    image->set_sprite(MakeSprite(64, 64, Vector4(16, 16, 16, 16), 3200000.0f));
    image->set_type(ImageType::Tiled);
    LogCapture log;
    Frame();
    Ref<List<UIVertex>> last = image->GetLastMesh();
    ASSERT_TRUE(last);
    const int32_t vertices = last->get_Count() / 6 * 4;
    EXPECT_GT(vertices, 1000);
    EXPECT_LE(vertices, VertexHelper::kMaxVertices);
    EXPECT_EQ(1, log.Count("Image: tiles enlarged to stay within the mesh limit"));
    // Still covering the whole rect, and quiet on the next rebuild.
    float xMax = -1e9f, yMax = -1e9f;
    for (const Quad& q : Quads(image)) {
        xMax = std::max(xMax, q.x1);
        yMax = std::max(yMax, q.y1);
    }
    EXPECT_NEAR(50.0f, xMax, 1e-3f);
    EXPECT_NEAR(40.0f, yMax, 1e-3f);
    image->set_color(Color(1, 0, 0, 1));
    Frame();
    EXPECT_EQ(1, log.Count("Image: tiles enlarged to stay within the mesh limit"));
}

TEST_F(Images, FilledMeshes)
{
    Ref<Image> image = Make<Image>(Vector2(100, 100));
    image->set_sprite(MakeSprite(32, 32));
    image->set_type(ImageType::Filled);
    const struct
    {
        const char* what;
        FillMethod method;
        int32_t origin;
        float amount;
        bool clockwise;
        std::vector<Quad> expected;
    } cases[] = {
        {"almost nothing", FillMethod::Radial360, 0, 0.0005f, true, {}},
        {"a clockwise quarter", FillMethod::Radial360, 0, 0.25f, true, {{-50, -50, 0, 0, 0, 0, 0.5f, 0.5f}}},
        {"origin -1 as origin 3", FillMethod::Radial360, -1, 0.25f, true, {{-50, 0, 0, 50, 0, 0.5f, 0.5f, 1}}},
        {"origin 3", FillMethod::Radial360, 3, 0.25f, true, {{-50, 0, 0, 50, 0, 0.5f, 0.5f, 1}}},
        {"whole corner fill", FillMethod::Radial90, 0, 1.0f, true, {{-50, -50, 50, 50, 0, 0, 1, 1}}},
        {"half of the half fill", FillMethod::Radial180, 0, 0.5f, true, {{-50, -50, 0, 50, 0, 0, 0.5f, 1}}},
        {"from the left", FillMethod::Horizontal, 0, 0.5f, true, {{-50, -50, 0, 50, 0, 0, 0.5f, 1}}},
        {"origin 3 from the left", FillMethod::Horizontal, 3, 0.5f, true, {{-50, -50, 0, 50, 0, 0, 0.5f, 1}}},
        {"from the right", FillMethod::Horizontal, 1, 0.25f, true, {{25, -50, 50, 50, 0.75f, 0, 1, 1}}},
        {"from the top", FillMethod::Vertical, 1, 0.5f, true, {{-50, 0, 50, 50, 0, 0.5f, 1, 1}}},
        {"a stored method outside the five", static_cast<FillMethod>(7), 0, 0.5f, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        image->m_FillMethod = c.method;
        image->set_fillOrigin(c.origin);
        image->set_fillAmount(c.amount);
        image->set_fillClockwise(c.clockwise);
        image->SetVerticesDirty();
        Frame();
        const std::vector<Quad> quads = Quads(image);
        ASSERT_EQ(c.expected.size(), quads.size());
        for (size_t i = 0; i < quads.size(); ++i)
            ExpectQuad(c.expected[i], quads[i]);
    }

    // A cut quad: an eighth of a turn clockwise from the bottom is the triangle from the
    // bottom's centre to the lower-left corner; the quad keeps four corners, two of them on
    // that corner (a degenerate triangle).
    image->m_FillMethod = FillMethod::Radial360;
    image->set_fillOrigin(0);
    image->set_fillAmount(0.125f);
    Frame();
    Ref<List<UIVertex>> last = image->GetLastMesh();
    ASSERT_EQ(6, last->get_Count());
    const Vector3 expected[] = {Vector3(-50, -50, 0), Vector3(-50, -50, 0), Vector3(0, 0, 0), Vector3(0, -50, 0)};
    const int records[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i].x, last->get_Item(records[i]).position.x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(expected[i].y, last->get_Item(records[i]).position.y, 1e-3f) << "corner " << i;
    }
}

TEST_F(Images, AlphaHitTest)
{
    Ref<Image> image = Make<Image>(Vector2(100, 100));
    // The left half clear, the right half opaque.
    Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(4, 1, 5, false, true);
    m_Assets.push_back(texture);
    Ref<Array<Color>> pixels = Array<Color>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        pixels[i] = Color(1, 1, 1, i < 2 ? 0.0f : 1.0f);
    texture->SetPixels(0, 0, 4, 1, pixels);
    texture->Apply();
    auto* nativeTexture = static_cast<::Texture2D*>(texture->GetNativeObjectPtr());
    nativeTexture->SetIsReadable(true);
    VorlaEngine::Rect spriteRect(0, 0, 4, 1);
    Vector2 pivot(0.5f, 0.5f);
    Vector4 border = Vector4::get_zero();
    Ref<VorlaEngine::Sprite> sprite = Sprite::INTERNAL_CALL_Create(texture, spriteRect, pivot, 100.0f, 0, 1, border);
    m_Assets.push_back(sprite);
    Frame();
    Ref<Array<Vector3>> corners = Array<Vector3>::New(4);
    image->get_rectTransform()->GetWorldCorners(corners);
    // Points a quarter and three quarters across the image, halfway up.
    const Vector2 left(corners[0].x * 0.75f + corners[2].x * 0.25f, (corners[0].y + corners[2].y) * 0.5f);
    const Vector2 right(corners[0].x * 0.25f + corners[2].x * 0.75f, left.y);

    const struct
    {
        const char* what;
        bool withSprite;
        float threshold;
        bool left, right;
    } cases[] = {
        {"threshold 0 accepts", true, 0.0f, true, true},
        {"above 1 refuses", true, 1.5f, false, false},
        {"without a sprite", false, 0.5f, true, true},
        {"by the texel's alpha", true, 0.5f, false, true},
    };
    for (const auto& c : cases) {
        image->set_sprite(c.withSprite ? sprite : Ref<VorlaEngine::Sprite>());
        image->set_alphaHitTestMinimumThreshold(c.threshold);
        EXPECT_EQ(c.left, image->IsLocationValid(left, nullptr)) << c.what;
        EXPECT_EQ(c.right, image->IsLocationValid(right, nullptr)) << c.what;
    }
    EXPECT_FLOAT_EQ(0.5f, image->get_eventAlphaThreshold());

    // An unreadable texture logs and lets the point through.
    image->set_sprite(sprite);
    nativeTexture->SetIsReadable(false);
    LogCapture log;
    EXPECT_TRUE(image->IsLocationValid(left, nullptr));
    EXPECT_TRUE(log.Contains("Image: alpha hit test needs a readable texture: "));
    EXPECT_TRUE(log.Contains(" (the test passes)"));
}

TEST_F(Images, RawImageShowsItsUvRect)
{
    Ref<RawImage> raw = Make<RawImage>(Vector2(100, 50));
    Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(256, 128);
    m_Assets.push_back(texture);
    raw->set_texture(texture);
    raw->set_uvRect(VorlaEngine::Rect(0.5f, 0, 0.5f, 1));
    Frame();
    std::vector<Quad> quads = Quads(raw);
    ASSERT_EQ(1u, quads.size());
    ExpectQuad(Quad{-50, -25, 50, 25, 0.5f, 0, 1, 1}, quads[0]);
    raw->SetNativeSize();
    EXPECT_TRUE(Vector2::op_Equality(Vector2(128, 128), raw->get_rectTransform()->get_sizeDelta()));
    EXPECT_TRUE(
        Vector2::op_Equality(raw->get_rectTransform()->get_anchorMin(), raw->get_rectTransform()->get_anchorMax()));
    Frame();
    raw->set_uvRect(VorlaEngine::Rect(0.5f, 0, 0.5f, 1));
    raw->set_texture(texture);
    EXPECT_FALSE(raw->IsVerticesDirty()) << "the same uv rect and texture again";
    EXPECT_FALSE(raw->IsMaterialDirty());

    // Coordinates beyond the texture go into the mesh unchanged.
    raw->set_uvRect(VorlaEngine::Rect(-1, 0, 3, 2));
    EXPECT_TRUE(raw->IsVerticesDirty());
    Frame();
    ExpectQuad(Quad{-64, -64, 64, 64, -1, 0, 2, 2}, Quads(raw)[0]);

    // Without a texture: the white one.
    raw->set_texture(nullptr);
    EXPECT_TRUE(raw->IsMaterialDirty());
    EXPECT_TRUE(VorlaEngine::Object::op_Equality(raw->get_mainTexture(), Graphic::GetStatics().s_WhiteTexture));
}

} // namespace ImageTests
