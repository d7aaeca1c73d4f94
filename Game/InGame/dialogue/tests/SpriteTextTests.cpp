// Sprite number texts on live scene objects: the glyph objects they make, the sprites and
// places the layout gives them, and on Mesa the digits drawn as pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/InGame/dialogue/tests/PresentationFixture.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Game/framework/sprites/SpriteTextB.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace {

using Game::SpriteText;
using Game::SpriteTextB;
using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::Sprite;
using VorlaEngine::Vector3;

// Digit d is 2 + d texels wide; entry 12 of the text's 14 is the widest of all (20).
float DigitWidth(int32_t d)
{
    return 2.0f + static_cast<float>(d);
}

class SpriteTexts : public PresentationTest
{
protected:
    Ref<Array<Ref<Sprite>>> Digits(int32_t length)
    {
        Ref<Array<Ref<Sprite>>> sprites = Array<Ref<Sprite>>::New(length);
        for (int32_t d = 0; d < 10; ++d)
            sprites[d] = SolidSprite(Color32(static_cast<uint8_t>(20 * d), 0, 0, 255), 2 + d, 4);
        if (length > 12)
            sprites[12] = SolidSprite(Color32(0, 0, 255, 255), 20, 4);
        return sprites;
    }

    Ref<SpriteText> MakeText(int32_t places, int32_t alignment, bool leadingZeros, float spacing, bool proportional)
    {
        Ref<SpriteText> text = Script<SpriteText>();
        text->m_DigitSprites = Digits(SpriteText::kSpriteCount);
        text->m_Alignment = alignment;
        text->m_LeadingZeros = leadingZeros;
        text->m_Spacing = spacing;
        text->m_Proportional = proportional;
        text->SetDigitCount(places);
        return text;
    }

    // The digits shown, units first, read back from the renderers' sprites.
    static std::vector<int32_t> Shown(Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> renderers,
                                      Ref<Array<Ref<Sprite>>> digits)
    {
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < renderers->GetLength(); ++i) {
            if (!renderers[i]->get_enabled())
                continue;
            int32_t found = -1;
            for (int32_t d = 0; d < 10; ++d) {
                if (renderers[i]->get_sprite().Get() == digits[d].Get())
                    found = d;
            }
            shown.push_back(found);
        }
        return shown;
    }
};

} // namespace

