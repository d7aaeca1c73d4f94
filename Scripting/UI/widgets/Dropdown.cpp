#include "Scripting/UI/widgets/Dropdown.h"

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/widgets/Button.h"
#include "Scripting/UI/widgets/Toggle.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/application/WaitForSecondsRealtime.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

using namespace VorlaEngine::EventSystems;

namespace {
bool DropdownLive(Ref<VorlaEngine::Object> o)
{
    return VorlaEngine::Object::op_Implicit(o);
}

Ref<System::String> DropdownText(const char* text)
{
    return tarnic_string_new(text);
}
} // namespace

void Dropdown::ListItem::HandlePointerEnter(Ref<PointerEventData>)
{
    Ref<EventSystem> system = EventSystem::get_current();
    system->SetSelectedGameObject(get_gameObject(), system->get_eventDataCache());
}

void Dropdown::ListItem::HandleCancel(Ref<SystemEventData>)
{
    Ref<Dropdown> dropdown = GetComponentInParent<Dropdown>();
    if (DropdownLive(dropdown))
        dropdown->Close();
}

Dropdown::Dropdown()
    : m_ChosenIndex(0), m_Options(TarnicNew<OptionList>()), m_OnValueChanged(TarnicNew<SelectionChangedEvent>()),
      m_OpenItems(TarnicNew<ListItems>()), m_TemplateReady(false)
{
}

void Dropdown::set_template(Ref<RectTransform> value)
{
    m_Template = value;
    RefreshCaption();
}

void Dropdown::set_captionLabel(Ref<Text> value)
{
    m_CaptionLabel = value;
    RefreshCaption();
}

void Dropdown::set_captionIcon(Ref<Image> value)
{
    m_CaptionIcon = value;
    RefreshCaption();
}

void Dropdown::set_itemLabel(Ref<Text> value)
{
    m_ItemLabel = value;
    RefreshCaption();
}

void Dropdown::set_itemIcon(Ref<Image> value)
{
    m_ItemIcon = value;
    RefreshCaption();
}

void Dropdown::set_options(Ref<Options> value)
{
    m_Options->set_options(value);
    RefreshCaption();
}

void Dropdown::set_value(int32_t value)
{
    const int32_t count = get_options()->get_Count();
    if (Application::get_isPlaying() && (value == m_ChosenIndex || count == 0))
        return;
    m_ChosenIndex = Mathf::Clamp(value, 0, count - 1);
    RefreshCaption();
    m_OnValueChanged->Invoke(m_ChosenIndex);
}

void Dropdown::AddOptions(Ref<Options> options)
{
    for (int32_t i = 0; i < options->get_Count(); ++i)
        get_options()->Add(options->get_Item(i));
    RefreshCaption();
}

void Dropdown::AddOptions(Ref<System::Collections::Generic::List<Ref<System::String>>> texts)
{
    for (int32_t i = 0; i < texts->get_Count(); ++i)
        get_options()->Add(TarnicNew<Option>(texts->get_Item(i)));
    RefreshCaption();
}

void Dropdown::AddOptions(Ref<System::Collections::Generic::List<Ref<Sprite>>> images)
{
    for (int32_t i = 0; i < images->get_Count(); ++i)
        get_options()->Add(TarnicNew<Option>(images->get_Item(i)));
    RefreshCaption();
}

void Dropdown::ClearOptions()
{
    get_options()->Clear();
    RefreshCaption();
}

void Dropdown::RefreshCaption()
{
    Ref<Option> option;
    Ref<Options> options = get_options();
    if (options->get_Count() > 0)
        option = options->get_Item(Mathf::Clamp(m_ChosenIndex, 0, options->get_Count() - 1));
    else
        option = TarnicNew<Option>();
    if (DropdownLive(m_CaptionLabel)) {
        Ref<System::String> text = option->get_text();
        m_CaptionLabel->set_text(text ? text : DropdownText(""));
    }
    if (DropdownLive(m_CaptionIcon)) {
        m_CaptionIcon->set_sprite(option->get_image());
        m_CaptionIcon->set_enabled(DropdownLive(m_CaptionIcon->get_sprite()));
    }
}

void Dropdown::Awake()
{
    m_FadeRunner = TarnicNew<TweenRunner<FloatTween>>();
    m_FadeRunner->Bind(this);
    if (DropdownLive(m_CaptionIcon))
        m_CaptionIcon->set_enabled(DropdownLive(m_CaptionIcon->get_sprite()));
    if (DropdownLive(m_Template))
        m_Template->get_gameObject()->SetActive(false);
}

