#include "Scripting/UI/widgets/Selectable.h"

#include <limits>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/animation/Animator.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace VorlaEngine::UI {

using namespace VorlaEngine::EventSystems;

namespace {
Color FromBytes(int r, int g, int b, int a)
{
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}
} // namespace

bool Selectable::SameObject(Ref<VorlaEngine::Object> a, Ref<VorlaEngine::Object> b)
{
    return VorlaEngine::Object::op_Equality(a, b);
}

bool Selectable::IsLiveObject(Ref<VorlaEngine::Object> o)
{
    return VorlaEngine::Object::op_Implicit(o);
}

ColorBlock ColorBlock::get_defaults()
{
    ColorBlock block;
    block.m_NormalColor = FromBytes(255, 255, 255, 255);
    block.m_HighlightedColor = FromBytes(245, 245, 245, 255);
    block.m_PressedColor = FromBytes(200, 200, 200, 255);
    block.m_DisabledColor = FromBytes(200, 200, 200, 128);
    block.m_TintScale = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

bool ColorBlock::Equals(const ColorBlock& other) const
{
    return m_NormalColor == other.m_NormalColor && m_HighlightedColor == other.m_HighlightedColor &&
           m_PressedColor == other.m_PressedColor && m_DisabledColor == other.m_DisabledColor &&
           m_TintScale == other.m_TintScale && m_FadeDuration == other.m_FadeDuration;
}

bool SpriteState::Equals(const SpriteState& other) const
{
    return Selectable::SameObject(m_HighlightedSprite, other.m_HighlightedSprite) &&
           Selectable::SameObject(m_PressedSprite, other.m_PressedSprite) &&
           Selectable::SameObject(m_DisabledSprite, other.m_DisabledSprite);
}

Navigation Navigation::get_defaults()
{
    Navigation navigation;
    navigation.m_Mode = NavigationMode::BothAuto;
    return navigation;
}

bool Navigation::Equals(const Navigation& other) const
{
    return m_Mode == other.m_Mode && Selectable::SameObject(m_SelectOnUp, other.m_SelectOnUp) &&
           Selectable::SameObject(m_SelectOnDown, other.m_SelectOnDown) &&
           Selectable::SameObject(m_SelectOnLeft, other.m_SelectOnLeft) &&
           Selectable::SameObject(m_SelectOnRight, other.m_SelectOnRight);
}

AnimatorTriggerNames::AnimatorTriggerNames()
    : m_NormalTrigger(tarnic_string_new("Normal")), m_HighlightedTrigger(tarnic_string_new("Highlighted")),
      m_PressedTrigger(tarnic_string_new("Pressed")), m_DisabledTrigger(tarnic_string_new("Disabled"))
{
}

Selectable::Selectable()
    : m_Navigation(Navigation::get_defaults()), m_Transition(TransitionKind::TintColors),
      m_Colors(ColorBlock::get_defaults()), m_AnimationTriggers(TarnicNew<AnimatorTriggerNames>()),
      m_Interactable(true), m_CanvasGroupsAllow(true), m_CurrentState(VisualState::Normal),
      m_GroupScratch(TarnicNew<System::Collections::Generic::List<Ref<CanvasGroup>>>()), m_PointerInside(false),
      m_PointerHeld(false), m_HasFocus(false)
{
}

Selectable::Statics& Selectable::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void Selectable::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_EnabledSelectables = TarnicNew<SelectableList>();
}

// Records compare by their own equality; only a change re-applies the state.
void Selectable::set_navigation(Navigation value)
{
    if (m_Navigation.Equals(value))
        return;
    m_Navigation = value;
    OnPropertyChanged();
}

void Selectable::set_transition(TransitionKind value)
{
    if (SetPropertyUtility::SetStruct(m_Transition, value))
        OnPropertyChanged();
}

void Selectable::set_colors(ColorBlock value)
{
    if (m_Colors.Equals(value))
        return;
    m_Colors = value;
    OnPropertyChanged();
}

