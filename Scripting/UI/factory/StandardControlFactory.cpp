#include "Scripting/UI/factory/StandardControlFactory.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Mask.h"
#include "Scripting/UI/graphics/RawImage.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/widgets/Button.h"
#include "Scripting/UI/widgets/Dropdown.h"
#include "Scripting/UI/widgets/InputField.h"
#include "Scripting/UI/widgets/ScrollRect.h"
#include "Scripting/UI/widgets/Scrollbar.h"
#include "Scripting/UI/widgets/Slider.h"
#include "Scripting/UI/widgets/Toggle.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace VorlaEngine::UI {

namespace {
// The factory's object names and sample texts, each chosen once; names shared by several
// objects are one constant.
const char* const kButtonName = "Push Button";
const char* const kTextName = "Caption Text";
const char* const kPanelName = "Backing Panel";
const char* const kImageName = "Picture";
const char* const kRawImageName = "Raw Picture";
const char* const kSliderName = "Value Slider";
const char* const kBackgroundName = "Track";
const char* const kFillAreaName = "Fill Zone";
const char* const kFillName = "Fill Bar";
const char* const kHandleAreaName = "Knob Zone";
const char* const kHandleName = "Knob";
const char* const kScrollbarName = "Scroll Bar";
const char* const kSlidingAreaName = "Knob Track";
const char* const kToggleName = "Switch";
const char* const kCheckmarkName = "Tick";
const char* const kLabelName = "Caption";
const char* const kInputFieldName = "Entry Field";
const char* const kPlaceholderName = "Prompt";
const char* const kDropdownName = "Choice List";
const char* const kArrowName = "Chevron";
const char* const kTemplateName = "List Template";
const char* const kViewportName = "Window";
const char* const kContentName = "Sheet";
const char* const kItemName = "Entry";
const char* const kItemBackgroundName = "Entry Backing";
const char* const kItemCheckmarkName = "Entry Tick";
const char* const kItemLabelName = "Entry Caption";
const char* const kScrollViewName = "Scroll Pane";
const char* const kHorizontalBarName = "Pane Bar Across";
const char* const kVerticalBarName = "Pane Bar Down";
const char* const kSampleText = "Vorla text";
const char* const kPrompt = "Type here";
const char* const kOptions[] = {"Option 1", "Option 2", "Option 3"};

Ref<System::String> FactoryText(const char* text)
{
    return tarnic_string_new(text);
}

Ref<RectTransform> RectOf(Ref<GameObject> object)
{
    return TarnicCast<RectTransform>(object->get_transform().Get());
}

// A graphic lays out in a rectangle and draws (and is hit) through the canvas renderer beside
// it; both come with it when missing.
template <class T> Ref<T> AddGraphic(Ref<GameObject> object)
{
    if (!tarnic_codegen_is_inst(object->get_transform().Get(), RectTransform::StaticClass()))
        object->AddComponent<RectTransform>();
    if (!VorlaEngine::Object::op_Implicit(object->GetComponent<CanvasRenderer>()))
        object->AddComponent<CanvasRenderer>();
    return object->AddComponent<T>();
}

Ref<Image> AddImage(Ref<GameObject> object, Ref<Sprite> sprite, bool sliced, bool colour, Color color)
{
    Ref<Image> image = AddGraphic<Image>(object);
    image->set_sprite(sprite);
    if (sliced)
        image->set_type(ImageType::Sliced);
    if (colour)
        image->set_color(color);
    return image;
}

void Stretch(Ref<RectTransform> rect)
{
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
}

void Anchors(Ref<RectTransform> rect, Vector2 min, Vector2 max)
{
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
}
} // namespace

Ref<GameObject> StandardControlFactory::CreateRoot(const char* name, Vector2 size)
{
    Ref<GameObject> root = TarnicNew<GameObject>(FactoryText(name));
    root->AddComponent<RectTransform>()->set_sizeDelta(size);
    return root;
}

Ref<GameObject> StandardControlFactory::CreateChild(const char* name, Ref<GameObject> parent)
{
    Ref<GameObject> child = TarnicNew<GameObject>(FactoryText(name));
    child->AddComponent<RectTransform>();
    AttachToParent(child, parent);
    return child;
}

void StandardControlFactory::AttachToParent(Ref<GameObject> child, Ref<GameObject> parent)
{
    if (!VorlaEngine::Object::op_Implicit(parent))
        return;
    child->get_transform()->SetParent(parent->get_transform(), false);
    SetLayerDeep(child, parent->get_layer());
}

