#include "Scripting/VorlaEngine/IMGUI/GUILayoutGroup.h"

#include <string>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/text/SystemMath.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/IMGUI/GUILayoutUtility.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace VorlaEngine {

namespace {

// Nearest whole number, halves to the even neighbour.
float Round(float value)
{
    return static_cast<float>(System::Math::Round(static_cast<double>(value)));
}

// A scrolled axis asks for at most 32 units, unless limits were given before the pass.
void LimitScrolled(float& minSize, float& maxSize, int32_t& stretch, float givenMin, float givenMax)
{
    if (minSize > 32)
        minSize = 32;
    if (givenMin != 0.0f)
        minSize = givenMin;
    if (givenMax != 0.0f) {
        maxSize = givenMax;
        stretch = 0;
    }
}

bool IsNone(const Ref<GUIStyle>& style)
{
    return style.Get() == GUIStyle::get_none().Get();
}

} // namespace

GUILayoutGroup::GUILayoutGroup()
{
    entries = TarnicNew<System::Collections::Generic::List<Ref<GUILayoutEntry>>>();
    isVertical = true;
    resetCoords = false;
    spacing = 0;
    isWindow = false;
    windowID = -1;
    cursor = 0;
    stretchableCountX = 100;
    stretchableCountY = 100;
    heightOptionGiven = false;
    widthOptionGiven = false;
    childMinWidth = 100;
    childMaxWidth = 100;
    childMinHeight = 100;
    childMaxHeight = 100;
    groupMargin = TarnicNew<RectOffset>();
    Construct(0, 0, 0, 0, GUIStyle::get_none());
}

bool GUILayoutGroup::IsSpace(GUILayoutEntry& child)
{
    return child.style.Get() == GUILayoutUtility::get_spaceStyle().Get();
}

Ref<GUILayoutEntry> GUILayoutGroup::GetNext()
{
    const int32_t count = entries->get_Count();
    if (cursor < count)
        return entries->get_Item(cursor++);
    const std::string message = "Getting control " + std::to_string(cursor) + "'s position in a group with only " +
                                std::to_string(count) + " controls when doing event type " +
                                std::to_string(Event::get_current()->get_rawType()) +
                                ": more rects were asked for than the layout event reserved; aborting";
    tarnic_raise_new_exception(System::ArgumentException::StaticClass(), message.c_str());
    return nullptr;
}

void GUILayoutGroup::ApplyOptions(Ref<GUILayoutOptionArray> options)
{
    if (!options)
        return;
    GUILayoutEntry::ApplyOptions(options);
    for (int32_t i = 0; i < options->GetLength(); ++i) {
        Ref<GUILayoutOption> option = options[i];
        switch (option->kind) {
        case GUILayoutOptionKind::fixedWidth:
        case GUILayoutOptionKind::minWidth:
        case GUILayoutOptionKind::maxWidth:
            widthOptionGiven = true;
            break;
        case GUILayoutOptionKind::fixedHeight:
        case GUILayoutOptionKind::minHeight:
        case GUILayoutOptionKind::maxHeight:
            heightOptionGiven = true;
            break;
        case GUILayoutOptionKind::spacing:
            spacing = static_cast<float>(TarnicUnbox<int32_t>(option->value.Get()));
            break;
        default:
            break;
        }
    }
}

void GUILayoutGroup::ApplyStyleSettings(Ref<GUIStyle> inStyle)
{
    GUILayoutEntry::ApplyStyleSettings(inStyle);
    Ref<RectOffset> margin = inStyle->get_margin();
    groupMargin->set_left(margin->get_left());
    groupMargin->set_right(margin->get_right());
    groupMargin->set_top(margin->get_top());
    groupMargin->set_bottom(margin->get_bottom());
}

// What the passes and placements read and write along one axis: width (left and right) or
// height (top and bottom).
struct GUILayoutGroup::Axis
{
    float GUILayoutEntry::*min;
    float GUILayoutEntry::*max;
    int32_t GUILayoutEntry::*stretch;
    void (GUILayoutEntry::*measure)();
    void (GUILayoutEntry::*place)(float, float);
    float GUILayoutGroup::*childMin;
    float GUILayoutGroup::*childMax;
    int32_t GUILayoutGroup::*stretchable;
    // The option of the other axis, which keeps the children's margins inside.
    bool GUILayoutGroup::*otherOptionGiven;
    int32_t (RectOffset::*lo)();
    int32_t (RectOffset::*hi)();
    void (RectOffset::*setLo)(int32_t);
    void (RectOffset::*setHi)(int32_t);
    bool (GUIStyle::*styleStretch)();
    float (GUIStyle::*styleFixed)();
    // Stacked across (a vertical group's width): whether children's margins count.
    bool acrossAddsMargins;
};

