// Images and raw images drawn through the player loop on Mesa and read back as pixels: a
// 128 x 128 screen, the overlay canvas's origin at its centre, one unit a pixel.
#include <gtest/gtest.h>

#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/RawImage.h"
#include "Scripting/UI/graphics/mesa/tests/UIOnMesa.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace {

using VorlaEngine::Color;
using VorlaEngine::Vector2;
using VorlaEngine::Vector4;
using VorlaEngine::UI::FillMethod;
using VorlaEngine::UI::Image;
using VorlaEngine::UI::ImageType;
using VorlaEngine::UI::RawImage;

struct Pixel
{
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// The lit pixels' bounding box (max exclusive) and count.
struct Lit
{
    int x0, y0, x1, y1, count;
    bool operator==(const Lit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Lit& l)
{
    return out << "x " << l.x0 << ".." << l.x1 << " y " << l.y0 << ".." << l.y1 << " count " << l.count;
}

class ImagesOnMesa : public UIOnMesa
{
protected:
    static constexpr int kSize = 128;
    ImagesOnMesa() { m_DisplaySize = kSize; }
    void TearDown() override
    {
        for (Ref<VorlaEngine::Object> object : m_Assets)
            if (VorlaEngine::Object::op_Implicit(object))
                VorlaEngine::Object::DestroyImmediate(object);
        m_Assets.clear();
        UIOnMesa::TearDown();
    }
    template <class T> Ref<T> Make(const char* name, float width, float height)
    {
        ::GameObject* object = MakeObject(name, width, height);
        m_Roots.push_back(object->GetInstanceID());
        AddComponent(*object, UI::CanvasRenderer::kClassID);
        return AddScript<T>(object);
    }
    // A w x h texture (no mipmaps) coloured by `paint` (x, y).
    template <class Paint> Ref<VorlaEngine::Texture2D> MakeTexture(int32_t w, int32_t h, Paint paint)
    {
        Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(w, h, 5, false, false);
        m_Assets.push_back(texture);
        Ref<Array<Color>> colors = Array<Color>::New(w * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                colors[y * w + x] = paint(x, y);
        texture->SetPixels(0, 0, w, h, colors);
        texture->Apply();
        return texture;
    }
    Ref<VorlaEngine::Sprite> MakeSprite(Ref<VorlaEngine::Texture2D> texture, Vector4 border)
    {
        VorlaEngine::Rect rect(0, 0, static_cast<float>(texture->get_width()),
                               static_cast<float>(texture->get_height()));
        Vector2 pivot(0.5f, 0.5f);
        Ref<VorlaEngine::Sprite> sprite =
            VorlaEngine::Sprite::INTERNAL_CALL_Create(texture, rect, pivot, 100.0f, 0, 1, border);
        m_Assets.push_back(sprite);
        return sprite;
    }
    static Pixel At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * kSize + x) * 4);
        return Pixel{pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    static Lit LitBox(const std::vector<uint8_t>& pixels)
    {
        Lit lit{kSize, kSize, 0, 0, 0};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (At(pixels, x, y) == Pixel{0, 0, 0})
                    continue;
                lit = Lit{std::min(lit.x0, x), std::min(lit.y0, y), std::max(lit.x1, x + 1), std::max(lit.y1, y + 1),
                          lit.count + 1};
            }
        return lit;
    }

    std::vector<Ref<VorlaEngine::Object>> m_Assets;
};

} // namespace