void Dropdown::PrepareTemplate()
{
    m_TemplateReady = false;
    if (!DropdownLive(m_Template)) {
        Debug::LogError(DropdownText("Dropdown: the list template is not assigned."), this);
        return;
    }
    Ref<GameObject> templateObject = m_Template->get_gameObject();
    templateObject->SetActive(true);
    Ref<Toggle> itemToggle = m_Template->GetComponentInChildren<Toggle>();
    m_TemplateReady = true;
    if (!DropdownLive(itemToggle) || VorlaEngine::Object::op_Equality(itemToggle->get_transform(), m_Template)) {
        m_TemplateReady = false;
        Debug::LogError(DropdownText("Dropdown: the list template needs an item toggle below its own object."),
                        m_Template);
    } else if (!TarnicViewAs<RectTransform>(tarnic_codegen_is_inst(itemToggle->get_transform()->get_parent().Get(),
                                                                   RectTransform::StaticClass()))) {
        m_TemplateReady = false;
        Debug::LogError(DropdownText("Dropdown: the item toggle's parent is not a RectTransform."), m_Template);
    } else if (DropdownLive(m_ItemLabel) && !m_ItemLabel->get_transform()->IsChildOf(itemToggle->get_transform())) {
        m_TemplateReady = false;
        Debug::LogError(DropdownText("Dropdown: the item label is not below the item toggle."), m_Template);
    } else if (DropdownLive(m_ItemIcon) && !m_ItemIcon->get_transform()->IsChildOf(itemToggle->get_transform())) {
        m_TemplateReady = false;
        Debug::LogError(DropdownText("Dropdown: the item icon is not below the item toggle."), m_Template);
    }
    if (!m_TemplateReady) {
        templateObject->SetActive(false);
        return;
    }
    Ref<ListItem> item = itemToggle->get_gameObject()->AddComponent<ListItem>();
    item->set_label(m_ItemLabel);
    item->set_icon(m_ItemIcon);
    item->set_toggle(itemToggle);
    item->set_rect(TarnicCast<RectTransform>(itemToggle->get_transform().Get()));
    Ref<Canvas> canvas = GetOrAddComponent<Canvas>(templateObject);
    canvas->set_overrideSorting(true);
    canvas->set_sortingOrder(30000);
    GetOrAddComponent<GraphicRaycaster>(templateObject);
    GetOrAddComponent<CanvasGroup>(templateObject);
    templateObject->SetActive(false);
    m_TemplateReady = true;
}