const GUILayoutGroup::Axis GUILayoutGroup::kWidth = {&GUILayoutEntry::minWidth,
                                                     &GUILayoutEntry::maxWidth,
                                                     &GUILayoutEntry::stretchWidth,
                                                     &GUILayoutEntry::CalcWidth,
                                                     &GUILayoutEntry::SetHorizontal,
                                                     &GUILayoutGroup::childMinWidth,
                                                     &GUILayoutGroup::childMaxWidth,
                                                     &GUILayoutGroup::stretchableCountX,
                                                     &GUILayoutGroup::heightOptionGiven,
                                                     &RectOffset::get_left,
                                                     &RectOffset::get_right,
                                                     &RectOffset::set_left,
                                                     &RectOffset::set_right,
                                                     &GUIStyle::get_stretchWidth,
                                                     &GUIStyle::get_fixedWidth,
                                                     true};

const GUILayoutGroup::Axis GUILayoutGroup::kHeight = {
    &GUILayoutEntry::minHeight,        &GUILayoutEntry::maxHeight,
    &GUILayoutEntry::stretchHeight,    &GUILayoutEntry::CalcHeight,
    &GUILayoutEntry::SetVertical,      &GUILayoutGroup::childMinHeight,
    &GUILayoutGroup::childMaxHeight,   &GUILayoutGroup::stretchableCountY,
    &GUILayoutGroup::widthOptionGiven, &RectOffset::get_top,
    &RectOffset::get_bottom,           &RectOffset::set_top,
    &RectOffset::set_bottom,           &GUIStyle::get_stretchHeight,
    &GUIStyle::get_fixedHeight,        false};

void GUILayoutGroup::CalcWidth()
{
    Measure(kWidth, isVertical);
}

void GUILayoutGroup::CalcHeight()
{
    Measure(kHeight, !isVertical);
}