void Selectable::set_spriteState(SpriteState value)
{
    if (m_SpriteState.Equals(value))
        return;
    m_SpriteState = value;
    OnPropertyChanged();
}

void Selectable::set_animationTriggers(Ref<AnimatorTriggerNames> value)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, value))
        OnPropertyChanged();
}

void Selectable::set_tintTarget(Ref<Graphic> value)
{
    if (SetPropertyUtility::SetClass(m_TintTarget, value))
        OnPropertyChanged();
}

void Selectable::set_canInteract(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_Interactable, value))
        return;
    if (!value) {
        Ref<EventSystem> system = EventSystem::get_current();
        if (IsLiveObject(system) && SameObject(system->get_currentSelectedGameObject(), get_gameObject()))
            system->SetSelectedGameObject(nullptr);
    }
    OnPropertyChanged();
}

Ref<Animator> Selectable::get_animator()
{
    return GetComponent<Animator>();
}

void Selectable::Awake()
{
    if (!IsLiveObject(m_TintTarget))
        m_TintTarget = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    UIComponent::OnEnable();
    get_enabledSelectables()->Add(this);
    m_CurrentState = m_HasFocus ? VisualState::Highlighted : VisualState::Normal;
    ApplyCurrentState(true);
}

void Selectable::OnDisable()
{
    get_enabledSelectables()->Remove(this);
    ResetVisualStateImmediately();
    UIComponent::OnDisable();
}

void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    for (Ref<Transform> t = get_transform(); IsLiveObject(t); t = t->get_parent()) {
        t->GetComponents<CanvasGroup>(m_GroupScratch);
        bool stop = false;
        const int32_t count = m_GroupScratch->get_Count();
        for (int32_t i = 0; i < count; ++i) {
            Ref<CanvasGroup> group = m_GroupScratch->get_Item(i);
            if (!group->get_interactable()) {
                allow = false;
                stop = true;
            }
            if (group->get_ignoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
    }
    if (allow != m_CanvasGroupsAllow) {
        m_CanvasGroupsAllow = allow;
        OnPropertyChanged();
    }
}

void Selectable::OnDidApplyAnimationProperties()
{
    OnPropertyChanged();
}

void Selectable::ResetVisualStateImmediately()
{
    m_PointerInside = false;
    m_PointerHeld = false;
    m_HasFocus = false;
    switch (m_Transition) {
    case TransitionKind::TintColors:
        TintTo(Color(1.0f, 1.0f, 1.0f, 1.0f), true);
        break;
    case TransitionKind::SwapSprites:
        ShowSprite(nullptr);
        break;
    case TransitionKind::AnimatorTriggers:
        FireAnimatorTrigger(m_AnimationTriggers ? m_AnimationTriggers->m_NormalTrigger : nullptr);
        break;
    default:
        break;
    }
}

void Selectable::ApplyVisualState(VisualState state, bool instant)
{
    Color color(0.0f, 0.0f, 0.0f, 1.0f);
    Ref<Sprite> sprite;
    Ref<System::String> trigger = tarnic_string_new("");
    // A missing trigger-name record fires nothing.
    Ref<AnimatorTriggerNames> names = m_AnimationTriggers;
    switch (state) {
    case VisualState::Normal:
        color = m_Colors.m_NormalColor;
        trigger = names ? names->m_NormalTrigger : nullptr;
        break;
    case VisualState::Highlighted:
        color = m_Colors.m_HighlightedColor;
        sprite = m_SpriteState.m_HighlightedSprite;
        trigger = names ? names->m_HighlightedTrigger : nullptr;
        break;
    case VisualState::Pressed:
        color = m_Colors.m_PressedColor;
        sprite = m_SpriteState.m_PressedSprite;
        trigger = names ? names->m_PressedTrigger : nullptr;
        break;
    case VisualState::Disabled:
        color = m_Colors.m_DisabledColor;
        sprite = m_SpriteState.m_DisabledSprite;
        trigger = names ? names->m_DisabledTrigger : nullptr;
        break;
    }
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (m_Transition) {
    case TransitionKind::TintColors:
        TintTo(color * m_Colors.m_TintScale, instant);
        break;
    case TransitionKind::SwapSprites:
        ShowSprite(sprite);
        break;
    case TransitionKind::AnimatorTriggers:
        FireAnimatorTrigger(trigger);
        break;
    default:
        break;
    }
}

Ref<Selectable> Selectable::NeighbourLeft()
{
    if (m_Navigation.m_Mode == NavigationMode::ExplicitLinks)
        return m_Navigation.m_SelectOnLeft;
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 1) != 0)
        return FindNeighbour(Quaternion::op_Multiply(get_transform()->get_rotation(), Vector3(-1, 0, 0)));
    return nullptr;
}