void StandardControlFactory::SetLayerDeep(Ref<GameObject> object, int32_t layer)
{
    object->set_layer(layer);
    Ref<Transform> t = object->get_transform();
    for (int32_t i = 0; i < t->get_childCount(); ++i)
        SetLayerDeep(t->GetChild(i)->get_gameObject(), layer);
}

void StandardControlFactory::ApplyTextDefaults(Ref<Text> text)
{
    text->set_color(textColor());
    text->Reset();
}

Ref<GameObject> StandardControlFactory::MakePanel(Resources resources)
{
    Ref<GameObject> root = CreateRoot(kPanelName, largeSize());
    Ref<RectTransform> rect = RectOf(root);
    Stretch(rect);
    rect->set_anchoredPosition(Vector2(0, 0));
    rect->set_sizeDelta(Vector2(0, 0));
    AddImage(root, resources.panelSprite, true, true, panelColor());
    return root;
}

Ref<GameObject> StandardControlFactory::MakeButton(Resources resources)
{
    Ref<GameObject> root = CreateRoot(kButtonName, largeSize());
    Ref<GameObject> label = TarnicNew<GameObject>(FactoryText(kTextName));
    AttachToParent(label, root);
    AddImage(root, resources.standard, true, true, controlColor());
    root->AddComponent<Button>();
    Ref<Text> text = AddGraphic<Text>(label);
    text->set_text(FactoryText(kButtonName));
    text->set_alignment(TextAnchor::MiddleCenter);
    ApplyTextDefaults(text);
    Ref<RectTransform> rect = RectOf(label);
    Stretch(rect);
    rect->set_sizeDelta(Vector2(0, 0));
    return root;
}

Ref<GameObject> StandardControlFactory::MakeText()
{
    Ref<GameObject> root = CreateRoot(kTextName, largeSize());
    Ref<Text> text = AddGraphic<Text>(root);
    text->set_text(FactoryText(kSampleText));
    ApplyTextDefaults(text);
    return root;
}

Ref<GameObject> StandardControlFactory::MakeImage()
{
    Ref<GameObject> root = CreateRoot(kImageName, pictureSize());
    AddGraphic<Image>(root);
    return root;
}

Ref<GameObject> StandardControlFactory::MakeRawImage()
{
    Ref<GameObject> root = CreateRoot(kRawImageName, pictureSize());
    AddGraphic<RawImage>(root);
    return root;
}

Ref<GameObject> StandardControlFactory::MakeSlider(Resources resources)
{
    Ref<GameObject> root = CreateRoot(kSliderName, smallSize());
    Ref<GameObject> background = CreateChild(kBackgroundName, root);
    Ref<GameObject> fillArea = CreateChild(kFillAreaName, root);
    Ref<GameObject> fill = CreateChild(kFillName, fillArea);
    Ref<GameObject> handleArea = CreateChild(kHandleAreaName, root);
    Ref<GameObject> handle = CreateChild(kHandleName, handleArea);

    AddImage(background, resources.panelSprite, true, true, controlColor());
    Anchors(RectOf(background), Vector2(0, 0.25f), Vector2(1, 0.75f));
    RectOf(background)->set_sizeDelta(Vector2(0, 0));
    Anchors(RectOf(fillArea), Vector2(0, 0.25f), Vector2(1, 0.75f));
    RectOf(fillArea)->set_anchoredPosition(Vector2(-5, 0));
    RectOf(fillArea)->set_sizeDelta(Vector2(-20, 0));
    AddImage(fill, resources.standard, true, true, controlColor());
    RectOf(fill)->set_sizeDelta(Vector2(10, 0));
    RectOf(handleArea)->set_sizeDelta(Vector2(-20, 0));
    Stretch(RectOf(handleArea));
    Ref<Image> handleImage = AddImage(handle, resources.knobSprite, false, true, controlColor());
    RectOf(handle)->set_sizeDelta(Vector2(20, 0));

    Ref<Slider> slider = root->AddComponent<Slider>();
    slider->set_fill(RectOf(fill));
    slider->set_handle(RectOf(handle));
    slider->set_tintTarget(handleImage);
    slider->set_direction(Slider::GrowDirection::FromLeft);
    return root;
}