void Dropdown::Open()
{
    if (!IsActive() || !AcceptsInteraction() || m_OpenList)
        return;
    if (!m_TemplateReady)
        PrepareTemplate();
    if (!m_TemplateReady)
        return;
    Ref<Canvas> root = GetComponentInParent<Canvas>();
    if (!DropdownLive(root))
        return;

    Ref<GameObject> templateObject = m_Template->get_gameObject();
    templateObject->SetActive(true);
    m_OpenList = MakeList(templateObject);
    m_OpenList->set_name(DropdownText("Dropdown list"));
    m_OpenList->SetActive(true);
    Ref<RectTransform> listRect = TarnicCast<RectTransform>(m_OpenList->get_transform().Get());
    listRect->SetParent(m_Template->get_parent(), false);

    Ref<ListItem> itemTemplate = m_OpenList->GetComponentInChildren<ListItem>();
    Ref<RectTransform> itemRect = itemTemplate->get_rect();
    Ref<RectTransform> contentRect = TarnicCast<RectTransform>(itemRect->get_parent().Get());
    itemTemplate->get_gameObject()->SetActive(true);

    const Rect contentArea = contentRect->get_rect();
    const Rect itemArea = itemRect->get_rect();
    const Vector3 itemLocal = itemRect->get_localPosition();
    const Vector2 local(itemLocal.x, itemLocal.y);
    const Vector2 offsetMin = itemArea.get_min() - contentArea.get_min() + local;
    const Vector2 offsetMax = itemArea.get_max() - contentArea.get_max() + local;
    const Vector2 itemSize = itemArea.get_size();

    m_OpenItems->Clear();
    Ref<Toggle> previous;
    Ref<Options> options = get_options();
    for (int32_t i = 0; i < options->get_Count(); ++i) {
        Ref<ListItem> item = AddListItem(options->get_Item(i), m_ChosenIndex == i, itemTemplate, m_OpenItems);
        if (!item)
            continue;
        Ref<Toggle> toggle = item->get_toggle();
        toggle->set_isChecked(m_ChosenIndex == i);
        Ref<ItemListener> listener = TarnicNew<ItemListener>();
        listener->m_Owner = this;
        listener->m_Toggle = toggle;
        toggle->get_onValueChanged()->AddListener(
            TarnicNewDelegate<Toggle::CheckChangedEvent::Action, &ItemListener::Changed>(listener));
        if (toggle->get_isChecked())
            toggle->TakeSelection();
        if (previous) {
            Navigation before = previous->get_navigation();
            before.set_mode(NavigationMode::ExplicitLinks);
            before.set_selectOnDown(toggle);
            before.set_selectOnRight(toggle);
            previous->set_navigation(before);
            Navigation own = toggle->get_navigation();
            own.set_mode(NavigationMode::ExplicitLinks);
            own.set_selectOnUp(previous);
            own.set_selectOnLeft(previous);
            toggle->set_navigation(own);
        }
        previous = toggle;
    }

    const int32_t count = m_OpenItems->get_Count();
    contentRect->set_sizeDelta(Vector2(contentRect->get_sizeDelta().x, itemSize.y * count + offsetMin.y - offsetMax.y));
    const float extra = listRect->get_rect().height - contentRect->get_rect().height;
    if (extra > 0.0f)
        listRect->set_sizeDelta(Vector2(listRect->get_sizeDelta().x, listRect->get_sizeDelta().y - extra));

    // Opens upwards or leftwards when the list would leave the root canvas.
    Ref<Array<Vector3>> corners = Array<Vector3>::New(4);
    listRect->GetWorldCorners(corners);
    Ref<RectTransform> rootRect = TarnicCast<RectTransform>(root->get_transform().Get());
    const Rect rootArea = rootRect->get_rect();
    const Matrix4x4 toRoot = rootRect->get_worldToLocalMatrix();
    for (int32_t axis = 0; axis < 2; ++axis) {
        bool outside = false;
        for (int32_t i = 0; i < 4; ++i) {
            const Vector3 p = toRoot.MultiplyPoint3x4(corners[i]);
            const float c = p.get_Item(axis);
            if (c < rootArea.get_min().get_Item(axis) || c > rootArea.get_max().get_Item(axis))
                outside = true;
        }
        if (outside)
            RectTransformUtility::FlipLayoutOnAxis(listRect, axis, false, false);
    }

    for (int32_t i = 0; i < count; ++i) {
        Ref<RectTransform> rect = m_OpenItems->get_Item(i)->get_rect();
        rect->set_anchorMin(Vector2(rect->get_anchorMin().x, 0));
        rect->set_anchorMax(Vector2(rect->get_anchorMax().x, 0));
        rect->set_anchoredPosition(Vector2(rect->get_anchoredPosition().x, offsetMin.y + itemSize.y * (count - 1 - i) +
                                                                               itemSize.y * rect->get_pivot().y));
        rect->set_sizeDelta(Vector2(rect->get_sizeDelta().x, itemSize.y));
    }

    FadeList(0.15f, 0.0f, 1.0f);
    templateObject->SetActive(false);
    itemTemplate->get_gameObject()->SetActive(false);
    m_Blocker = MakeBlocker(root);
}