void GUILayoutGroup::Measure(const Axis& a, bool across)
{
    Ref<RectOffset> padding = style->get_padding();
    const int32_t count = entries->get_Count();
    if (count == 0) {
        this->*a.max = this->*a.min = static_cast<float>((padding.Get()->*a.lo)() + (padding.Get()->*a.hi)());
        return;
    }
    float& childMin = this->*a.childMin;
    float& childMax = this->*a.childMax;
    int32_t& stretchable = this->*a.stretchable;
    childMin = childMax = 0;
    stretchable = 0;
    int32_t loMargin = 0;
    int32_t hiMargin = 0;
    bool first = true;
    if (across) {
        for (int32_t i = 0; i < count; ++i) {
            Ref<GUILayoutEntry> child = entries->get_Item(i);
            (child.Get()->*a.measure)();
            RectOffset& m = *child->get_margin().Get();
            if (!IsSpace(*child)) {
                if (first) {
                    loMargin = (m.*a.lo)();
                    hiMargin = (m.*a.hi)();
                    first = false;
                } else {
                    loMargin = Mathf::Min((m.*a.lo)(), loMargin);
                    hiMargin = Mathf::Min((m.*a.hi)(), hiMargin);
                }
                const float margins = a.acrossAddsMargins ? static_cast<float>((m.*a.lo)() + (m.*a.hi)()) : 0.0f;
                childMin = Mathf::Max(child.Get()->*a.min + margins, childMin);
                childMax = Mathf::Max(child.Get()->*a.max + margins, childMax);
            }
            stretchable += child.Get()->*a.stretch;
        }
        if (a.acrossAddsMargins) {
            childMin -= static_cast<float>(loMargin + hiMargin);
            childMax -= static_cast<float>(loMargin + hiMargin);
        }
    } else {
        int32_t lastMargin = 0;
        for (int32_t i = 0; i < count; ++i) {
            Ref<GUILayoutEntry> child = entries->get_Item(i);
            (child.Get()->*a.measure)();
            RectOffset& m = *child->get_margin().Get();
            if (!IsSpace(*child)) {
                int32_t gap = 0;
                if (first)
                    first = false;
                else
                    gap = Mathf::Max(lastMargin, (m.*a.lo)());
                childMin += child.Get()->*a.min + spacing + static_cast<float>(gap);
                childMax += child.Get()->*a.max + spacing + static_cast<float>(gap);
                lastMargin = (m.*a.hi)();
            } else {
                childMin += child.Get()->*a.min;
                childMax += child.Get()->*a.max;
            }
            stretchable += child.Get()->*a.stretch;
        }
        childMin -= spacing;
        childMax -= spacing;
        loMargin = (entries->get_Item(0)->get_margin().Get()->*a.lo)();
        hiMargin = lastMargin;
    }
    float loPadding = 0;
    float hiPadding = 0;
    if (!IsNone(style) || this->*a.otherOptionGiven) {
        loPadding = static_cast<float>(Mathf::Max((padding.Get()->*a.lo)(), loMargin));
        hiPadding = static_cast<float>(Mathf::Max((padding.Get()->*a.hi)(), hiMargin));
    } else {
        (groupMargin.Get()->*a.setLo)(loMargin);
        (groupMargin.Get()->*a.setHi)(hiMargin);
    }
    float& minSize = this->*a.min;
    float& maxSize = this->*a.max;
    minSize = Mathf::Max(minSize, childMin + loPadding + hiPadding);
    if (maxSize == 0.0f) {
        this->*a.stretch += stretchable + ((style.Get()->*a.styleStretch)() ? 1 : 0);
        maxSize = childMax + loPadding + hiPadding;
    } else {
        this->*a.stretch = 0;
    }
    maxSize = Mathf::Max(maxSize, minSize);
    const float fixed = (style.Get()->*a.styleFixed)();
    if (fixed != 0.0f) {
        maxSize = minSize = fixed;
        this->*a.stretch = 0;
    }
}

void GUILayoutGroup::SetHorizontal(float x, float width)
{
    GUILayoutEntry::SetHorizontal(x, width);
    if (resetCoords)
        x = 0;
    if (isVertical)
        PlaceAcross(kWidth, x, width);
    else
        PlaceAlong(kWidth, x, width);
}

void GUILayoutGroup::SetVertical(float y, float height)
{
    GUILayoutEntry::SetVertical(y, height);
    if (entries->get_Count() == 0)
        return;
    if (resetCoords)
        y = 0;
    if (isVertical)
        PlaceAlong(kHeight, y, height);
    else
        PlaceAcross(kHeight, y, height);
}

void GUILayoutGroup::PlaceAcross(const Axis& a, float position, float size)
{
    const int32_t count = entries->get_Count();
    RectOffset& padding = *style->get_padding().Get();
    const bool none = IsNone(style);
    RectOffset& own = *get_margin().Get();
    // With the none style the group's own margin holds the children's common outer margins.
    const float basePosition = position - static_cast<float>((own.*a.lo)());
    const float baseSize = size + static_cast<float>((own.*a.lo)() + (own.*a.hi)());
    for (int32_t i = 0; i < count; ++i) {
        Ref<GUILayoutEntry> child = entries->get_Item(i);
        RectOffset& m = *child->get_margin().Get();
        float childPosition;
        float childSize;
        if (!none) {
            const float lo = static_cast<float>(Mathf::Max((m.*a.lo)(), (padding.*a.lo)()));
            childPosition = position + lo;
            childSize = size - static_cast<float>(Mathf::Max((m.*a.hi)(), (padding.*a.hi)())) - lo;
        } else {
            childPosition = basePosition + static_cast<float>((m.*a.lo)());
            childSize = baseSize - static_cast<float>((m.*a.lo)() + (m.*a.hi)());
        }
        if (child.Get()->*a.stretch == 0)
            childSize = Mathf::Clamp(childSize, child.Get()->*a.min, child.Get()->*a.max);
        (child.Get()->*a.place)(childPosition, childSize);
    }
}