Ref<Selectable> Selectable::NeighbourRight()
{
    if (m_Navigation.m_Mode == NavigationMode::ExplicitLinks)
        return m_Navigation.m_SelectOnRight;
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 1) != 0)
        return FindNeighbour(Quaternion::op_Multiply(get_transform()->get_rotation(), Vector3(1, 0, 0)));
    return nullptr;
}

Ref<Selectable> Selectable::NeighbourUp()
{
    if (m_Navigation.m_Mode == NavigationMode::ExplicitLinks)
        return m_Navigation.m_SelectOnUp;
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 2) != 0)
        return FindNeighbour(Quaternion::op_Multiply(get_transform()->get_rotation(), Vector3(0, 1, 0)));
    return nullptr;
}

Ref<Selectable> Selectable::NeighbourDown()
{
    if (m_Navigation.m_Mode == NavigationMode::ExplicitLinks)
        return m_Navigation.m_SelectOnDown;
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 2) != 0)
        return FindNeighbour(Quaternion::op_Multiply(get_transform()->get_rotation(), Vector3(0, -1, 0)));
    return nullptr;
}

void Selectable::HandleMove(Ref<MoveEventData> e)
{
    switch (e->get_moveDir()) {
    case NavDirection::Left:
        MoveSelectionTo(e, NeighbourLeft());
        break;
    case NavDirection::Up:
        MoveSelectionTo(e, NeighbourUp());
        break;
    case NavDirection::Right:
        MoveSelectionTo(e, NeighbourRight());
        break;
    case NavDirection::Down:
        MoveSelectionTo(e, NeighbourDown());
        break;
    default:
        break;
    }
}

void Selectable::HandlePointerDown(Ref<PointerEventData> e)
{
    if (e->get_button() != PointerButton::Left)
        return;
    Ref<EventSystem> system = EventSystem::get_current();
    if (AcceptsInteraction() && m_Navigation.m_Mode != NavigationMode::Off && IsLiveObject(system))
        system->SetSelectedGameObject(get_gameObject(), e);
    m_PointerHeld = true;
    RefreshState(e);
}

void Selectable::HandlePointerUp(Ref<PointerEventData> e)
{
    if (e->get_button() != PointerButton::Left)
        return;
    m_PointerHeld = false;
    RefreshState(e);
}

void Selectable::HandlePointerEnter(Ref<PointerEventData> e)
{
    m_PointerInside = true;
    RefreshState(e);
}

void Selectable::HandlePointerExit(Ref<PointerEventData> e)
{
    m_PointerInside = false;
    RefreshState(e);
}

void Selectable::HandleSelect(Ref<SystemEventData> e)
{
    m_HasFocus = true;
    RefreshState(e);
}

void Selectable::HandleDeselect(Ref<SystemEventData> e)
{
    m_HasFocus = false;
    RefreshState(e);
}

void Selectable::TakeSelection()
{
    Ref<EventSystem> system = EventSystem::get_current();
    if (!IsLiveObject(system) || system->get_isSelecting())
        return;
    system->SetSelectedGameObject(get_gameObject());
}