Ref<GameObject> StandardControlFactory::MakeScrollbar(Resources resources)
{
    Ref<GameObject> root = CreateRoot(kScrollbarName, smallSize());
    Ref<GameObject> area = CreateChild(kSlidingAreaName, root);
    Ref<GameObject> handle = CreateChild(kHandleName, area);
    AddImage(root, resources.panelSprite, true, true, controlColor());
    Ref<Image> handleImage = AddImage(handle, resources.standard, true, true, controlColor());
    RectOf(area)->set_sizeDelta(Vector2(-20, -20));
    Stretch(RectOf(area));
    RectOf(handle)->set_sizeDelta(Vector2(20, 20));
    Ref<Scrollbar> bar = root->AddComponent<Scrollbar>();
    bar->set_handle(RectOf(handle));
    bar->set_tintTarget(handleImage);
    return root;
}

Ref<GameObject> StandardControlFactory::MakeToggle(Resources resources)
{
    Ref<GameObject> root = CreateRoot(kToggleName, smallSize());
    Ref<GameObject> background = CreateChild(kBackgroundName, root);
    Ref<GameObject> check = CreateChild(kCheckmarkName, background);
    Ref<GameObject> label = CreateChild(kLabelName, root);
    Ref<Toggle> toggle = root->AddComponent<Toggle>();
    toggle->set_isChecked(true);

    Ref<Image> backgroundImage = AddImage(background, resources.standard, true, true, controlColor());
    Anchors(RectOf(background), Vector2(0, 1), Vector2(0, 1));
    RectOf(background)->set_anchoredPosition(Vector2(10, -10));
    RectOf(background)->set_sizeDelta(Vector2(20, 20));
    Ref<Image> checkImage = AddImage(check, resources.checkSprite, false, false, Color());
    Anchors(RectOf(check), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
    RectOf(check)->set_anchoredPosition(Vector2(0, 0));
    RectOf(check)->set_sizeDelta(Vector2(20, 20));
    Ref<Text> text = AddGraphic<Text>(label);
    text->set_text(FactoryText(kToggleName));
    ApplyTextDefaults(text);
    Stretch(RectOf(label));
    RectOf(label)->set_offsetMin(Vector2(23, 1));
    RectOf(label)->set_offsetMax(Vector2(-5, -2));

    toggle->set_checkGraphic(checkImage);
    toggle->set_tintTarget(backgroundImage);
    return root;
}

Ref<GameObject> StandardControlFactory::MakeInputField(Resources resources)
{
    Ref<GameObject> root = CreateRoot(kInputFieldName, largeSize());
    Ref<GameObject> placeholder = CreateChild(kPlaceholderName, root);
    Ref<GameObject> textObject = CreateChild(kTextName, root);
    AddImage(root, resources.inputSprite, true, true, controlColor());
    Ref<InputField> field = root->AddComponent<InputField>();

    Ref<Text> text = AddGraphic<Text>(textObject);
    text->set_text(FactoryText(""));
    text->set_richText(false);
    ApplyTextDefaults(text);
    Ref<Text> prompt = AddGraphic<Text>(placeholder);
    prompt->set_text(FactoryText(kPrompt));
    prompt->set_fontStyle(FontStyle::Italic);
    Color faded = text->get_color();
    faded.a *= 0.5f;
    prompt->set_color(faded);
    for (Ref<GameObject> o : {textObject, placeholder}) {
        Ref<RectTransform> rect = RectOf(o);
        Stretch(rect);
        rect->set_sizeDelta(Vector2(0, 0));
        rect->set_offsetMin(Vector2(10, 6));
        rect->set_offsetMax(Vector2(-10, -7));
    }
    field->set_textLabel(text);
    field->set_placeholderGraphic(prompt);
    return root;
}

Ref<GameObject> StandardControlFactory::MakeDropdown(Resources resources)
{
    Ref<GameObject> root = CreateRoot(kDropdownName, largeSize());
    Ref<GameObject> caption = CreateChild(kLabelName, root);
    Ref<GameObject> arrow = CreateChild(kArrowName, root);
    Ref<GameObject> templ = CreateChild(kTemplateName, root);
    Ref<GameObject> viewport = CreateChild(kViewportName, templ);
    Ref<GameObject> content = CreateChild(kContentName, viewport);
    Ref<GameObject> item = CreateChild(kItemName, content);
    Ref<GameObject> itemBackground = CreateChild(kItemBackgroundName, item);
    Ref<GameObject> itemCheck = CreateChild(kItemCheckmarkName, item);
    Ref<GameObject> itemLabel = CreateChild(kItemLabelName, item);

    Ref<GameObject> barObject = MakeScrollbar(resources);
    barObject->set_name(FactoryText(kScrollbarName));
    AttachToParent(barObject, templ);
    Ref<Scrollbar> bar = barObject->GetComponent<Scrollbar>();
    bar->ChangeDirection(Scrollbar::GrowDirection::FromBottom, true);
    Ref<RectTransform> barRect = RectOf(barObject);
    Anchors(barRect, Vector2(1, 0), Vector2(1, 1));
    barRect->set_pivot(Vector2(1, 1));
    barRect->set_sizeDelta(Vector2(barRect->get_sizeDelta().x, 0));

    Ref<Text> itemText = AddGraphic<Text>(itemLabel);
    ApplyTextDefaults(itemText);
    itemText->set_alignment(TextAnchor::MiddleLeft);
    Ref<Image> itemBackgroundImage =
        AddImage(itemBackground, nullptr, false, true, Color(245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1));
    Ref<Image> itemCheckImage = AddImage(itemCheck, resources.checkSprite, false, false, Color());
    Ref<Toggle> itemToggle = item->AddComponent<Toggle>();
    itemToggle->set_tintTarget(itemBackgroundImage);
    itemToggle->set_checkGraphic(itemCheckImage);
    itemToggle->set_isChecked(true);

    AddImage(templ, resources.standard, true, false, Color());
    Ref<ScrollRect> scroll = templ->AddComponent<ScrollRect>();
    scroll->set_content(RectOf(content));
    scroll->set_viewport(RectOf(viewport));
    scroll->set_scrollHorizontally(false);
    scroll->set_movementMode(ScrollRect::MovementMode::Clamped);
    scroll->set_verticalBar(bar);
    scroll->set_verticalBarMode(ScrollRect::BarVisibility::HideWhenFitsAndExpandView);
    scroll->set_verticalBarSpacing(-3);

    viewport->AddComponent<Mask>()->set_showMaskGraphic(false);
    AddImage(viewport, resources.maskSprite, true, false, Color());

    Ref<Text> captionText = AddGraphic<Text>(caption);
    ApplyTextDefaults(captionText);
    captionText->set_alignment(TextAnchor::MiddleLeft);
    AddImage(arrow, resources.arrowSprite, false, false, Color());

    Ref<Image> rootImage = AddImage(root, resources.standard, true, true, controlColor());
    Ref<Dropdown> dropdown = root->AddComponent<Dropdown>();
    dropdown->set_tintTarget(rootImage);
    dropdown->set_template(RectOf(templ));
    dropdown->set_captionLabel(captionText);
    dropdown->set_itemLabel(itemText);
    itemText->set_text(FactoryText(kOptions[0]));
    for (const char* option : kOptions)
        dropdown->get_options()->Add(TarnicNew<Dropdown::Option>(FactoryText(option)));
    dropdown->RefreshCaption();

    Ref<RectTransform> r = RectOf(caption);
    Stretch(r);
    r->set_offsetMin(Vector2(10, 6));
    r->set_offsetMax(Vector2(-25, -7));
    r = RectOf(arrow);
    Anchors(r, Vector2(1, 0.5f), Vector2(1, 0.5f));
    r->set_sizeDelta(Vector2(20, 20));
    r->set_anchoredPosition(Vector2(-15, 0));
    r = RectOf(templ);
    Anchors(r, Vector2(0, 0), Vector2(1, 0));
    r->set_pivot(Vector2(0.5f, 1));
    r->set_anchoredPosition(Vector2(0, 2));
    r->set_sizeDelta(Vector2(0, 150));
    r = RectOf(viewport);
    Stretch(r);
    r->set_sizeDelta(Vector2(-18, 0));
    r->set_pivot(Vector2(0, 1));
    r = RectOf(content);
    Anchors(r, Vector2(0, 1), Vector2(1, 1));
    r->set_pivot(Vector2(0.5f, 1));
    r->set_anchoredPosition(Vector2(0, 0));
    r->set_sizeDelta(Vector2(0, 28));
    r = RectOf(item);
    Anchors(r, Vector2(0, 0.5f), Vector2(1, 0.5f));
    r->set_sizeDelta(Vector2(0, 20));
    r = RectOf(itemBackground);
    Stretch(r);
    r->set_sizeDelta(Vector2(0, 0));
    r = RectOf(itemCheck);
    Anchors(r, Vector2(0, 0.5f), Vector2(0, 0.5f));
    r->set_sizeDelta(Vector2(20, 20));
    r->set_anchoredPosition(Vector2(10, 0));
    r = RectOf(itemLabel);
    Stretch(r);
    r->set_offsetMin(Vector2(20, 1));
    r->set_offsetMax(Vector2(-10, -2));

    templ->SetActive(false);
    return root;
}

Ref<GameObject> StandardControlFactory::MakeScrollView(Resources resources)
{
    Ref<GameObject> root = CreateRoot(kScrollViewName, Vector2(200, 200));
    Ref<GameObject> viewport = CreateChild(kViewportName, root);
    Ref<GameObject> content = CreateChild(kContentName, viewport);

    Ref<GameObject> horizontal = MakeScrollbar(resources);
    horizontal->set_name(FactoryText(kHorizontalBarName));
    AttachToParent(horizontal, root);
    Ref<RectTransform> h = RectOf(horizontal);
    Anchors(h, Vector2(0, 0), Vector2(1, 0));
    h->set_pivot(Vector2(0, 0));
    h->set_sizeDelta(Vector2(0, h->get_sizeDelta().y));

    Ref<GameObject> vertical = MakeScrollbar(resources);
    vertical->set_name(FactoryText(kVerticalBarName));
    AttachToParent(vertical, root);
    vertical->GetComponent<Scrollbar>()->ChangeDirection(Scrollbar::GrowDirection::FromBottom, true);
    Ref<RectTransform> v = RectOf(vertical);
    Anchors(v, Vector2(1, 0), Vector2(1, 1));
    v->set_pivot(Vector2(1, 1));
    v->set_sizeDelta(Vector2(v->get_sizeDelta().x, 0));

    Ref<RectTransform> view = RectOf(viewport);
    Stretch(view);
    view->set_sizeDelta(Vector2(0, 0));
    view->set_pivot(Vector2(0, 1));
    Ref<RectTransform> c = RectOf(content);
    Anchors(c, Vector2(0, 1), Vector2(1, 1));
    c->set_sizeDelta(Vector2(0, 300));
    c->set_pivot(Vector2(0, 1));

    Ref<ScrollRect> scroll = root->AddComponent<ScrollRect>();
    scroll->set_content(c);
    scroll->set_viewport(view);
    scroll->set_horizontalBar(horizontal->GetComponent<Scrollbar>());
    scroll->set_verticalBar(vertical->GetComponent<Scrollbar>());
    scroll->set_horizontalBarMode(ScrollRect::BarVisibility::HideWhenFitsAndExpandView);
    scroll->set_verticalBarMode(ScrollRect::BarVisibility::HideWhenFitsAndExpandView);
    scroll->set_horizontalBarSpacing(-3);
    scroll->set_verticalBarSpacing(-3);
    AddImage(root, resources.panelSprite, true, true, panelColor());

    viewport->AddComponent<Mask>()->set_showMaskGraphic(false);
    AddImage(viewport, resources.maskSprite, true, false, Color());
    return root;
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::StandardControlFactory;

TARNIC_DEFINE_STRUCT(StandardControlFactory::Resources, "VorlaEngine.UI", "Resources", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&StandardControlFactory::StaticClass);
    TARNIC_STRUCT_FIELD(b, StandardControlFactory::Resources, standard);
    TARNIC_STRUCT_FIELD(b, StandardControlFactory::Resources, panelSprite);
    TARNIC_STRUCT_FIELD(b, StandardControlFactory::Resources, inputSprite);
    TARNIC_STRUCT_FIELD(b, StandardControlFactory::Resources, knobSprite);
    TARNIC_STRUCT_FIELD(b, StandardControlFactory::Resources, checkSprite);
    TARNIC_STRUCT_FIELD(b, StandardControlFactory::Resources, arrowSprite);
    TARNIC_STRUCT_FIELD(b, StandardControlFactory::Resources, maskSprite);
})
TARNIC_DEFINE_CLASS(StandardControlFactory, "VorlaEngine.UI", "StandardControlFactory", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, StandardControlFactory, MakeText);
    TARNIC_METHOD(b, StandardControlFactory, MakeImage);
    TARNIC_METHOD(b, StandardControlFactory, MakeRawImage);
})
