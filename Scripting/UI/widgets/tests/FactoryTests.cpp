// The standard controls factory: every control built from an empty sprite record, placed under
// the canvas and run for a few frames of the player loop.
#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/UI/factory/StandardControlFactory.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/widgets/Dropdown.h"
#include "Scripting/UI/widgets/InputField.h"
#include "Scripting/UI/widgets/ScrollRect.h"
#include "Scripting/UI/widgets/Scrollbar.h"
#include "Scripting/UI/widgets/Toggle.h"
#include "Scripting/UI/widgets/tests/PlayerLoopFixture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace FactoryTests {
namespace {

using namespace VorlaEngine;
using namespace VorlaEngine::UI;
typedef StandardControlFactory F;

class Factory : public PlayerLoopFixture
{
protected:
    Ref<VorlaEngine::GameObject> Place(Ref<VorlaEngine::GameObject> root)
    {
        root->get_transform()->SetParent(Rect(CanvasObject())->get_transform(), false);
        return root;
    }
    static Ref<RectTransform> R(Ref<VorlaEngine::GameObject> o)
    {
        return TarnicCast<RectTransform>(o->get_transform().Get());
    }
    static Ref<VorlaEngine::GameObject> Child(Ref<VorlaEngine::GameObject> o, int i)
    {
        return o->get_transform()->GetChild(i)->get_gameObject();
    }
};

TEST_F(Factory, EveryControlBuildsFromAnEmptySpriteRecordAndRunsWithoutErrors)
{
    const F::Resources none{};
    const struct
    {
        const char* what;
        Ref<VorlaEngine::GameObject> (*make)(F::Resources);
        Vector2 size;
    } cases[] = {
        {"panel", &F::MakePanel, Vector2(0, 0)},
        {"button", &F::MakeButton, Vector2(160, 30)},
        {"text", [](F::Resources) { return F::MakeText(); }, Vector2(160, 30)},
        {"image", [](F::Resources) { return F::MakeImage(); }, Vector2(100, 100)},
        {"raw image", [](F::Resources) { return F::MakeRawImage(); }, Vector2(100, 100)},
        {"slider", &F::MakeSlider, Vector2(160, 20)},
        {"scroll bar", &F::MakeScrollbar, Vector2(160, 20)},
        {"toggle", &F::MakeToggle, Vector2(160, 20)},
        {"input field", &F::MakeInputField, Vector2(160, 30)},
        {"dropdown", &F::MakeDropdown, Vector2(160, 30)},
        {"scroll view", &F::MakeScrollView, Vector2(200, 200)},
    };
    LogCapture log(LogCapture::kConsoleSilenced);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<VorlaEngine::GameObject> root = Place(c.make(none));
        EXPECT_EQ(c.size.x, R(root)->get_sizeDelta().x);
        EXPECT_EQ(c.size.y, R(root)->get_sizeDelta().y);
    }
    Steps(3);
    // The test level has no built-in font or shaders; anything else is a fault.
    for (const std::string& problem : log.Problems())
        if (problem.find("could not be loaded from the resource file") == std::string::npos &&
            problem.find("cannot be masked") == std::string::npos)
            ADD_FAILURE() << problem;
}

TEST_F(Factory, AChildAttachedUnderALayerFiveParentTakesTheLayerWithItsDescendants)
{
    Ref<VorlaEngine::GameObject> parent = Place(F::MakePanel(F::Resources{}));
    parent->set_layer(5);
    Ref<VorlaEngine::GameObject> dropdown = F::MakeDropdown(F::Resources{});
    F::AttachToParent(dropdown, parent);
    Ref<VorlaEngine::GameObject> deepest = Child(Child(Child(Child(dropdown, 2), 0), 0), 0); // template's item
    EXPECT_EQ(5, dropdown->get_layer());
    EXPECT_EQ(5, deepest->get_layer());
    EXPECT_EQ(5, Child(deepest, 2)->get_layer());
    // A null parent leaves the child where it is.
    Ref<VorlaEngine::GameObject> loose = F::MakeImage();
    F::AttachToParent(loose, nullptr);
    EXPECT_FALSE(loose->get_transform()->get_parent());
    EXPECT_EQ(0, loose->get_layer());
    VorlaEngine::Object::DestroyImmediate(loose);
}

TEST_F(Factory, ControlsAreWiredWithTheirDefaults)
{
    const F::Resources none{};
    Ref<VorlaEngine::GameObject> panel = Place(F::MakePanel(none));
    EXPECT_FLOAT_EQ(0.392f, panel->GetComponent<Image>()->get_color().a);
    Ref<VorlaEngine::GameObject> text = Place(F::MakeText());
    EXPECT_FLOAT_EQ(50.0f / 255.0f, text->GetComponent<Text>()->get_color().r);

    Ref<VorlaEngine::GameObject> dropdown = Place(F::MakeDropdown(none));
    Ref<Dropdown> d = dropdown->GetComponent<Dropdown>();
    EXPECT_FALSE(d->get_template()->get_gameObject()->get_activeSelf());
    EXPECT_EQ(3, d->get_options()->get_Count());
    EXPECT_TRUE(System::String::Equals(d->get_options()->get_Item(0)->get_text(), d->get_captionLabel()->get_text()));

    Ref<VorlaEngine::GameObject> field = Place(F::MakeInputField(none));
    Ref<InputField> f = field->GetComponent<InputField>();
    EXPECT_TRUE(VorlaEngine::Object::op_Equality(Child(field, 0), f->get_placeholderGraphic()->get_gameObject()));
    EXPECT_TRUE(VorlaEngine::Object::op_Equality(Child(field, 1), f->get_textLabel()->get_gameObject()));
    EXPECT_FLOAT_EQ(f->get_textLabel()->get_color().a * 0.5f, f->get_placeholderGraphic()->get_color().a);

    Ref<VorlaEngine::GameObject> toggle = Place(F::MakeToggle(none));
    Ref<Toggle> t = toggle->GetComponent<Toggle>();
    EXPECT_TRUE(t->get_isChecked());
    EXPECT_TRUE(VorlaEngine::Object::op_Equality(t->get_checkGraphic()->get_transform()->get_parent(),
                                                 Child(toggle, 0)->get_transform()));

    // The vertical bars run from the bottom on the right edge at their own width.
    Ref<VorlaEngine::GameObject> view = Place(F::MakeScrollView(none));
    Ref<Scrollbar> bars[] = {view->GetComponent<ScrollRect>()->get_verticalBar(),
                             d->get_template()->GetComponentInChildren<Scrollbar>(true)};
    for (Ref<Scrollbar> bar : bars) {
        ASSERT_TRUE(bar);
        EXPECT_EQ(Scrollbar::GrowDirection::FromBottom, bar->get_direction());
        Ref<RectTransform> r = TarnicCast<RectTransform>(bar->get_transform().Get());
        EXPECT_EQ(1.0f, r->get_anchorMin().x);
        EXPECT_EQ(0.0f, r->get_anchorMin().y);
        EXPECT_EQ(1.0f, r->get_anchorMax().y);
        EXPECT_EQ(20.0f, r->get_sizeDelta().x);
    }
}

} // namespace
} // namespace FactoryTests
