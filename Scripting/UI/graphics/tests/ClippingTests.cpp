// Rect masks through the player loop: graphics under an overlay canvas are clipped and culled
// by the rect masks above them in each frame's will-render event (the clipper registry runs
// between the layout and graphic passes); raycasts consult the masks as location filters.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Scripting/UI/core/ClipperRegistry.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/graphics/ClipRectCalculator.h"
#include "Scripting/UI/graphics/Mask.h"
#include "Scripting/UI/graphics/MaskableGraphic.h"
#include "Scripting/UI/graphics/RectMask2D.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace ClippingTests {

using namespace VorlaEngine;
using namespace VorlaEngine::UI;

// A white graphic that records the clip rectangles it is given.
class ClipProbe final : public MaskableGraphic
{
    TARNIC_CLASS_WITH_CTORS(ClipProbe, MaskableGraphic)
    ClipProbe() = default;
    void ApplyClipRect(VorlaEngine::Rect clipRect, bool validRect) override
    {
        m_Rect = clipRect;
        m_Valid = validRect;
        ++m_Applied;
        MaskableGraphic::ApplyClipRect(clipRect, validRect);
    }
    VorlaEngine::Rect m_Rect;
    bool m_Valid;
    int32_t m_Applied;
};

class Clipping : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        LoadLevel({}, true);
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    // A rectangle under parent (the canvas by default) whose lower-left corner sits `at` from
    // the parent's centre.
    ::GameObject* Box(Vector2 at, Vector2 size, ::GameObject* parent = nullptr)
    {
        ::GameObject* object = MakeRect("Box", parent != nullptr ? parent : CanvasObject());
        Ref<RectTransform> rect = Rect(object);
        rect->set_anchorMin(Vector2(0.5f, 0.5f));
        rect->set_anchorMax(Vector2(0.5f, 0.5f));
        rect->set_pivot(Vector2(0.0f, 0.0f));
        rect->set_sizeDelta(size);
        rect->set_anchoredPosition(at);
        return object;
    }
    Ref<RectMask2D> RectMask(Vector2 at, Vector2 size, ::GameObject* parent = nullptr)
    {
        return AddScript<RectMask2D>(Box(at, size, parent));
    }
    Ref<ClipProbe> Probe(::GameObject* parent)
    {
        ::GameObject* object = Box(Vector2(0, 0), Vector2(10, 10), parent);
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        return AddScript<ClipProbe>(object);
    }
    static ::GameObject* Native(const Ref<VorlaEngine::Component>& component)
    {
        return static_cast<::GameObject*>(component->get_gameObject()->GetNativeObjectPtr());
    }
    static bool Culled(const Ref<Graphic>& graphic) { return graphic->get_canvasRenderer()->get_cull(); }
    static void ExpectRect(VorlaEngine::Rect expected, VorlaEngine::Rect actual)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x);
        EXPECT_FLOAT_EQ(expected.y, actual.y);
        EXPECT_FLOAT_EQ(expected.width, actual.width);
        EXPECT_FLOAT_EQ(expected.height, actual.height);
    }
};

