#include "Scripting/VorlaEngine/IMGUI/GUILayoutGroup.h"

#include <string>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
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

void GUILayoutGroup::CalcWidth()
{
    Ref<RectOffset> padding = style->get_padding();
    const int32_t count = entries->get_Count();
    if (count == 0) {
        maxWidth = minWidth = static_cast<float>(padding->get_horizontal());
        return;
    }
    childMinWidth = childMaxWidth = 0;
    stretchableCountX = 0;
    int32_t leftMargin = 0;
    int32_t rightMargin = 0;
    bool first = true;
    if (isVertical) {
        for (int32_t i = 0; i < count; ++i) {
            Ref<GUILayoutEntry> child = entries->get_Item(i);
            child->CalcWidth();
            Ref<RectOffset> m = child->get_margin();
            if (!IsSpace(*child)) {
                if (first) {
                    leftMargin = m->get_left();
                    rightMargin = m->get_right();
                    first = false;
                } else {
                    leftMargin = Mathf::Min(m->get_left(), leftMargin);
                    rightMargin = Mathf::Min(m->get_right(), rightMargin);
                }
                childMinWidth = Mathf::Max(child->minWidth + m->get_horizontal(), childMinWidth);
                childMaxWidth = Mathf::Max(child->maxWidth + m->get_horizontal(), childMaxWidth);
            }
            stretchableCountX += child->stretchWidth;
        }
        childMinWidth -= leftMargin + rightMargin;
        childMaxWidth -= leftMargin + rightMargin;
    } else {
        int32_t lastMargin = 0;
        for (int32_t i = 0; i < count; ++i) {
            Ref<GUILayoutEntry> child = entries->get_Item(i);
            child->CalcWidth();
            Ref<RectOffset> m = child->get_margin();
            if (!IsSpace(*child)) {
                int32_t gap = 0;
                if (first)
                    first = false;
                else
                    gap = Mathf::Max(lastMargin, m->get_left());
                childMinWidth += child->minWidth + spacing + gap;
                childMaxWidth += child->maxWidth + spacing + gap;
                lastMargin = m->get_right();
            } else {
                childMinWidth += child->minWidth;
                childMaxWidth += child->maxWidth;
            }
            stretchableCountX += child->stretchWidth;
        }
        childMinWidth -= spacing;
        childMaxWidth -= spacing;
        leftMargin = entries->get_Item(0)->get_margin()->get_left();
        rightMargin = lastMargin;
    }
    float leftPadding = 0;
    float rightPadding = 0;
    if (!IsNone(style) || heightOptionGiven) {
        leftPadding = static_cast<float>(Mathf::Max(padding->get_left(), leftMargin));
        rightPadding = static_cast<float>(Mathf::Max(padding->get_right(), rightMargin));
    } else {
        groupMargin->set_left(leftMargin);
        groupMargin->set_right(rightMargin);
    }
    minWidth = Mathf::Max(minWidth, childMinWidth + leftPadding + rightPadding);
    if (maxWidth == 0.0f) {
        stretchWidth += stretchableCountX + (style->get_stretchWidth() ? 1 : 0);
        maxWidth = childMaxWidth + leftPadding + rightPadding;
    } else {
        stretchWidth = 0;
    }
    maxWidth = Mathf::Max(maxWidth, minWidth);
    if (style->get_fixedWidth() != 0.0f) {
        maxWidth = minWidth = style->get_fixedWidth();
        stretchWidth = 0;
    }
}

