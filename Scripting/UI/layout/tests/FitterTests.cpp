// Fitters and the canvas scaler through the player loop: the scaler writes the canvas in its
// Update message, the content fitter sizes its rectangle in the layout pass, the aspect fitter
// at once when it changes.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/settings/ScreenManager.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/layout/AspectRatioFitter.h"
#include "Scripting/UI/layout/CanvasScaler.h"
#include "Scripting/UI/layout/ContentSizeFitter.h"
#include "Scripting/UI/layout/tests/LayoutFixture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace {

using namespace VorlaEngine;
using namespace VorlaEngine::UI;

class Fitters : public LayoutFixture
{
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        ScreenManager& screen = GetScreenManager();
        m_Width = screen.GetWidth();
        m_Height = screen.GetHeight();
        m_Dpi = screen.GetDPI();
    }
    void TearDown() override
    {
        ScreenManager& screen = GetScreenManager();
        screen.SetResolutionImmediate(m_Width, m_Height, screen.IsFullscreen(), 60);
        screen.SetDPI(m_Dpi);
        LayoutFixture::TearDown();
        for (int32_t id : m_Made)
            if (::Object* object = ::Object::IDToPointer(id))
                DestroySingleObject(object);
    }
    Ref<VorlaEngine::Canvas> ManagedCanvas() { return Rect(CanvasObject())->GetComponent<VorlaEngine::Canvas>(); }

    int32_t m_Width = 0, m_Height = 0;
    float m_Dpi = 0;
    std::vector<int32_t> m_Made;
};

TEST_F(Fitters, TheScalerSetsTheRootCanvasFromTheScreenEachFrame)
{
    GetScreenManager().SetResolutionImmediate(1600, 600, false, 60);
    GetScreenManager().SetDPI(0);
    Ref<CanvasScaler> scaler = AddScript<CanvasScaler>(CanvasObject());
    Ref<VorlaEngine::Canvas> canvas = ManagedCanvas();
    const struct
    {
        const char* name;
        CanvasScaler::ScaleMode mode;
        CanvasScaler::ScreenMatchMode match;
        float scaleFactor;
        float factor, pixelsPerUnit;
    } cases[] = {
        {"blend in log space", CanvasScaler::ScaleMode::ScaleWithScreenSize,
         CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1.41421354f, 100},
        {"expand", CanvasScaler::ScaleMode::ScaleWithScreenSize, CanvasScaler::ScreenMatchMode::Expand, 1, 1, 100},
        {"shrink", CanvasScaler::ScaleMode::ScaleWithScreenSize, CanvasScaler::ScreenMatchMode::Shrink, 1, 2, 100},
        {"points at the fallback density", CanvasScaler::ScaleMode::ConstantPhysicalSize,
         CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 96.0f / 72.0f, 75},
        {"a fixed factor of 0 stores 0.01", CanvasScaler::ScaleMode::ConstantPixelSize,
         CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 0.01f, 100},
    };
    for (const auto& c : cases) {
        scaler->set_uiScaleMode(c.mode);
        scaler->set_screenMatchMode(c.match);
        scaler->set_matchWidthOrHeight(0.5f);
        scaler->set_referenceResolution(Vector2(800, 600));
        scaler->set_scaleFactor(c.scaleFactor);
        Frame();
        EXPECT_FLOAT_EQ(c.factor, canvas->get_scaleFactor()) << c.name;
        EXPECT_FLOAT_EQ(c.pixelsPerUnit, canvas->get_referencePixelsPerUnit()) << c.name;
    }
    EXPECT_FLOAT_EQ(0.01f, scaler->get_scaleFactor());

    // A written value is not written again: a factor set behind the scaler's back stays.
    canvas->set_scaleFactor(3);
    Frame();
    EXPECT_FLOAT_EQ(3, canvas->get_scaleFactor());

    scaler->set_referenceResolution(Vector2(0, -0.000001f));
    EXPECT_EQ(Vector2(0.00001f, -0.00001f), scaler->get_referenceResolution()) << "pushed away from zero";

    scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(1, canvas->get_scaleFactor());
    EXPECT_FLOAT_EQ(100, canvas->get_referencePixelsPerUnit());
}

