// Stencil masks and rect masks through the player loop on the OpenGL ES device under Mesa:
// graphics under an overlay canvas (its origin the screen's centre, one unit a pixel) draw
// with the built-in UI shader; each frame's will-render event derives the masks' materials
// and clips, and the canvas draws. The materials handed over are read back from the engine,
// the frames as pixels. A new text's font comes from the default resources written there too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/UI/graphics/Mask.h"
#include "Scripting/UI/graphics/MaskableGraphic.h"
#include "Scripting/UI/graphics/RectMask2D.h"
#include "Scripting/UI/graphics/StencilMaterialCache.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/graphics/mesa/tests/UIOnMesa.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace {

using VorlaEngine::UI::Mask;
using VorlaEngine::UI::MaskableGraphic;
using VorlaEngine::UI::RectMask2D;
using VorlaEngine::UI::StencilMaterialCache;

// What a derived material carries.
struct Stencil
{
    int ref, op, compare, read, write, colour;
    bool alphaClip;
    bool operator==(const Stencil&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stencil& s)
{
    return out << "ref " << s.ref << " op " << s.op << " compare " << s.compare << " read " << s.read << " write "
               << s.write << " colour " << s.colour << (s.alphaClip ? " clip" : "");
}

class MaskingOnMesa : public UIOnMesa
{
protected:
    static constexpr int kSize = 64;

    static Stencil Read(const Ref<VorlaEngine::Material>& material)
    {
        if (!VorlaEngine::Object::op_Implicit(material))
            return Stencil{-1, -1, -1, -1, -1, -1, false};
        auto* native = static_cast<::Material*>(material->GetNativeObjectPtr());
        auto get = [&](const char* name) {
            return static_cast<int>(native->GetFloat(FastPropertyName(name).GetIndex()));
        };
        const bool clip = get("_UseAlphaClip") == 1;
        EXPECT_EQ(clip,
                  std::string(native->GetShaderKeywords().c_str()).find("VORLA_UI_ALPHACLIP") != std::string::npos)
            << "the alpha-clip property and keyword agree";
        return Stencil{get("_StencilRef"),
                       get("_StencilOp"),
                       get("_StencilComp"),
                       get("_StencilReadMask"),
                       get("_StencilWriteMask"),
                       get("_ColorMask"),
                       clip};
    }

    // Lit pixels outside the box centred on the screen (half-sizes in pixels), and inside.
    static void CountLit(const std::vector<uint8_t>& pixels, int halfWidth, int halfHeight, int& inside, int& outside)
    {
        inside = outside = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const size_t at = static_cast<size_t>((y * kSize + x) * 4);
                if (pixels[at] == 0 && pixels[at + 1] == 0 && pixels[at + 2] == 0)
                    continue;
                const bool in = x >= kSize / 2 - halfWidth && x < kSize / 2 + halfWidth &&
                                y >= kSize / 2 - halfHeight && y < kSize / 2 + halfHeight;
                ++(in ? inside : outside);
            }
        }
    }
};

} // namespace