void GUILayoutGroup::CalcHeight()
{
    Ref<RectOffset> padding = style->get_padding();
    const int32_t count = entries->get_Count();
    if (count == 0) {
        maxHeight = minHeight = static_cast<float>(padding->get_vertical());
        return;
    }
    childMinHeight = childMaxHeight = 0;
    stretchableCountY = 0;
    int32_t topMargin = 0;
    int32_t bottomMargin = 0;
    bool first = true;
    if (isVertical) {
        int32_t lastMargin = 0;
        for (int32_t i = 0; i < count; ++i) {
            Ref<GUILayoutEntry> child = entries->get_Item(i);
            child->CalcHeight();
            Ref<RectOffset> m = child->get_margin();
            if (!IsSpace(*child)) {
                int32_t gap = 0;
                if (first)
                    first = false;
                else
                    gap = Mathf::Max(lastMargin, m->get_top());
                childMinHeight += child->minHeight + spacing + gap;
                childMaxHeight += child->maxHeight + spacing + gap;
                lastMargin = m->get_bottom();
            } else {
                childMinHeight += child->minHeight;
                childMaxHeight += child->maxHeight;
            }
            stretchableCountY += child->stretchHeight;
        }
        childMinHeight -= spacing;
        childMaxHeight -= spacing;
        topMargin = entries->get_Item(0)->get_margin()->get_top();
        bottomMargin = lastMargin;
    } else {
        for (int32_t i = 0; i < count; ++i) {
            Ref<GUILayoutEntry> child = entries->get_Item(i);
            child->CalcHeight();
            Ref<RectOffset> m = child->get_margin();
            if (!IsSpace(*child)) {
                if (first) {
                    topMargin = m->get_top();
                    bottomMargin = m->get_bottom();
                    first = false;
                } else {
                    topMargin = Mathf::Min(m->get_top(), topMargin);
                    bottomMargin = Mathf::Min(m->get_bottom(), bottomMargin);
                }
                childMinHeight = Mathf::Max(child->minHeight, childMinHeight);
                childMaxHeight = Mathf::Max(child->maxHeight, childMaxHeight);
            }
            stretchableCountY += child->stretchHeight;
        }
    }
    float topPadding = 0;
    float bottomPadding = 0;
    if (!IsNone(style) || widthOptionGiven) {
        topPadding = static_cast<float>(Mathf::Max(padding->get_top(), topMargin));
        bottomPadding = static_cast<float>(Mathf::Max(padding->get_bottom(), bottomMargin));
    } else {
        groupMargin->set_top(topMargin);
        groupMargin->set_bottom(bottomMargin);
    }
    minHeight = Mathf::Max(minHeight, childMinHeight + topPadding + bottomPadding);
    if (maxHeight == 0.0f) {
        stretchHeight += stretchableCountY + (style->get_stretchHeight() ? 1 : 0);
        maxHeight = childMaxHeight + topPadding + bottomPadding;
    } else {
        stretchHeight = 0;
    }
    maxHeight = Mathf::Max(maxHeight, minHeight);
    if (style->get_fixedHeight() != 0.0f) {
        maxHeight = minHeight = style->get_fixedHeight();
        stretchHeight = 0;
    }
}

void GUILayoutGroup::SetHorizontal(float x, float width)
{
    GUILayoutEntry::SetHorizontal(x, width);
    if (resetCoords)
        x = 0;
    Ref<RectOffset> padding = style->get_padding();
    const int32_t count = entries->get_Count();
    if (isVertical) {
        if (!IsNone(style)) {
            for (int32_t i = 0; i < count; ++i) {
                Ref<GUILayoutEntry> child = entries->get_Item(i);
                Ref<RectOffset> m = child->get_margin();
                const float leftMar = static_cast<float>(Mathf::Max(m->get_left(), padding->get_left()));
                const float childX = x + leftMar;
                const float childWidth =
                    width - static_cast<float>(Mathf::Max(m->get_right(), padding->get_right())) - leftMar;
                if (child->stretchWidth != 0)
                    child->SetHorizontal(childX, childWidth);
                else
                    child->SetHorizontal(childX, Mathf::Clamp(childWidth, child->minWidth, child->maxWidth));
            }
        } else {
            Ref<RectOffset> own = get_margin();
            const float baseX = x - static_cast<float>(own->get_left());
            const float baseWidth = width + static_cast<float>(own->get_horizontal());
            for (int32_t i = 0; i < count; ++i) {
                Ref<GUILayoutEntry> child = entries->get_Item(i);
                Ref<RectOffset> m = child->get_margin();
                const float childX = baseX + static_cast<float>(m->get_left());
                const float childWidth = baseWidth - static_cast<float>(m->get_horizontal());
                if (child->stretchWidth != 0)
                    child->SetHorizontal(childX, childWidth);
                else
                    child->SetHorizontal(childX, Mathf::Clamp(childWidth, child->minWidth, child->maxWidth));
            }
        }
        return;
    }
    if (!IsNone(style)) {
        int32_t leftMar = padding->get_left();
        int32_t rightMar = padding->get_right();
        // A group without children has no edge margins to raise the padding to.
        if (count != 0) {
            leftMar = Mathf::Max(leftMar, entries->get_Item(0)->get_margin()->get_left());
            rightMar = Mathf::Max(rightMar, entries->get_Item(count - 1)->get_margin()->get_right());
        }
        x += static_cast<float>(leftMar);
        width -= static_cast<float>(leftMar + rightMar);
    }
    const float available = width - spacing * static_cast<float>(count - 1);
    float scale = 0;
    if (childMinWidth != childMaxWidth)
        scale = Mathf::Clamp((available - childMinWidth) / (childMaxWidth - childMinWidth), 0.0f, 1.0f);
    float extra = 0;
    if (available > childMaxWidth && stretchableCountX > 0)
        extra = (available - childMaxWidth) / static_cast<float>(stretchableCountX);
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i) {
        Ref<GUILayoutEntry> child = entries->get_Item(i);
        float w = Mathf::Lerp(child->minWidth, child->maxWidth, scale);
        w += extra * static_cast<float>(child->stretchWidth);
        if (!IsSpace(*child)) {
            Ref<RectOffset> m = child->get_margin();
            int32_t leftMargin = m->get_left();
            if (first) {
                leftMargin = 0;
                first = false;
            }
            x += static_cast<float>(Mathf::Max(lastMargin, leftMargin));
            lastMargin = m->get_right();
        }
        child->SetHorizontal(Round(x), Round(w));
        x += w + spacing;
    }
}