TEST_F(ImagesOnMesa, FilledImagesLightTheirFilledPart)
{
    // A solid red sprite in 100 x 100 at the centre: pixels 14..114 on both axes.
    Ref<Image> image = Make<Image>("Gauge", 100, 100);
    image->set_sprite(MakeSprite(MakeTexture(4, 4, [](int, int) { return Color(1, 0, 0, 1); }), Vector4::get_zero()));
    image->set_type(ImageType::Filled);
    const struct
    {
        const char* what;
        FillMethod method;
        int32_t origin;
        float amount;
        Lit expected;
    } cases[] = {
        {"left half", FillMethod::Horizontal, 0, 0.5f, {14, 14, 64, 114, 50 * 100}},
        {"top quarter", FillMethod::Vertical, 1, 0.25f, {14, 89, 114, 114, 100 * 25}},
        {"clockwise quarter from the bottom", FillMethod::Radial360, 0, 0.25f, {14, 14, 64, 64, 50 * 50}},
        {"whole", FillMethod::Radial90, 0, 1.0f, {14, 14, 114, 114, 100 * 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        image->set_fillMethod(c.method);
        image->set_fillOrigin(c.origin);
        image->set_fillAmount(c.amount);
        const std::vector<uint8_t> pixels = DrawFrames();
        EXPECT_EQ(c.expected, LitBox(pixels));
        EXPECT_EQ((Pixel{255, 0, 0}), At(pixels, c.expected.x0, c.expected.y0));
    }
}

TEST_F(ImagesOnMesa, ASlicedImageKeepsItsBordersAndStretchesItsCentre)
{
    // 32 x 32, its 8-pixel frame blue, its inside green; drawn 120 x 40 (pixels 4..124, 44..84).
    // The centre is sampled away from its edges, where filtering blends in the frame.
    Ref<VorlaEngine::Texture2D> texture = MakeTexture(32, 32, [](int x, int y) {
        const bool frame = x < 8 || x >= 24 || y < 8 || y >= 24;
        return frame ? Color(0, 0, 1, 1) : Color(0, 1, 0, 1);
    });
    Ref<Image> panel = Make<Image>("Panel", 120, 40);
    panel->set_sprite(MakeSprite(texture, Vector4(8, 8, 8, 8)));
    panel->set_type(ImageType::Sliced);
    const Pixel blue{0, 0, 255}, green{0, 255, 0}, black{0, 0, 0};
    std::vector<uint8_t> pixels = DrawFrames();
    EXPECT_EQ((Lit{4, 44, 124, 84, 120 * 40}), LitBox(pixels));
    const struct
    {
        int x, y;
        Pixel expected;
    } points[] = {
        {6, 64, blue}, {121, 64, blue}, {64, 46, blue},  {64, 81, blue},
        {5, 45, blue}, {30, 64, green}, {64, 64, green}, {100, 60, green},
    };
    for (const auto& p : points)
        EXPECT_EQ(p.expected, At(pixels, p.x, p.y)) << p.x << ", " << p.y;
    // Without its centre the frame alone is drawn.
    panel->set_fillCenter(false);
    pixels = DrawFrames();
    EXPECT_EQ(black, At(pixels, 64, 64));
    EXPECT_EQ(blue, At(pixels, 6, 64));
    EXPECT_EQ(120 * 40 - 104 * 24, LitBox(pixels).count);
}

TEST_F(ImagesOnMesa, ARawImageShowsItsUvRectOrItsMaterialsTexture)
{
    // 256 x 128, the left half red and the right half green; the uv rect shows the right half.
    Ref<VorlaEngine::Texture2D> texture =
        MakeTexture(256, 128, [](int x, int) { return x < 128 ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1); });
    Ref<RawImage> raw = Make<RawImage>("Raw", 60, 60);
    raw->set_texture(texture);
    raw->set_uvRect(VorlaEngine::Rect(0.5f, 0, 0.5f, 1));
    std::vector<uint8_t> pixels = DrawFrames();
    EXPECT_EQ((Lit{34, 34, 94, 94, 60 * 60}), LitBox(pixels));
    for (int x : {35, 64, 92})
        EXPECT_EQ((Pixel{0, 255, 0}), At(pixels, x, 64)) << x;

    // Without a texture: its material's main texture.
    Ref<VorlaEngine::Texture2D> blue = MakeTexture(4, 4, [](int, int) { return Color(0, 0, 1, 1); });
    Ref<VorlaEngine::Material> material =
        TarnicNew<VorlaEngine::Material>(VorlaEngine::UI::Graphic::get_defaultGraphicMaterial());
    m_Assets.push_back(material);
    material->set_mainTexture(blue);
    raw->set_texture(nullptr);
    raw->set_material(material);
    raw->set_uvRect(VorlaEngine::Rect(0, 0, 1, 1));
    pixels = DrawFrames();
    EXPECT_EQ((Pixel{0, 0, 255}), At(pixels, 64, 64));
    raw->SetNativeSize();
    EXPECT_TRUE(Vector2::op_Equality(Vector2(4, 4), raw->get_rectTransform()->get_sizeDelta()));
}
