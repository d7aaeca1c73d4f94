#include "Scripting/UI/core/LayoutSizeQuery.h"

#include <climits>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/ActiveLayoutComponents.h"
#include "Scripting/UI/core/LayoutInterfaces.h"

namespace VorlaEngine::UI {

LayoutSizeQuery::Statics& LayoutSizeQuery::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void LayoutSizeQuery::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    TarnicClass* klass = StaticClass();
    s.minWidth = TarnicNewStaticDelegate<Selector, &LayoutSizeQuery::SelectMinWidth>(klass);
    s.preferredWidth = TarnicNewStaticDelegate<Selector, &LayoutSizeQuery::SelectPreferredWidth>(klass);
    s.flexibleWidth = TarnicNewStaticDelegate<Selector, &LayoutSizeQuery::SelectFlexibleWidth>(klass);
    s.minHeight = TarnicNewStaticDelegate<Selector, &LayoutSizeQuery::SelectMinHeight>(klass);
    s.preferredHeight = TarnicNewStaticDelegate<Selector, &LayoutSizeQuery::SelectPreferredHeight>(klass);
    s.flexibleHeight = TarnicNewStaticDelegate<Selector, &LayoutSizeQuery::SelectFlexibleHeight>(klass);
}

float LayoutSizeQuery::SelectMinWidth(Ref<ILayoutSizeSource> e)
{
    return e->get_minWidth();
}
float LayoutSizeQuery::SelectPreferredWidth(Ref<ILayoutSizeSource> e)
{
    return e->get_preferredWidth();
}
float LayoutSizeQuery::SelectFlexibleWidth(Ref<ILayoutSizeSource> e)
{
    return e->get_flexibleWidth();
}
float LayoutSizeQuery::SelectMinHeight(Ref<ILayoutSizeSource> e)
{
    return e->get_minHeight();
}
float LayoutSizeQuery::SelectPreferredHeight(Ref<ILayoutSizeSource> e)
{
    return e->get_preferredHeight();
}
float LayoutSizeQuery::SelectFlexibleHeight(Ref<ILayoutSizeSource> e)
{
    return e->get_flexibleHeight();
}

float LayoutSizeQuery::MinSizeOf(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? MinWidthOf(rect) : MinHeightOf(rect);
}
float LayoutSizeQuery::PreferredSizeOf(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? PreferredWidthOf(rect) : PreferredHeightOf(rect);
}
float LayoutSizeQuery::FlexibleSizeOf(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? FlexibleWidthOf(rect) : FlexibleHeightOf(rect);
}

float LayoutSizeQuery::MinWidthOf(Ref<RectTransform> rect)
{
    return ResolveLayoutValue(rect, GetStatics().minWidth, 0.0f);
}
float LayoutSizeQuery::PreferredWidthOf(Ref<RectTransform> rect)
{
    Statics& s = GetStatics();
    const float minimum = ResolveLayoutValue(rect, s.minWidth, 0.0f);
    const float preferred = ResolveLayoutValue(rect, s.preferredWidth, 0.0f);
    return minimum > preferred ? minimum : preferred;
}
float LayoutSizeQuery::FlexibleWidthOf(Ref<RectTransform> rect)
{
    return ResolveLayoutValue(rect, GetStatics().flexibleWidth, 0.0f);
}
float LayoutSizeQuery::MinHeightOf(Ref<RectTransform> rect)
{
    return ResolveLayoutValue(rect, GetStatics().minHeight, 0.0f);
}
float LayoutSizeQuery::PreferredHeightOf(Ref<RectTransform> rect)
{
    Statics& s = GetStatics();
    const float minimum = ResolveLayoutValue(rect, s.minHeight, 0.0f);
    const float preferred = ResolveLayoutValue(rect, s.preferredHeight, 0.0f);
    return minimum > preferred ? minimum : preferred;
}
float LayoutSizeQuery::FlexibleHeightOf(Ref<RectTransform> rect)
{
    return ResolveLayoutValue(rect, GetStatics().flexibleHeight, 0.0f);
}

float LayoutSizeQuery::ResolveLayoutValue(Ref<RectTransform> rect, Ref<Selector> selector, float defaultValue)
{
    Ref<ILayoutSizeSource> source;
    return ResolveLayoutValue(rect, selector, defaultValue, source);
}