Ref<Dropdown::ListItem> Dropdown::AddListItem(Ref<Option> option, bool, Ref<ListItem> itemTemplate,
                                              Ref<ListItems> items)
{
    Ref<ListItem> item = MakeItem(itemTemplate);
    item->get_rect()->SetParent(itemTemplate->get_rect()->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    Ref<System::String> name = DropdownText(("Item " + std::to_string(items->get_Count())).c_str());
    if (option->get_text())
        name = System::String::Concat(name, DropdownText(": "), option->get_text());
    item->get_gameObject()->set_name(name);
    if (DropdownLive(item->get_toggle()))
        item->get_toggle()->set_isChecked(false);
    if (DropdownLive(item->get_label()))
        item->get_label()->set_text(option->get_text());
    if (DropdownLive(item->get_icon())) {
        item->get_icon()->set_sprite(option->get_image());
        item->get_icon()->set_enabled(DropdownLive(option->get_image()));
    }
    items->Add(item);
    return item;
}

Ref<GameObject> Dropdown::MakeBlocker(Ref<Canvas> root)
{
    Ref<GameObject> blocker = TarnicNew<GameObject>(DropdownText("Blocker"));
    Ref<RectTransform> rect = blocker->AddComponent<RectTransform>();
    rect->SetParent(root->get_transform(), false);
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_sizeDelta(Vector2(0, 0));
    Ref<Canvas> canvas = blocker->AddComponent<Canvas>();
    canvas->set_overrideSorting(true);
    Ref<Canvas> listCanvas = m_OpenList->GetComponent<Canvas>();
    canvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
    canvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);
    blocker->AddComponent<GraphicRaycaster>();
    blocker->AddComponent<CanvasRenderer>(); // the image draws (and is hit) through it
    blocker->AddComponent<Image>()->set_color(Color(0, 0, 0, 0));
    blocker->AddComponent<Button>()->get_onClick()->AddListener(
        TarnicNewDelegate<EventActionOf<>, &Dropdown::Close>(this));
    return blocker;
}

void Dropdown::DisposeBlocker(Ref<GameObject> blocker)
{
    VorlaEngine::Object::Destroy(blocker);
}

Ref<GameObject> Dropdown::MakeList(Ref<GameObject> listTemplate)
{
    // Made under the template's parent, so that its graphics register with its canvas at once.
    return TarnicCast<GameObject>(
        VorlaEngine::Object::Instantiate(listTemplate, listTemplate->get_transform()->get_parent()).Get());
}

void Dropdown::DisposeList(Ref<GameObject> list)
{
    VorlaEngine::Object::Destroy(list);
}

Ref<Dropdown::ListItem> Dropdown::MakeItem(Ref<ListItem> itemTemplate)
{
    return TarnicCast<ListItem>(
        VorlaEngine::Object::Instantiate(itemTemplate, itemTemplate->get_transform()->get_parent()).Get());
}

// An inactive dropdown cannot run the delayed disposal, so it disposes at once; otherwise its
// faded list would stay and keep it from ever opening again.
void Dropdown::Close()
{
    if (m_OpenList) {
        FadeList(0.15f, 0.0f);
        if (IsActive()) {
            StartCoroutine(DisposeListAfter(0.15f));
        } else {
            for (int32_t i = 0; i < m_OpenItems->get_Count(); ++i)
                if (m_OpenItems->get_Item(i))
                    DisposeItem(m_OpenItems->get_Item(i));
            m_OpenItems->Clear();
            DisposeList(m_OpenList);
            m_OpenList = nullptr;
        }
    }
    if (m_Blocker)
        DisposeBlocker(m_Blocker);
    m_Blocker = nullptr;
    TakeSelection();
}

TarnicCoroutine Dropdown::DisposeListAfter(float delay)
{
    co_yield TarnicNew<WaitForSecondsRealtime>(delay);
    for (int32_t i = 0; i < m_OpenItems->get_Count(); ++i)
        if (m_OpenItems->get_Item(i))
            DisposeItem(m_OpenItems->get_Item(i));
    m_OpenItems->Clear();
    if (m_OpenList)
        DisposeList(m_OpenList);
    m_OpenList = nullptr;
}

void Dropdown::FadeList(float duration, float alpha)
{
    FadeList(duration, m_OpenList->GetComponent<CanvasGroup>()->get_alpha(), alpha);
}

void Dropdown::FadeList(float duration, float from, float to)
{
    if (to == from)
        return;
    FloatTween tween{};
    tween.set_duration(duration);
    tween.set_from(from);
    tween.set_to(to);
    tween.set_unscaledTime(true);
    tween.AddListener(TarnicNewDelegate<FloatTween::FloatChangedEvent::Action, &Dropdown::SetListAlpha>(this));
    m_FadeRunner->Run(tween);
}

void Dropdown::SetListAlpha(float alpha)
{
    if (DropdownLive(m_OpenList))
        m_OpenList->GetComponent<CanvasGroup>()->set_alpha(alpha);
}

void Dropdown::OnItemChosen(Ref<Toggle> toggle)
{
    if (!toggle->get_isChecked())
        toggle->set_isChecked(true);
    Ref<Transform> own = toggle->get_transform();
    Ref<Transform> parent = own->get_parent();
    int32_t index = -1;
    for (int32_t i = 0; parent && i < parent->get_childCount(); ++i)
        if (VorlaEngine::Object::op_Equality(parent->GetChild(i), own)) {
            index = i - 1; // the first child is the inactive item template
            break;
        }
    if (index < 0)
        return;
    set_value(index);
    Close();
}

} // namespace VorlaEngine::UI