void GUILayoutGroup::SetVertical(float y, float height)
{
    GUILayoutEntry::SetVertical(y, height);
    const int32_t count = entries->get_Count();
    if (count == 0)
        return;
    if (resetCoords)
        y = 0;
    Ref<RectOffset> padding = style->get_padding();
    if (!isVertical) {
        if (!IsNone(style)) {
            for (int32_t i = 0; i < count; ++i) {
                Ref<GUILayoutEntry> child = entries->get_Item(i);
                Ref<RectOffset> m = child->get_margin();
                const float topMar = static_cast<float>(Mathf::Max(m->get_top(), padding->get_top()));
                const float childY = y + topMar;
                const float childHeight =
                    height - static_cast<float>(Mathf::Max(m->get_bottom(), padding->get_bottom())) - topMar;
                if (child->stretchHeight != 0)
                    child->SetVertical(childY, childHeight);
                else
                    child->SetVertical(childY, Mathf::Clamp(childHeight, child->minHeight, child->maxHeight));
            }
        } else {
            Ref<RectOffset> own = get_margin();
            const float baseY = y - static_cast<float>(own->get_top());
            const float baseHeight = height + static_cast<float>(own->get_vertical());
            for (int32_t i = 0; i < count; ++i) {
                Ref<GUILayoutEntry> child = entries->get_Item(i);
                Ref<RectOffset> m = child->get_margin();
                const float childY = baseY + static_cast<float>(m->get_top());
                const float childHeight = baseHeight - static_cast<float>(m->get_vertical());
                if (child->stretchHeight != 0)
                    child->SetVertical(childY, childHeight);
                else
                    child->SetVertical(childY, Mathf::Clamp(childHeight, child->minHeight, child->maxHeight));
            }
        }
        return;
    }
    if (!IsNone(style)) {
        const int32_t topMar = Mathf::Max(padding->get_top(), entries->get_Item(0)->get_margin()->get_top());
        const int32_t bottomMar =
            Mathf::Max(padding->get_bottom(), entries->get_Item(count - 1)->get_margin()->get_bottom());
        y += static_cast<float>(topMar);
        height -= static_cast<float>(topMar + bottomMar);
    }
    const float available = height - spacing * static_cast<float>(count - 1);
    float scale = 0;
    if (childMinHeight != childMaxHeight)
        scale = Mathf::Clamp((available - childMinHeight) / (childMaxHeight - childMinHeight), 0.0f, 1.0f);
    float extra = 0;
    if (available > childMaxHeight && stretchableCountY > 0)
        extra = (available - childMaxHeight) / static_cast<float>(stretchableCountY);
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i) {
        Ref<GUILayoutEntry> child = entries->get_Item(i);
        float h = Mathf::Lerp(child->minHeight, child->maxHeight, scale);
        h += extra * static_cast<float>(child->stretchHeight);
        if (!IsSpace(*child)) {
            Ref<RectOffset> m = child->get_margin();
            int32_t topMargin = m->get_top();
            if (first) {
                topMargin = 0;
                first = false;
            }
            y += static_cast<float>(Mathf::Max(lastMargin, topMargin));
            lastMargin = m->get_bottom();
        }
        child->SetVertical(Round(y), Round(h));
        y += h + spacing;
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
    if (allowHorizontalScroll) {
        if (minWidth > 32)
            minWidth = 32;
        if (oldMin != 0.0f)
            minWidth = oldMin;
        if (oldMax != 0.0f) {
            maxWidth = oldMax;
            stretchWidth = 0;
        }
    }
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
    if (allowVerticalScroll) {
        if (minHeight > 32)
            minHeight = 32;
        if (oldMin != 0.0f)
            minHeight = oldMin;
        if (oldMax != 0.0f) {
            maxHeight = oldMax;
            stretchHeight = 0;
        }
    }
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