void GUILayoutGroup::PlaceAlong(const Axis& a, float position, float size)
{
    const int32_t count = entries->get_Count();
    if (!IsNone(style)) {
        RectOffset& padding = *style->get_padding().Get();
        int32_t lo = (padding.*a.lo)();
        int32_t hi = (padding.*a.hi)();
        // A group without children has no edge margins to raise the padding to.
        if (count != 0) {
            lo = Mathf::Max(lo, (entries->get_Item(0)->get_margin().Get()->*a.lo)());
            hi = Mathf::Max(hi, (entries->get_Item(count - 1)->get_margin().Get()->*a.hi)());
        }
        position += static_cast<float>(lo);
        size -= static_cast<float>(lo + hi);
    }
    const float childMin = this->*a.childMin;
    const float childMax = this->*a.childMax;
    const int32_t stretchable = this->*a.stretchable;
    const float available = size - spacing * static_cast<float>(count - 1);
    float scale = 0;
    if (childMin != childMax)
        scale = Mathf::Clamp((available - childMin) / (childMax - childMin), 0.0f, 1.0f);
    float extra = 0;
    if (available > childMax && stretchable > 0)
        extra = (available - childMax) / static_cast<float>(stretchable);
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i) {
        Ref<GUILayoutEntry> child = entries->get_Item(i);
        float childSize = Mathf::Lerp(child.Get()->*a.min, child.Get()->*a.max, scale);
        childSize += extra * static_cast<float>(child.Get()->*a.stretch);
        if (!IsSpace(*child)) {
            RectOffset& m = *child->get_margin().Get();
            int32_t loMargin = (m.*a.lo)();
            if (first) {
                loMargin = 0;
                first = false;
            }
            position += static_cast<float>(Mathf::Max(lastMargin, loMargin));
            lastMargin = (m.*a.hi)();
        }
        // Placed at whole numbers, halves to even; the running position stays unrounded.
        (child.Get()->*a.place)(Round(position), Round(childSize));
        position += childSize + spacing;
    }
}

Ref<TarnicString> GUILayoutGroup::ToString()
{
    GUILayoutEntry::Statics& statics = GetStatics();
    std::string text = tarnic_string_to_utf8(GUILayoutEntry::ToString().Get());
    text += " childMinHeight " + std::to_string(childMinHeight) + " {\n";
    statics.indent += 4;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        text += tarnic_string_to_utf8(entries->get_Item(i)->ToString().Get()) + "\n";
    statics.indent -= 4;
    text += std::string(static_cast<size_t>(statics.indent > 0 ? statics.indent : 0), ' ') + "}";
    return tarnic_string_new(text.c_str());
}

GUIScrollGroup::GUIScrollGroup()
{
    allowHorizontalScroll = true;
    allowVerticalScroll = true;
}

void GUIScrollGroup::CalcWidth()
{
    const float oldMin = minWidth;
    const float oldMax = maxWidth;
    if (allowHorizontalScroll) {
        minWidth = 0;
        maxWidth = 0;
    }
    GUILayoutGroup::CalcWidth();
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (allowHorizontalScroll)
        LimitScrolled(minWidth, maxWidth, stretchWidth, oldMin, oldMax);
}

void GUIScrollGroup::SetHorizontal(float x, float width)
{
    float available = width;
    if (needsVerticalScrollbar)
        available -=
            verticalScrollbar->get_fixedWidth() + static_cast<float>(verticalScrollbar->get_margin()->get_left());
    if (allowHorizontalScroll && available < calcMinWidth) {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        GUILayoutGroup::SetHorizontal(x, calcMinWidth);
        rect.width = width;
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll) {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    GUILayoutGroup::SetHorizontal(x, available);
    rect.width = width;
    clientWidth = available;
}

void GUIScrollGroup::CalcHeight()
{
    const float oldMin = minHeight;
    const float oldMax = maxHeight;
    if (allowVerticalScroll) {
        minHeight = 0;
        maxHeight = 0;
    }
    GUILayoutGroup::CalcHeight();
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    if (needsHorizontalScrollbar) {
        const float bar =
            horizontalScrollbar->get_fixedHeight() + static_cast<float>(horizontalScrollbar->get_margin()->get_top());
        minHeight += bar;
        maxHeight += bar;
    }
    if (allowVerticalScroll)
        LimitScrolled(minHeight, maxHeight, stretchHeight, oldMin, oldMax);
}

void GUIScrollGroup::SetVertical(float y, float height)
{
    float available = height;
    if (needsHorizontalScrollbar)
        available -=
            horizontalScrollbar->get_fixedHeight() + static_cast<float>(horizontalScrollbar->get_margin()->get_top());
    if (allowVerticalScroll && available < calcMinHeight) {
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar) {
            clientWidth = rect.width - verticalScrollbar->get_fixedWidth() -
                          static_cast<float>(verticalScrollbar->get_margin()->get_left());
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            const float outsideWidth = rect.width;
            SetHorizontal(rect.x, clientWidth);
            CalcHeight();
            rect.width = outsideWidth;
        }
        const float oldMin = minHeight;
        const float oldMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GUILayoutGroup::SetVertical(y, calcMinHeight);
        minHeight = oldMin;
        maxHeight = oldMax;
        rect.height = height;
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll) {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    GUILayoutGroup::SetVertical(y, available);
    rect.height = height;
    clientHeight = available;
}

} // namespace VorlaEngine

