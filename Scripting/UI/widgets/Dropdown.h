// VorlaEngine.UI.Dropdown: a selectable showing the chosen option in a caption; a click or
// submit opens a list built from an inactive template (one toggle per option, top to bottom,
// faded in above everything) with an invisible full-screen blocker behind it that closes the
// list when clicked. Choosing an item sets the value, notifies and closes. Main thread only.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/UI/core/Tweens.h"
#include "Scripting/UI/widgets/Selectable.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace VorlaEngine {
class Canvas;
class Sprite;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Image;
class Text;
class Toggle;

class Dropdown : public Selectable,
                 public virtual EventSystems::IPointerClickTarget,
                 public virtual EventSystems::ISubmitTarget,
                 public virtual EventSystems::ICancelTarget
{
    TARNIC_CLASS_WITH_CTORS(Dropdown, Selectable)
    Dropdown();

    class Option final : public System::Object
    {
        TARNIC_CLASS_WITH_CTORS(Option, System::Object)
        Option() = default;
        explicit Option(Ref<System::String> text) : m_Text(text) {}
        explicit Option(Ref<Sprite> image) : m_Image(image) {}
        Option(Ref<System::String> text, Ref<Sprite> image) : m_Text(text), m_Image(image) {}
        Ref<System::String> get_text() { return m_Text; }
        void set_text(Ref<System::String> value) { m_Text = value; }
        Ref<Sprite> get_image() { return m_Image; }
        void set_image(Ref<Sprite> value) { m_Image = value; }

        Ref<System::String> m_Text;
        Ref<Sprite> m_Image;
    };
    typedef System::Collections::Generic::List<Ref<Option>> Options;

    class OptionList final : public System::Object
    {
        TARNIC_CLASS_WITH_CTORS(OptionList, System::Object)
        OptionList() : m_Options(TarnicNew<Options>()) {}
        Ref<Options> get_options() { return m_Options; }
        void set_options(Ref<Options> value) { m_Options = value; }

        Ref<Options> m_Options;
    };

    class ListItem final : public ScriptBehaviour,
                           public virtual EventSystems::IPointerEnterTarget,
                           public virtual EventSystems::ICancelTarget
    {
        TARNIC_CLASS_WITH_CTORS(ListItem, ScriptBehaviour)
        ListItem() = default;
        Ref<Text> get_label() { return m_Label; }
        void set_label(Ref<Text> value) { m_Label = value; }
        Ref<Image> get_icon() { return m_Icon; }
        void set_icon(Ref<Image> value) { m_Icon = value; }
        Ref<RectTransform> get_rect() { return m_Rect; }
        void set_rect(Ref<RectTransform> value) { m_Rect = value; }
        Ref<Toggle> get_toggle() { return m_Toggle; }
        void set_toggle(Ref<Toggle> value) { m_Toggle = value; }
        void HandlePointerEnter(Ref<EventSystems::PointerEventData> e) override;
        void HandleCancel(Ref<EventSystems::SystemEventData> e) override;

        Ref<Text> m_Label;
        Ref<Image> m_Icon;
        Ref<RectTransform> m_Rect;
        Ref<Toggle> m_Toggle;
    };
    typedef System::Collections::Generic::List<Ref<ListItem>> ListItems;

    class SelectionChangedEvent final : public EngineEventOf<int32_t>
    {
        TARNIC_CLASS(SelectionChangedEvent, EngineEventOf<int32_t>)
    };

    // Calls the dropdown back when one item's toggle changes.
    class ItemListener final : public System::Object
    {
        TARNIC_CLASS_WITH_CTORS(ItemListener, System::Object)
        ItemListener() = default;
        void Changed(bool) { m_Owner->OnItemChosen(m_Toggle); }

        Ref<Dropdown> m_Owner;
        Ref<Toggle> m_Toggle;
    };

    Ref<RectTransform> get_template() { return m_Template; }
    void set_template(Ref<RectTransform> value);
    Ref<Text> get_captionLabel() { return m_CaptionLabel; }
    void set_captionLabel(Ref<Text> value);
    Ref<Image> get_captionIcon() { return m_CaptionIcon; }
    void set_captionIcon(Ref<Image> value);
    Ref<Text> get_itemLabel() { return m_ItemLabel; }
    void set_itemLabel(Ref<Text> value);
    Ref<Image> get_itemIcon() { return m_ItemIcon; }
    void set_itemIcon(Ref<Image> value);
    Ref<Options> get_options() { return m_Options->get_options(); }
    void set_options(Ref<Options> value);
    Ref<SelectionChangedEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(Ref<SelectionChangedEvent> value) { m_OnValueChanged = value; }
    int32_t get_value() const { return m_ChosenIndex; }
    void set_value(int32_t value);

    void AddOptions(Ref<Options> options);
    void AddOptions(Ref<System::Collections::Generic::List<Ref<System::String>>> texts);
    void AddOptions(Ref<System::Collections::Generic::List<Ref<Sprite>>> images);
    void ClearOptions();
    void Open();
    void Close();
    void RefreshCaption();
    void PrepareTemplate();

    void Awake() override;
    void HandlePointerClick(Ref<EventSystems::PointerEventData>) override { Open(); }
    void HandleSubmit(Ref<EventSystems::SystemEventData>) override { Open(); }
    void HandleCancel(Ref<EventSystems::SystemEventData>) override { Close(); }
    virtual Ref<GameObject> MakeBlocker(Ref<Canvas> root);
    virtual void DisposeBlocker(Ref<GameObject> blocker);
    virtual Ref<GameObject> MakeList(Ref<GameObject> listTemplate);
    virtual void DisposeList(Ref<GameObject> list);
    virtual Ref<ListItem> MakeItem(Ref<ListItem> itemTemplate);
    virtual void DisposeItem(Ref<ListItem>) {}

    // The object's component of type T when present and alive, else a newly added one.
    template <class T> static Ref<T> GetOrAddComponent(Ref<GameObject> gameObject)
    {
        Ref<T> found = gameObject->GetComponent<T>();
        if (!VorlaEngine::Object::op_Implicit(found))
            found = gameObject->AddComponent<T>();
        return found;
    }

    Ref<ListItem> AddListItem(Ref<Option> option, bool selected, Ref<ListItem> itemTemplate, Ref<ListItems> items);
    TarnicCoroutine DisposeListAfter(float delay);
    void FadeList(float duration, float alpha);
    void FadeList(float duration, float from, float to);
    void SetListAlpha(float alpha);
    void OnItemChosen(Ref<Toggle> toggle);

    Ref<RectTransform> m_Template;
    Ref<Text> m_CaptionLabel;
    Ref<Image> m_CaptionIcon;
    Ref<Text> m_ItemLabel;
    Ref<Image> m_ItemIcon;
    int32_t m_ChosenIndex;
    Ref<OptionList> m_Options;
    Ref<SelectionChangedEvent> m_OnValueChanged;
    Ref<GameObject> m_OpenList;
    Ref<GameObject> m_Blocker;
    Ref<ListItems> m_OpenItems;
    Ref<TweenRunner<FloatTween>> m_FadeRunner;
    bool m_TemplateReady;
};

} // namespace VorlaEngine::UI