TEST_F(MaskingOnMesa, AMaskAndARectMaskLightPixelsOnlyInsideTheirRectangle)
{
    const struct
    {
        const char* what;
        bool stencil;
    } cases[] = {{"stencil mask", true}, {"rect mask", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::GameObject* maskObject = MakeObject("Mask", 50, 50);
        m_Roots.push_back(maskObject->GetInstanceID());
        if (c.stencil) {
            AddComponent(*maskObject, UI::CanvasRenderer::kClassID);
            AddScript<MaskableGraphic>(maskObject);
            AddScript<Mask>(maskObject)->set_showMaskGraphic(false);
        } else {
            AddScript<RectMask2D>(maskObject);
        }
        MakeGraphic("Wide", 200, 50, maskObject);
        int inside = 0, outside = 0;
        CountLit(DrawFrames(), 25, 25, inside, outside);
        EXPECT_EQ(0, outside);
        EXPECT_GT(inside, 45 * 45) << "the mask's whole rectangle is lit";
        DestroyObjectImmediate(maskObject);
    }
    // Two rect masks that only touch leave no rectangle: their graphic is culled.
    ::GameObject* left = MakeObject("Left", 20, 50);
    m_Roots.push_back(left->GetInstanceID());
    AddScript<RectMask2D>(left);
    ::GameObject* right = MakeObject("Right", 20, 50, left);
    Rect(right)->set_anchoredPosition(VorlaEngine::Vector2(20, 0));
    AddScript<RectMask2D>(right);
    Ref<MaskableGraphic> hidden = MakeGraphic("Hidden", 200, 50, right);
    int inside = 0, outside = 0;
    // The renderer is culled once drawn and moved.
    DrawFrames();
    Rect(Native(hidden))->set_anchoredPosition(VorlaEngine::Vector2(1, 0));
    CountLit(DrawFrames(), kSize / 2, kSize / 2, inside, outside);
    EXPECT_EQ(0, inside + outside);
    EXPECT_TRUE(hidden->get_canvasRenderer()->get_cull());
    DestroyObjectImmediate(left);

    // Without a mask the same graphic lights the screen's whole width.
    MakeGraphic("Wide", 200, 50);
    CountLit(DrawFrames(), 25, 25, inside, outside);
    EXPECT_GT(outside, 0);
}

TEST_F(MaskingOnMesa, NestedMasksWriteTheirBitAndTheGraphicsBelowTestTheBitsAbove)
{
    // canvas / outer (mask) / {first, second, inner (mask) / deep}
    Ref<MaskableGraphic> outer = MakeGraphic("Outer", 40, 40);
    Ref<Mask> outerMask = AddScript<Mask>(Native(outer));
    Ref<MaskableGraphic> first = MakeGraphic("First", 10, 10, Native(outer));
    Ref<MaskableGraphic> second = MakeGraphic("Second", 10, 10, Native(outer));
    Ref<MaskableGraphic> inner = MakeGraphic("Inner", 20, 20, Native(outer));
    Ref<Mask> innerMask = AddScript<Mask>(Native(inner));
    Ref<MaskableGraphic> deep = MakeGraphic("Deep", 10, 10, Native(inner));
    Frame();

    const Stencil kWriteFirst{1, 2, 8, 255, 255, 15, true}, kPopFirst{1, 1, 8, 255, 255, 0, true};
    const Stencil kTestFirst{1, 0, 3, 1, 0, 15, false};
    const Stencil kWriteSecond{3, 2, 3, 1, 3, 15, true}, kPopSecond{1, 2, 3, 1, 3, 0, true};
    const Stencil kTestBoth{3, 0, 3, 3, 0, 15, false};
    const struct
    {
        const char* what;
        Ref<VorlaEngine::Material> material;
        Stencil expected;
    } cases[] = {
        {"outer mask", outerMask->m_StencilMaterial, kWriteFirst},
        {"outer unmask", outerMask->m_PopMaterial, kPopFirst},
        {"graphic under one mask", first->m_StencilMaterial, kTestFirst},
        {"inner mask", innerMask->m_StencilMaterial, kWriteSecond},
        {"inner unmask", innerMask->m_PopMaterial, kPopSecond},
        {"graphic under two masks", deep->m_StencilMaterial, kTestBoth},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Read(c.material)) << c.what;
    // A graphic carrying a mask draws with the mask's material only.
    EXPECT_FALSE(outer->m_StencilMaterial);
    EXPECT_FALSE(inner->m_StencilMaterial);
    auto* innerRenderer =
        static_cast<UI::CanvasRenderer*>(Native(inner)->FindComponentExact(UI::CanvasRenderer::kClassID));
    EXPECT_TRUE(innerRenderer->GetHasPopInstruction());
    EXPECT_EQ(1, innerRenderer->GetPopMaterialCount());

    // Same base material, same depth: one derived material, counted twice.
    ASSERT_EQ(first->m_StencilMaterial.Get(), second->m_StencilMaterial.Get());
    Ref<VorlaEngine::Material> shared = first->m_StencilMaterial;
    EXPECT_EQ(2, StencilMaterialCache::GetRefCount(shared));
    first->set_enabled(false);
    EXPECT_EQ(1, StencilMaterialCache::GetRefCount(shared));
    second->set_enabled(false);
    EXPECT_EQ(0, StencilMaterialCache::GetRefCount(shared));
    Frame();
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(shared)) << "the last release destroyed it";

    // Hidden mask graphic: no colour, the same stencil write.
    outerMask->set_showMaskGraphic(false);
    Frame();
    Stencil hidden = kWriteFirst;
    hidden.colour = 0;
    EXPECT_EQ(hidden, Read(outerMask->m_StencilMaterial));

    // A disabled mask does not count: the deep graphic tests the outer bit alone.
    innerMask->set_enabled(false);
    Frame();
    EXPECT_EQ(kTestFirst, Read(deep->m_StencilMaterial));
    EXPECT_FALSE(innerRenderer->GetHasPopInstruction());
    EXPECT_EQ(0, innerRenderer->GetPopMaterialCount());
}

TEST_F(MaskingOnMesa, AnEighthNestedMaskLogsAndDoesNotMask)
{
    std::vector<Ref<Mask>> masks;
    ::GameObject* parent = nullptr;
    for (int depth = 0; depth < 9; ++depth) {
        Ref<MaskableGraphic> graphic = MakeGraphic("Level", 30, 30, parent);
        masks.push_back(AddScript<Mask>(Native(graphic)));
        parent = Native(graphic);
    }
    LogCapture log;
    Frame();
    EXPECT_TRUE(log.Contains("nest deeper than 8 levels"));
    EXPECT_EQ((Stencil{255, 2, 3, 127, 255, 15, true}), Read(masks[7]->m_StencilMaterial)) << "the last with a bit";
    EXPECT_FALSE(masks[8]->m_StencilMaterial);
}

// A newly added text takes the built-in font of the default resources.
TEST_F(MaskingOnMesa, ANewTextResetsToTheBuiltinFont)
{
    ::GameObject* object = MakeObject("Text", 100, 30);
    Ref<VorlaEngine::UI::Text> text = AddScript<VorlaEngine::UI::Text>(object);
    ASSERT_FALSE(VorlaEngine::Object::op_Implicit(text->get_font()));
    text->Reset();
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(text->get_font()));
    EXPECT_TRUE(text->get_font()->get_dynamic());
    EXPECT_EQ(16, text->get_font()->get_fontSize());
}