using VorlaEngine::GUILayoutGroup;
using VorlaEngine::GUIScrollGroup;

TARNIC_DEFINE_CLASS(VorlaEngine::GUILayoutGroup, "VorlaEngine", "GUILayoutGroup", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GUILayoutGroup, entries);
    TARNIC_FIELD(b, GUILayoutGroup, isVertical);
    TARNIC_FIELD(b, GUILayoutGroup, resetCoords);
    TARNIC_FIELD(b, GUILayoutGroup, spacing);
    TARNIC_FIELD(b, GUILayoutGroup, isWindow);
    TARNIC_FIELD(b, GUILayoutGroup, windowID);
    TARNIC_FIELD(b, GUILayoutGroup, cursor, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutGroup, stretchableCountX, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutGroup, stretchableCountY, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutGroup, heightOptionGiven, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutGroup, widthOptionGiven, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutGroup, childMinWidth, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutGroup, childMaxWidth, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutGroup, childMinHeight, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutGroup, childMaxHeight, kTarnicFieldPrivate);
    b.Field("m_Margin", &GUILayoutGroup::groupMargin, kTarnicFieldPrivate);
    TARNIC_METHOD(b, GUILayoutGroup, Add);
    TARNIC_METHOD(b, GUILayoutGroup, GetNext);
    TARNIC_METHOD(b, GUILayoutGroup, ResetCursor);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutGroup, get_margin);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutGroup, CalcWidth);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutGroup, CalcHeight);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutGroup, SetHorizontal);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutGroup, SetVertical);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutGroup, ApplyStyleSettings);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutGroup, ApplyOptions);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutGroup, ToString);
})
TARNIC_DEFINE_CLASS(VorlaEngine::GUIScrollGroup, "VorlaEngine", "GUIScrollGroup", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GUIScrollGroup, calcMinWidth);
    TARNIC_FIELD(b, GUIScrollGroup, calcMaxWidth);
    TARNIC_FIELD(b, GUIScrollGroup, calcMinHeight);
    TARNIC_FIELD(b, GUIScrollGroup, calcMaxHeight);
    TARNIC_FIELD(b, GUIScrollGroup, clientWidth);
    TARNIC_FIELD(b, GUIScrollGroup, clientHeight);
    TARNIC_FIELD(b, GUIScrollGroup, allowHorizontalScroll);
    TARNIC_FIELD(b, GUIScrollGroup, allowVerticalScroll);
    TARNIC_FIELD(b, GUIScrollGroup, needsHorizontalScrollbar);
    TARNIC_FIELD(b, GUIScrollGroup, needsVerticalScrollbar);
    TARNIC_FIELD(b, GUIScrollGroup, horizontalScrollbar);
    TARNIC_FIELD(b, GUIScrollGroup, verticalScrollbar);
    TARNIC_VIRTUAL_METHOD(b, GUIScrollGroup, CalcWidth);
    TARNIC_VIRTUAL_METHOD(b, GUIScrollGroup, SetHorizontal);
    TARNIC_VIRTUAL_METHOD(b, GUIScrollGroup, CalcHeight);
    TARNIC_VIRTUAL_METHOD(b, GUIScrollGroup, SetVertical);
})