Ref<Selectable> Selectable::FindNeighbour(Vector3 direction)
{
    direction = direction.get_normalized();
    Ref<Transform> transform = get_transform();
    const Vector3 local = Quaternion::op_Multiply(Quaternion::Inverse(transform->get_rotation()), direction);
    Ref<RectTransform> ownRect(
        static_cast<RectTransform*>(tarnic_codegen_is_inst(transform.Get(), RectTransform::StaticClass())));
    const Vector3 origin = transform->TransformPoint(EdgePointToward(ownRect, Vector2(local.x, local.y)));
    Ref<Selectable> best;
    float bestScore = -std::numeric_limits<float>::infinity();
    Ref<SelectableList> list = get_enabledSelectables();
    for (int32_t i = 0; i < list->get_Count(); ++i) {
        Ref<Selectable> s = list->get_Item(i);
        if (SameObject(s, this) || !IsLiveObject(s))
            continue;
        if (!s->AcceptsInteraction() || s->m_Navigation.m_Mode == NavigationMode::Off)
            continue;
        Ref<Transform> other = s->get_transform();
        auto* otherRect =
            static_cast<RectTransform*>(tarnic_codegen_is_inst(other.Get(), RectTransform::StaticClass()));
        Vector3 centre(0, 0, 0);
        if (otherRect != nullptr) {
            const Vector2 c = otherRect->get_rect().get_center();
            centre = Vector3(c.x, c.y, 0);
        }
        const Vector3 v = other->TransformPoint(centre) - origin;
        const float d = Vector3::Dot(direction, v);
        if (d <= 0.0f)
            continue;
        const float score = d / v.get_sqrMagnitude();
        if (score > bestScore) {
            best = s;
            bestScore = score;
        }
    }
    return best;
}

Vector3 Selectable::EdgePointToward(Ref<RectTransform> rect, Vector2 direction)
{
    if (!rect)
        return Vector3(0, 0, 0);
    if (direction.x != 0.0f || direction.y != 0.0f)
        direction = direction / std::max(std::fabs(direction.x), std::fabs(direction.y));
    const Rect r = rect->get_rect();
    const Vector2 point = r.get_center() + Vector2::Scale(r.get_size(), direction * 0.5f);
    return Vector3(point.x, point.y, 0);
}

void Selectable::MoveSelectionTo(Ref<MoveEventData> e, Ref<Selectable> target)
{
    if (IsLiveObject(target) && target->IsActive())
        e->set_selectedObject(target->get_gameObject());
}