using namespace VorlaEngine::UI;

TARNIC_DEFINE_CLASS(Dropdown::Option, "VorlaEngine.UI", "Option", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    b.DeclaringClass(&Dropdown::StaticClass);
    b.Field("m_Text", &Dropdown::Option::m_Text);
    b.Field("m_Image", &Dropdown::Option::m_Image);
})
TARNIC_DEFINE_CLASS(Dropdown::OptionList, "VorlaEngine.UI", "OptionList", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000);
    b.DeclaringClass(&Dropdown::StaticClass);
    b.Field("m_Options", &Dropdown::OptionList::m_Options);
})
TARNIC_DEFINE_CLASS(Dropdown::ListItem, "VorlaEngine.UI", "ListItem", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&Dropdown::StaticClass);
    b.Field("m_Label", &Dropdown::ListItem::m_Label);
    b.Field("m_Icon", &Dropdown::ListItem::m_Icon);
    b.Field("m_Rect", &Dropdown::ListItem::m_Rect);
    b.Field("m_Toggle", &Dropdown::ListItem::m_Toggle);
    TARNIC_IMPLEMENTS(b, Dropdown::ListItem, VorlaEngine::EventSystems::IPointerEnterTarget);
    TARNIC_IMPLEMENTS(b, Dropdown::ListItem, VorlaEngine::EventSystems::ICancelTarget);
})
TARNIC_DEFINE_CLASS(Dropdown::SelectionChangedEvent, "VorlaEngine.UI", "SelectionChangedEvent",
                    [](TarnicClassBuilder& b) {
                        b.TypeAttributes(0x2000);
                        b.DeclaringClass(&Dropdown::StaticClass);
                    })
TARNIC_DEFINE_CLASS(Dropdown::ItemListener, "VorlaEngine.UI", "ItemListener", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&Dropdown::StaticClass);
    b.Field("m_Owner", &Dropdown::ItemListener::m_Owner, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_Toggle", &Dropdown::ItemListener::m_Toggle, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, Dropdown::ItemListener, Changed);
})
TARNIC_DEFINE_CLASS(Dropdown, "VorlaEngine.UI", "Dropdown", [](TarnicClassBuilder& b) {
    b.Field("m_Template", &Dropdown::m_Template);
    b.Field("m_CaptionLabel", &Dropdown::m_CaptionLabel);
    b.Field("m_CaptionIcon", &Dropdown::m_CaptionIcon);
    b.Field("m_ItemLabel", &Dropdown::m_ItemLabel);
    b.Field("m_ItemIcon", &Dropdown::m_ItemIcon);
    b.Field("m_ChosenIndex", &Dropdown::m_ChosenIndex);
    b.Field("m_Options", &Dropdown::m_Options);
    b.Field("m_OnValueChanged", &Dropdown::m_OnValueChanged);
    const uint32_t hidden = kTarnicFieldPrivate | kTarnicFieldNotSerialized;
    b.Field("m_OpenList", &Dropdown::m_OpenList, hidden);
    b.Field("m_Blocker", &Dropdown::m_Blocker, hidden);
    b.Field("m_OpenItems", &Dropdown::m_OpenItems, hidden);
    b.Field("m_FadeRunner", &Dropdown::m_FadeRunner, hidden);
    b.Field("m_TemplateReady", &Dropdown::m_TemplateReady, hidden);
    TARNIC_IMPLEMENTS(b, Dropdown, VorlaEngine::EventSystems::IPointerClickTarget);
    TARNIC_IMPLEMENTS(b, Dropdown, VorlaEngine::EventSystems::ISubmitTarget);
    TARNIC_IMPLEMENTS(b, Dropdown, VorlaEngine::EventSystems::ICancelTarget);
    TARNIC_VIRTUAL_METHOD(b, Dropdown, Awake);
    TARNIC_METHOD(b, Dropdown, Open);
    TARNIC_METHOD(b, Dropdown, Close);
    TARNIC_METHOD(b, Dropdown, RefreshCaption);
    TARNIC_METHOD(b, Dropdown, SetListAlpha);
    TARNIC_METHOD(b, Dropdown, get_value);
    TARNIC_METHOD(b, Dropdown, set_value);
})