float LayoutSizeQuery::ResolveLayoutValue(Ref<RectTransform> rect, Ref<Selector> selector, float defaultValue,
                                          Ref<ILayoutSizeSource>& source)
{
    source = nullptr;
    if (!Object::op_Implicit(rect))
        return 0.0f;
    Ref<System::Collections::Generic::List<Ref<ILayoutSizeSource>>> sources =
        TakeActiveComponents<ILayoutSizeSource>(rect);
    float result = defaultValue;
    int32_t bestPriority = INT32_MIN;
    for (int32_t i = 0; i < sources->get_Count(); ++i) {
        Ref<ILayoutSizeSource> candidate = sources->get_Item(i);
        const int32_t priority = candidate->get_layoutPriority();
        if (priority < bestPriority)
            continue;
        const float value = selector->Invoke(candidate);
        if (!(value >= 0.0f))
            continue;
        if (priority > bestPriority || value > result) {
            result = value;
            bestPriority = priority;
            source = candidate;
        }
    }
    ListPool<Ref<ILayoutSizeSource>>::Release(sources);
    return result;
}

namespace {

// One value's choice among the sources, as ResolveLayoutValue makes it: the highest priority
// wins, then the largest value; negative (and NaN) values take no part.
struct LayoutChoice
{
    float value = 0.0f;
    int32_t priority = INT32_MIN;

    bool Asks(int32_t p) const { return p >= priority; }
    void Offer(int32_t p, float v)
    {
        if (!(v >= 0.0f))
            return;
        if (p > priority || v > value) {
            value = v;
            priority = p;
        }
    }
};

} // namespace

void LayoutSizeQuery::SizesOf(Ref<RectTransform> rect, int32_t axis, float& min, float& preferred, float& flexible)
{
    min = preferred = flexible = 0.0f;
    if (!Object::op_Implicit(rect))
        return;
    Ref<System::Collections::Generic::List<Ref<ILayoutSizeSource>>> sources =
        TakeActiveComponents<ILayoutSizeSource>(rect);
    LayoutChoice minimum, wanted, stretch;
    for (int32_t i = 0; i < sources->get_Count(); ++i) {
        Ref<ILayoutSizeSource> candidate = sources->get_Item(i);
        const int32_t priority = candidate->get_layoutPriority();
        if (minimum.Asks(priority))
            minimum.Offer(priority, axis == 0 ? candidate->get_minWidth() : candidate->get_minHeight());
        if (wanted.Asks(priority))
            wanted.Offer(priority, axis == 0 ? candidate->get_preferredWidth() : candidate->get_preferredHeight());
        if (stretch.Asks(priority))
            stretch.Offer(priority, axis == 0 ? candidate->get_flexibleWidth() : candidate->get_flexibleHeight());
    }
    ListPool<Ref<ILayoutSizeSource>>::Release(sources);
    min = minimum.value;
    preferred = minimum.value > wanted.value ? minimum.value : wanted.value;
    flexible = stretch.value;
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::LayoutSizeQuery;

TARNIC_DEFINE_CLASS(LayoutSizeQuery::Selector, "VorlaEngine.UI", "LayoutSizeSelector",
                    [](TarnicClassBuilder& b) { TarnicDelegateMembers<LayoutSizeQuery::Selector>(b); })
TARNIC_DEFINE_CLASS(LayoutSizeQuery, "VorlaEngine.UI", "LayoutSizeQuery", [](TarnicClassBuilder& b) {
    b.Statics<LayoutSizeQuery::Statics>();
    TARNIC_STATIC_FIELD(b, LayoutSizeQuery::Statics, minWidth, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, LayoutSizeQuery::Statics, preferredWidth, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, LayoutSizeQuery::Statics, flexibleWidth, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, LayoutSizeQuery::Statics, minHeight, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, LayoutSizeQuery::Statics, preferredHeight, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, LayoutSizeQuery::Statics, flexibleHeight, kTarnicFieldPrivate);
    b.StaticConstructor(&LayoutSizeQuery::StaticConstructor);
    TARNIC_METHOD(b, LayoutSizeQuery, MinSizeOf);
    TARNIC_METHOD(b, LayoutSizeQuery, PreferredSizeOf);
    TARNIC_METHOD(b, LayoutSizeQuery, FlexibleSizeOf);
    TARNIC_METHOD(b, LayoutSizeQuery, MinWidthOf);
    TARNIC_METHOD(b, LayoutSizeQuery, PreferredWidthOf);
    TARNIC_METHOD(b, LayoutSizeQuery, FlexibleWidthOf);
    TARNIC_METHOD(b, LayoutSizeQuery, MinHeightOf);
    TARNIC_METHOD(b, LayoutSizeQuery, PreferredHeightOf);
    TARNIC_METHOD(b, LayoutSizeQuery, FlexibleHeightOf);
    TARNIC_METHOD(b, LayoutSizeQuery, SelectMinWidth);
    TARNIC_METHOD(b, LayoutSizeQuery, SelectPreferredWidth);
    TARNIC_METHOD(b, LayoutSizeQuery, SelectFlexibleWidth);
    TARNIC_METHOD(b, LayoutSizeQuery, SelectMinHeight);
    TARNIC_METHOD(b, LayoutSizeQuery, SelectPreferredHeight);
    TARNIC_METHOD(b, LayoutSizeQuery, SelectFlexibleHeight);
})