void Selectable::TintTo(Color color, bool instant)
{
    if (!IsLiveObject(m_TintTarget))
        return;
    m_TintTarget->CrossFadeColor(color, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

Ref<Image> Selectable::get_tintImage()
{
    return Ref<Image>(static_cast<Image*>(tarnic_codegen_is_inst(m_TintTarget.Get(), Image::StaticClass())));
}

void Selectable::set_tintImage(Ref<Image> value)
{
    m_TintTarget = value;
}

void Selectable::ShowSprite(Ref<Sprite> sprite)
{
    Ref<Image> image = get_tintImage();
    if (!image)
        return;
    image->set_overrideSprite(sprite);
}

void Selectable::FireAnimatorTrigger(Ref<System::String> name)
{
    Ref<Animator> animator = get_animator();
    if (!IsLiveObject(animator) || !animator->get_isActiveAndEnabled() ||
        !IsLiveObject(animator->get_runtimeAnimatorController()))
        return;
    if (!name || name->get_Length() == 0)
        return;
    Ref<AnimatorTriggerNames> names = m_AnimationTriggers;
    if (names) {
        animator->ResetTrigger(names->m_NormalTrigger);
        animator->ResetTrigger(names->m_PressedTrigger);
        animator->ResetTrigger(names->m_HighlightedTrigger);
        animator->ResetTrigger(names->m_DisabledTrigger);
    }
    animator->SetTrigger(name);
}

bool Selectable::IsHeldDown()
{
    return IsActive() && m_PointerInside && m_PointerHeld;
}

bool Selectable::ShouldHighlight(Ref<SystemEventData> e)
{
    if (!IsActive() || IsHeldDown())
        return false;
    auto* pointer = static_cast<PointerEventData*>(tarnic_codegen_is_inst(e.Get(), PointerEventData::StaticClass()));
    if (pointer == nullptr)
        return m_HasFocus || m_PointerInside;
    if (m_HasFocus)
        return true;
    Ref<VorlaEngine::GameObject> press = pointer->get_pointerPress();
    if (m_PointerHeld && !m_PointerInside)
        return SameObject(press, get_gameObject());
    if (!m_PointerHeld && m_PointerInside)
        return SameObject(press, get_gameObject()) || !IsLiveObject(press);
    return false;
}

void Selectable::RecomputeState(Ref<SystemEventData> e)
{
    if (IsHeldDown())
        m_CurrentState = VisualState::Pressed;
    else if (ShouldHighlight(e))
        m_CurrentState = VisualState::Highlighted;
    else
        m_CurrentState = VisualState::Normal;
}

void Selectable::RefreshState(Ref<SystemEventData> e)
{
    if (!IsActive() || !AcceptsInteraction())
        return;
    RecomputeState(e);
    ApplyCurrentState(false);
}

void Selectable::ApplyCurrentState(bool instant)
{
    VisualState state = m_CurrentState;
    if (IsActive() && !AcceptsInteraction())
        state = VisualState::Disabled;
    ApplyVisualState(state, instant);
}

} // namespace VorlaEngine::UI

using namespace VorlaEngine::UI;

// A former storage key of a field (the attribute's factory takes no captures).
#define VORLA_FORMER_KEY(b, field, former)                                                                             \
    (b).FieldAttribute(                                                                                                \
        field, &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, []() -> TarnicObject* {        \
            return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(tarnic_string_new(former));    \
        })

TARNIC_DEFINE_ENUM(NavigationMode, "VorlaEngine.UI", "NavigationMode", TARNIC_ENUM_VALUE(NavigationMode, Off),
                   TARNIC_ENUM_VALUE(NavigationMode, HorizontalAuto), TARNIC_ENUM_VALUE(NavigationMode, VerticalAuto),
                   TARNIC_ENUM_VALUE(NavigationMode, BothAuto), TARNIC_ENUM_VALUE(NavigationMode, ExplicitLinks))
TARNIC_DEFINE_ENUM(Selectable::TransitionKind, "VorlaEngine.UI", "Selectable/TransitionKind",
                   TARNIC_ENUM_VALUE(Selectable::TransitionKind, None),
                   TARNIC_ENUM_VALUE(Selectable::TransitionKind, TintColors),
                   TARNIC_ENUM_VALUE(Selectable::TransitionKind, SwapSprites),
                   TARNIC_ENUM_VALUE(Selectable::TransitionKind, AnimatorTriggers))
TARNIC_DEFINE_ENUM(Selectable::VisualState, "VorlaEngine.UI", "Selectable/VisualState",
                   TARNIC_ENUM_VALUE(Selectable::VisualState, Normal),
                   TARNIC_ENUM_VALUE(Selectable::VisualState, Highlighted),
                   TARNIC_ENUM_VALUE(Selectable::VisualState, Pressed),
                   TARNIC_ENUM_VALUE(Selectable::VisualState, Disabled))

TARNIC_DEFINE_STRUCT(ColorBlock, "VorlaEngine.UI", "ColorBlock", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, ColorBlock, m_NormalColor);
    TARNIC_STRUCT_FIELD(b, ColorBlock, m_HighlightedColor);
    TARNIC_STRUCT_FIELD(b, ColorBlock, m_PressedColor);
    TARNIC_STRUCT_FIELD(b, ColorBlock, m_DisabledColor);
    TARNIC_STRUCT_FIELD(b, ColorBlock, m_TintScale);
    TARNIC_STRUCT_FIELD(b, ColorBlock, m_FadeDuration);
})
TARNIC_DEFINE_STRUCT(SpriteState, "VorlaEngine.UI", "SpriteState", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, SpriteState, m_HighlightedSprite);
    TARNIC_STRUCT_FIELD(b, SpriteState, m_PressedSprite);
    TARNIC_STRUCT_FIELD(b, SpriteState, m_DisabledSprite);
})
TARNIC_DEFINE_STRUCT(Navigation, "VorlaEngine.UI", "Navigation", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Navigation, m_Mode);
    TARNIC_STRUCT_FIELD(b, Navigation, m_SelectOnUp);
    TARNIC_STRUCT_FIELD(b, Navigation, m_SelectOnDown);
    TARNIC_STRUCT_FIELD(b, Navigation, m_SelectOnLeft);
    TARNIC_STRUCT_FIELD(b, Navigation, m_SelectOnRight);
})
TARNIC_DEFINE_CLASS(AnimatorTriggerNames, "VorlaEngine.UI", "AnimatorTriggerNames", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    b.Field("m_NormalTrigger", &AnimatorTriggerNames::m_NormalTrigger);
    b.Field("m_HighlightedTrigger", &AnimatorTriggerNames::m_HighlightedTrigger);
    b.Field("m_PressedTrigger", &AnimatorTriggerNames::m_PressedTrigger);
    b.Field("m_DisabledTrigger", &AnimatorTriggerNames::m_DisabledTrigger);
    VORLA_FORMER_KEY(b, "m_NormalTrigger", "normalTrigger");
    VORLA_FORMER_KEY(b, "m_HighlightedTrigger", "highlightedTrigger");
    VORLA_FORMER_KEY(b, "m_PressedTrigger", "pressedTrigger");
    VORLA_FORMER_KEY(b, "m_DisabledTrigger", "disabledTrigger");
})
TARNIC_DEFINE_CLASS(Selectable, "VorlaEngine.UI", "Selectable", [](TarnicClassBuilder& b) {
    b.Field("m_Navigation", &Selectable::m_Navigation);
    b.Field("m_Transition", &Selectable::m_Transition);
    b.Field("m_Colors", &Selectable::m_Colors);
    b.Field("m_SpriteState", &Selectable::m_SpriteState);
    b.Field("m_AnimationTriggers", &Selectable::m_AnimationTriggers);
    b.Field("m_Interactable", &Selectable::m_Interactable);
    b.Field("m_TintTarget", &Selectable::m_TintTarget);
    VORLA_FORMER_KEY(b, "m_Navigation", "navigation");
    VORLA_FORMER_KEY(b, "m_Transition", "transition");
    VORLA_FORMER_KEY(b, "m_Colors", "colors");
    VORLA_FORMER_KEY(b, "m_SpriteState", "spriteState");
    VORLA_FORMER_KEY(b, "m_AnimationTriggers", "animationTriggers");
    VORLA_FORMER_KEY(b, "m_TintTarget", "m_HighlightGraphic");
    VORLA_FORMER_KEY(b, "m_TintTarget", "highlightGraphic");
    b.Field("m_CanvasGroupsAllow", &Selectable::m_CanvasGroupsAllow, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_CurrentState", &Selectable::m_CurrentState, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_GroupScratch", &Selectable::m_GroupScratch, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_PointerInside", &Selectable::m_PointerInside, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_PointerHeld", &Selectable::m_PointerHeld, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_HasFocus", &Selectable::m_HasFocus, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Statics<Selectable::Statics>();
    TARNIC_STATIC_FIELD(b, Selectable::Statics, s_EnabledSelectables, kTarnicFieldPrivate);
    b.StaticConstructor(&Selectable::StaticConstructor);
    TARNIC_IMPLEMENTS(b, Selectable, VorlaEngine::EventSystems::IMoveTarget);
    TARNIC_IMPLEMENTS(b, Selectable, VorlaEngine::EventSystems::IPointerDownTarget);
    TARNIC_IMPLEMENTS(b, Selectable, VorlaEngine::EventSystems::IPointerUpTarget);
    TARNIC_IMPLEMENTS(b, Selectable, VorlaEngine::EventSystems::IPointerEnterTarget);
    TARNIC_IMPLEMENTS(b, Selectable, VorlaEngine::EventSystems::IPointerExitTarget);
    TARNIC_IMPLEMENTS(b, Selectable, VorlaEngine::EventSystems::ISelectTarget);
    TARNIC_IMPLEMENTS(b, Selectable, VorlaEngine::EventSystems::IDeselectTarget);
})