// A nested canvas is left to its root: its scaler writes nothing.
TEST_F(Fitters, AScalerOnANestedCanvasDoesNothing)
{
    ::GameObject* nested = Box("Nested", 100, 100);
    AddComponent(*nested, ::UI::Canvas::kClassID);
    Ref<CanvasScaler> scaler = AddScript<CanvasScaler>(nested);
    scaler->set_scaleFactor(4);
    Frame();
    EXPECT_NE(4, Rect(nested)->GetComponent<VorlaEngine::Canvas>()->get_scaleFactor());
}

TEST_F(Fitters, TheAspectFitterKeepsItsRatioAtOnce)
{
    ::GameObject* parent = Box("Parent", 400, 400);
    ::GameObject* object = Box("Fitted", 300, 100, parent);
    Ref<AspectRatioFitter> fitter = AddScript<AspectRatioFitter>(object);
    Ref<RectTransform> rect = Rect(object);
    fitter->set_ratio(2);
    const struct
    {
        AspectRatioFitter::RatioMode mode;
        Vector2 sizeDelta;
    } cases[] = {
        {AspectRatioFitter::RatioMode::WidthDrivesHeight, Vector2(300, 150)},
        {AspectRatioFitter::RatioMode::FitInsideParent, Vector2(0, -200)},
        {AspectRatioFitter::RatioMode::CoverParent, Vector2(400, 0)},
    };
    for (const auto& c : cases) {
        fitter->set_ratioMode(c.mode);
        EXPECT_EQ(c.sizeDelta, rect->get_sizeDelta()) << static_cast<int>(c.mode);
    }
    EXPECT_EQ(Vector2(0, 0), rect->get_anchorMin());
    EXPECT_EQ(Vector2(1, 1), rect->get_anchorMax());
    EXPECT_FLOAT_EQ(800, rect->get_rect().get_width()) << "covers the parent";

    // Height drives width from the rectangle's own height; a resize of the rectangle is
    // answered at once.
    fitter->set_ratioMode(AspectRatioFitter::RatioMode::None);
    rect->set_anchorMin(Vector2(0.5f, 0.5f));
    rect->set_anchorMax(Vector2(0.5f, 0.5f));
    rect->set_sizeDelta(Vector2(10, 50));
    fitter->set_ratioMode(AspectRatioFitter::RatioMode::HeightDrivesWidth);
    EXPECT_EQ(Vector2(100, 50), rect->get_sizeDelta());
    rect->set_sizeDelta(Vector2(100, 60));
    EXPECT_EQ(Vector2(120, 60), rect->get_sizeDelta());
}

// A text under a preferred-width content fitter takes its text's preferred width in one
// frame's layout pass, and follows a new text in the next.
TEST_F(Fitters, TheContentFitterSizesATextToItsPreferredWidth)
{
    ::Object* native =
        CreateObjectByClassID(TextRenderingPrivate::Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    native->Reset();
    m_Made.push_back(native->GetInstanceID());
    auto* font = static_cast<TextRenderingPrivate::Font*>(native);
    font->SetFontSize(10);
    TestFonts::AddRoundGlyphs(*font, 10.0f, 10.0f, 10.0f);

    ::GameObject* object = Box("Label", 30, 20);
    Ref<Text> text = AddScript<Text>(object);
    text->set_font(TarnicCast<Font>(static_cast<TarnicObject*>(GetManagedWrapper(font))));
    text->set_text(tarnic_string_new("Layout"));
    Ref<ContentSizeFitter> fitter = AddScript<ContentSizeFitter>(object);
    fitter->set_widthFit(ContentSizeFitter::FitMode::PreferredSize);
    Frame();
    const float preferred = text->get_preferredWidth();
    EXPECT_GT(preferred, 30);
    EXPECT_FLOAT_EQ(preferred, Rect(object)->get_rect().get_width());
    EXPECT_FLOAT_EQ(20, Rect(object)->get_rect().get_height()) << "an unconstrained axis is left alone";

    text->set_text(tarnic_string_new("Layout groups"));
    Frame();
    EXPECT_GT(text->get_preferredWidth(), preferred);
    EXPECT_FLOAT_EQ(text->get_preferredWidth(), Rect(object)->get_rect().get_width());
}

} // namespace