TEST_F(Clipping, IntersectingRectanglesAndTouchingOnes)
{
    const struct
    {
        VorlaEngine::Rect a, b, expected;
    } cases[] = {
        {{0, 0, 100, 100}, {50, 50, 100, 100}, {50, 50, 50, 50}},
        {{0, 0, 100, 100}, {100, 20, 50, 10}, {100, 20, 0, 10}}, // touching: zero width at the edge
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectRect(c.expected, ClipRectCalculator::IntersectRects(c.a, c.b));
}

TEST_F(Clipping, NestedRectMasksClipTheInnerTargetsToTheirIntersection)
{
    Ref<RectMask2D> outer = RectMask(Vector2(0, 0), Vector2(100, 100));
    Ref<ClipProbe> outerTarget = Probe(Native(outer));
    // The outer mask's centre is (50, 50): the inner mask spans 50..150.
    Ref<RectMask2D> inner = RectMask(Vector2(0, 0), Vector2(100, 100), Native(outer));
    Ref<ClipProbe> innerTarget = Probe(Native(inner));
    Frame();
    ExpectRect(VorlaEngine::Rect(0, 0, 100, 100), outer->get_canvasSpaceRect());
    ExpectRect(VorlaEngine::Rect(50, 50, 100, 100), inner->get_canvasSpaceRect());
    EXPECT_TRUE(outerTarget->m_Valid);
    ExpectRect(VorlaEngine::Rect(0, 0, 100, 100), outerTarget->m_Rect);
    EXPECT_TRUE(innerTarget->m_Valid);
    ExpectRect(VorlaEngine::Rect(50, 50, 50, 50), innerTarget->m_Rect);
    EXPECT_EQ(inner.Get(), innerTarget->m_ClipParent.Get()) << "the nearest rect mask clips";
    EXPECT_FALSE(Culled(innerTarget));

    // Disabling the inner mask: its target falls back to the outer one's clip; disabling
    // that too turns clipping off and takes the masks out of the registry.
    const int32_t registered = ClipperRegistry::get_instance()->m_Registered->get_Count();
    inner->set_enabled(false);
    Frame();
    EXPECT_EQ(outer.Get(), innerTarget->m_ClipParent.Get());
    ExpectRect(VorlaEngine::Rect(0, 0, 100, 100), innerTarget->m_Rect);
    outer->set_enabled(false);
    Frame();
    EXPECT_FALSE(innerTarget->m_Valid);
    EXPECT_FALSE(outerTarget->m_Valid);
    EXPECT_FALSE(innerTarget->m_ClipParent);
    EXPECT_EQ(registered - 2, ClipperRegistry::get_instance()->m_Registered->get_Count());
}

TEST_F(Clipping, AMaskAboveAnOverrideSortingCanvasDoesNotClipBelowIt)
{
    // mask 0..100 > plain target, and mask > sorted (a canvas drawn in its own order) >
    // target: the canvas separates its target from the mask.
    Ref<RectMask2D> mask = RectMask(Vector2(0, 0), Vector2(100, 100));
    Ref<ClipProbe> plain = Probe(Native(mask));
    ::GameObject* sorted = Box(Vector2(0, 0), Vector2(50, 50), Native(mask));
    AddComponent(*sorted, ::UI::Canvas::kClassID);
    Ref<VorlaEngine::Canvas> canvas = Rect(sorted)->GetComponent<VorlaEngine::Canvas>();
    canvas->set_overrideSorting(true);
    ASSERT_TRUE(canvas->get_overrideSorting());
    Ref<ClipProbe> below = Probe(sorted);
    Frame();
    EXPECT_EQ(mask.Get(), plain->m_ClipParent.Get());
    EXPECT_TRUE(plain->m_Valid);
    ExpectRect(VorlaEngine::Rect(0, 0, 100, 100), plain->m_Rect);
    EXPECT_FALSE(below->m_ClipParent) << "the mask clips nothing under a sorted canvas";
    EXPECT_FALSE(below->m_Valid);

    // Without its own sorting the nested canvas draws with the mask's and is clipped by it.
    canvas->set_overrideSorting(false);
    Frame();
    EXPECT_EQ(mask.Get(), below->m_ClipParent.Get());
    EXPECT_TRUE(below->m_Valid);
    ExpectRect(VorlaEngine::Rect(0, 0, 100, 100), below->m_Rect);
}

// (Their culling is drawn on Mesa: it follows the renderers' moves, which the canvas reports
// once it has batched them.)
TEST_F(Clipping, TouchingMasksGiveNoValidRectangle)
{
    Ref<RectMask2D> outer = RectMask(Vector2(0, 0), Vector2(100, 100));
    // From the outer mask's centre (50, 50) by (50, 0): the inner mask spans 100..200 in x.
    Ref<RectMask2D> inner = RectMask(Vector2(50, 0), Vector2(100, 100), Native(outer));
    std::vector<Ref<ClipProbe>> targets = {Probe(Native(inner)), Probe(Native(inner))};
    Frame();
    for (const Ref<ClipProbe>& target : targets) {
        EXPECT_EQ(1, target->m_Applied);
        EXPECT_FALSE(target->m_Valid);
    }
}

TEST_F(Clipping, MasksRefuseRaycastsOutsideTheirRectangleWhileEnabled)
{
    const struct
    {
        const char* what;
        bool stencil;
    } cases[] = {{"rect mask", false}, {"stencil mask", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::GameObject* maskObject = Box(Vector2(0, 0), Vector2(50, 50));
        Ref<VorlaEngine::Behaviour> mask;
        if (c.stencil) {
            AddComponent(*maskObject, ::UI::CanvasRenderer::kClassID);
            AddScript<MaskableGraphic>(maskObject);
            mask = AddScript<Mask>(maskObject);
        } else {
            mask = AddScript<RectMask2D>(maskObject);
        }
        // A target wider than the mask: the point right of the mask lies on the target.
        ::GameObject* targetObject = Box(Vector2(0, 0), Vector2(200, 50), maskObject);
        AddComponent(*targetObject, ::UI::CanvasRenderer::kClassID);
        Ref<MaskableGraphic> target = AddScript<MaskableGraphic>(targetObject);
        Frame();
        Ref<Array<Vector3>> corners = Array<Vector3>::New(4);
        Rect(maskObject)->GetWorldCorners(corners);
        const Vector2 inside(corners[0].x + 25, corners[0].y + 25), outside(corners[0].x + 100, corners[0].y + 25);
        EXPECT_TRUE(target->Raycast(inside, nullptr));
        EXPECT_FALSE(target->Raycast(outside, nullptr));
        mask->set_enabled(false);
        EXPECT_TRUE(target->Raycast(outside, nullptr)) << "a disabled mask refuses nothing";
        DestroyObjectImmediate(maskObject);
    }
}

} // namespace ClippingTests

TARNIC_DEFINE_CLASS(ClippingTests::ClipProbe, "ClippingTests", "ClipProbe", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, ClippingTests::ClipProbe, ApplyClipRect);
    TARNIC_FIELD(b, ClippingTests::ClipProbe, m_Rect);
    TARNIC_FIELD(b, ClippingTests::ClipProbe, m_Valid);
    TARNIC_FIELD(b, ClippingTests::ClipProbe, m_Applied);
})