TEST_F(SpriteTexts, LayoutPicksTheDigitsPlacesAndWidthFromTheRight)
{
    struct Case
    {
        const char* name;
        bool leadingZeros;
        int32_t before; // laid out first
        int32_t value;
        std::vector<int32_t> digits; // units first
    };
    const Case cases[] = {
        {"more digits than places", false, 1, 12345, {5, 4, 3}},   {"0 after another value", false, 7, 0, {0}},
        {"0 with leading zeros", true, 7, 0, {0, 0, 0}},           {"a negative value", false, 7, -5, {0}},
        {"leading zeros fill the places", true, 1, 42, {2, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<SpriteText> text = MakeText(3, SpriteText::kAlignRight, c.leadingZeros, 0, true);
        ASSERT_EQ(3, text->GetDigitCount());
        EXPECT_EQ(3, text->get_transform()->get_childCount());
        EXPECT_EQ("Digit100", tarnic_string_to_utf8(text->m_GlyphTransforms[2]->get_gameObject()->get_name().Get()));
        text->SetText(c.before);
        text->SetText(c.value);
        EXPECT_EQ(c.value < 0 ? 0 : c.value, text->GetValue());
        const std::vector<int32_t> shown = Shown(text->m_GlyphRenderers, text->m_DigitSprites);
        EXPECT_EQ(c.digits, shown);
        EXPECT_EQ(static_cast<int32_t>(c.digits.size()), text->GetShownDigitCount());
        // Right-aligned: the units glyph's right edge at the origin, the rest packed leftward.
        float width = 0;
        for (size_t i = 0; i < c.digits.size(); ++i) {
            const float w = DigitWidth(c.digits[i]);
            const float x = text->m_GlyphTransforms[static_cast<int32_t>(i)]->get_localPosition().x;
            EXPECT_FLOAT_EQ(-width - w * 0.5f, x) << "place " << i;
            width += w;
        }
        EXPECT_FLOAT_EQ(width, text->GetTextWidth());
    }
}

TEST_F(SpriteTexts, SameValueFixedAdvanceAlignmentsAndPrefix)
{
    // The same value again lays nothing out.
    Ref<SpriteText> text = MakeText(3, SpriteText::kAlignRight, false, 0, true);
    text->SetText(407);
    text->m_GlyphTransforms[1]->set_localPosition(Vector3(99, 0, 0));
    text->SetText(407);
    EXPECT_FLOAT_EQ(99, text->m_GlyphTransforms[1]->get_localPosition().x);

    // Proportional off: every digit advances 2 x (spacing + half the widest of all 14).
    Ref<SpriteText> fixed = MakeText(3, SpriteText::kAlignRight, false, 0.5f, false);
    fixed->SetText(181);
    EXPECT_FLOAT_EQ(10, fixed->m_HalfWidest);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(-10.5f - 21.0f * static_cast<float>(i), fixed->m_GlyphTransforms[i]->get_localPosition().x);
    EXPECT_FLOAT_EQ(63, fixed->GetTextWidth());

    // A prefix of width 6: left alignment puts it on [0, 6] and the digits after it; centre
    // alignment centres prefix and digits together; right puts it just left of the digits.
    struct Case
    {
        int32_t alignment;
        float prefixX;
        float unitsRight; // right edge of the units glyph
    };
    // 25 on 3 places: 2 is 4 wide, 5 is 7 wide; W = 11, P = 6.
    const Case cases[] = {
        {SpriteText::kAlignLeft, 3, 17}, {SpriteText::kAlignCentre, -5.5f, 8.5f}, {SpriteText::kAlignRight, -14, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        Ref<SpriteText> prefixed = Script<SpriteText>();
        prefixed->m_DigitSprites = Digits(SpriteText::kSpriteCount);
        prefixed->m_Alignment = c.alignment;
        Ref<VorlaEngine::GameObject> sign = NewObject("Sign", prefixed->get_transform());
        prefixed->m_PrefixRenderer = sign->AddComponent<VorlaEngine::SpriteRenderer>();
        prefixed->m_PrefixRenderer->set_sprite(SolidSprite(Color32(0, 255, 0, 255), 6, 4));
        prefixed->m_PrefixTransform = sign->get_transform();
        prefixed->SetDigitCount(3);
        prefixed->SetText(25);
        EXPECT_FLOAT_EQ(c.prefixX, prefixed->m_PrefixTransform->get_localPosition().x);
        EXPECT_FLOAT_EQ(c.unitsRight, prefixed->m_GlyphTransforms[0]->get_localPosition().x + 3.5f);
        EXPECT_FLOAT_EQ(17, prefixed->GetTextWidth());
        prefixed->SetColor(Color(0, 0, 1, 1));
        EXPECT_EQ(Color(0, 0, 1, 1), prefixed->m_PrefixRenderer->get_color());
    }

    // Rebuild makes the glyphs anew, keeping the value; the own object and other children stay.
    Ref<VorlaEngine::Transform> first = text->m_GlyphTransforms[0];
    NewObject("Other", text->get_transform());
    text->Rebuild();
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(first));
    EXPECT_EQ(4, text->get_transform()->get_childCount());
    EXPECT_EQ(407, text->GetValue());
    EXPECT_EQ((std::vector<int32_t>{7, 0, 4}), Shown(text->m_GlyphRenderers, text->m_DigitSprites));
}

TEST_F(SpriteTexts, GroupedTextPutsSeparatorsBeforeEveryThirdPlace)
{
    struct Case
    {
        int64_t value;
        int32_t separators;
    };
    const Case cases[] = {{1234567, 2}, {1234, 1}, {999, 0}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Ref<SpriteTextB> text = Script<SpriteTextB>();
        text->m_DigitSprites = Digits(SpriteTextB::kSpriteCount);
        text->m_SeparatorSprite = SolidSprite(Color32(0, 0, 255, 255), 2, 2);
        text->m_SeparatorWidth = 2;
        text->m_Spacing = 0.5f;
        text->m_SeparatorOffset = VorlaEngine::Vector2(0.25f, -1);
        text->m_Alignment = 1;
        text->m_Color = Color(0, 1, 0, 1);
        text->SetDigitCount(7);
        ASSERT_EQ(2, text->m_SeparatorCount);
        text->SetText(c.value);
        int32_t shownSeparators = 0;
        for (int32_t k = 0; k < 2; ++k)
            shownSeparators += text->m_SeparatorRenderers[k]->get_enabled() ? 1 : 0;
        EXPECT_EQ(c.separators, shownSeparators);

        // Walk the shown places: each separator sits between places 3k-1 and 3k.
        float width = 0;
        const int32_t shown = text->GetShownDigitCount();
        const int64_t value = c.value < 0 ? 0 : c.value;
        int64_t rest = value;
        for (int32_t i = 0; i < shown; ++i, rest /= 10) {
            const float half = 0.5f + DigitWidth(static_cast<int32_t>(rest % 10)) * 0.5f;
            if (i == 3 || i == 6) {
                width += 2.5f;
                const Vector3 at = text->m_SeparatorTransforms[i / 3 - 1]->get_localPosition();
                EXPECT_FLOAT_EQ(-width + half + 0.25f, at.x) << "separator before place " << i;
                EXPECT_FLOAT_EQ(-1, at.y);
            }
            EXPECT_FLOAT_EQ(-width - half, text->m_DigitTransforms[i]->get_localPosition().x) << "place " << i;
            EXPECT_EQ(Color(0, 1, 0, 1), text->m_DigitRenderers[i]->get_color()) << "coloured at layout";
            width += 2 * half;
        }
        EXPECT_FLOAT_EQ(width, text->GetTextWidth());
        EXPECT_EQ(value, text->GetValue());
    }
}

namespace {

// The sprite texts' helpers over the loaded level on Mesa, drawing with the built-in UI program.
class SpriteTextOnMesa : public PresentationTestOf<MesaLoadedLevelTest>
{
protected:
    void SetUp() override
    {
        PresentationTestOf<MesaLoadedLevelTest>::SetUp();
        UseBuiltinShaders({"UI/Default"});
    }
    void TearDown() override
    {
        // The programs compiled on this device go before it: the objects drawn, the built-in
        // file's shaders, then the shared fallback model.
        for (int32_t id : m_Roots) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        m_Roots.clear();
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath((m_Folder / "vorla default resources").c_str(), ids);
        for (int32_t id : ids) {
            if (::Object* object = ::Object::IDToPointer(id); dynamic_cast<::Shader*>(object) != nullptr)
                DestroySingleObject(object);
        }
        CleanupShaders();
        PresentationTestOf<MesaLoadedLevelTest>::TearDown();
    }

    static std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
};

// The colour of digit d's solid sprite.
Color32 DigitColour(int32_t d)
{
    static const uint8_t kLevels[10][3] = {{255, 0, 0},  {10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {0, 255, 0},
                                           {50, 50, 50}, {60, 60, 60}, {0, 0, 255},  {80, 80, 80}, {90, 90, 90}};
    return Color32(kLevels[d][0], kLevels[d][1], kLevels[d][2], 255);
}

} // namespace

TEST_F(SpriteTextOnMesa, DigitsDrawRightAlignedEndingAtTheOrigin)
{
    ::Shader* shader = m_Mapper->FindShader("UI/Default");
    ASSERT_NE(nullptr, shader);
    Ref<VorlaEngine::Material> material =
        TarnicNew<VorlaEngine::Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(shader)));
    m_Roots.push_back(material->GetInstanceID());

    // Digits 4 x 8 units; the camera sees 16 x 16 units from x = -12 to 4, 4 pixels a unit.
    Ref<SpriteText> text = Script<SpriteText>();
    for (int32_t d = 0; d < 10; ++d)
        text->m_DigitSprites[d] = SolidSprite(DigitColour(d), 4, 8);
    text->m_Alignment = SpriteText::kAlignRight;
    text->m_Material = material;
    text->SetDigitCount(3);
    text->SetText(407);

    Ref<VorlaEngine::GameObject> eye = NewObject("Eye");
    eye->get_transform()->set_position(Vector3(-4, 0, -5));
    Ref<VorlaEngine::Camera> camera = eye->AddComponent<VorlaEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(8.0f);
    camera->set_clearFlags(2);
    camera->set_backgroundColor(Color(0, 0, 0, 1));

    Frame();
    std::vector<uint8_t> pixels = m_Mesa.ReadAll();
    EXPECT_EQ((std::vector<int>{0, 255, 0}), Pixel(pixels, 8, 32)) << "4";
    EXPECT_EQ((std::vector<int>{255, 0, 0}), Pixel(pixels, 24, 32)) << "0";
    EXPECT_EQ((std::vector<int>{0, 0, 255}), Pixel(pixels, 40, 32)) << "7";
    EXPECT_EQ((std::vector<int>{0, 0, 255}), Pixel(pixels, 47, 32)) << "7 reaches the origin";
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(pixels, 49, 32)) << "nothing right of the origin";
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(pixels, 40, 8)) << "8 units tall";

    text->SetColor(Color(0, 0, 0, 1));
    Frame();
    pixels = m_Mesa.ReadAll();
    for (int x : {8, 24, 40})
        EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(pixels, x, 32)) << x;
}
