// VorlaEngine.UI.LayoutSizeQuery: the combined minimum, preferred and flexible sizes of a
// rectangle over its active size sources. The highest priority with a non-negative value
// wins; among equal priorities the larger value; a preferred size is at least the minimum.
#pragma once

#include <cstdint>

#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace VorlaEngine {
class RectTransform;
}

namespace VorlaEngine::UI {

class ILayoutSizeSource;

class LayoutSizeQuery final : public System::Object
{
    TARNIC_CLASS(LayoutSizeQuery, System::Object)

    class Selector final : public System::DelegateOf<float(Ref<ILayoutSizeSource>)>
    {
        TARNIC_DELEGATE(Selector, float(Ref<ILayoutSizeSource>))
    };
    struct Statics
    {
        Ref<Selector> minWidth, preferredWidth, flexibleWidth, minHeight, preferredHeight, flexibleHeight;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // Axis 0 the width form, any other the height form.
    static float MinSizeOf(Ref<RectTransform> rect, int32_t axis);
    static float PreferredSizeOf(Ref<RectTransform> rect, int32_t axis);
    static float FlexibleSizeOf(Ref<RectTransform> rect, int32_t axis);
    static float MinWidthOf(Ref<RectTransform> rect);
    static float PreferredWidthOf(Ref<RectTransform> rect);
    static float FlexibleWidthOf(Ref<RectTransform> rect);
    static float MinHeightOf(Ref<RectTransform> rect);
    static float PreferredHeightOf(Ref<RectTransform> rect);
    static float FlexibleHeightOf(Ref<RectTransform> rect);
    // MinSizeOf, PreferredSizeOf and FlexibleSizeOf of one axis from one component query
    // (the layout groups ask every child for the three).
    static void SizesOf(Ref<RectTransform> rect, int32_t axis, float& min, float& preferred, float& flexible);
    // 0 and no source for a null rectangle; else the default unless a source wins.
    static float ResolveLayoutValue(Ref<RectTransform> rect, Ref<Selector> selector, float defaultValue,
                                    Ref<ILayoutSizeSource>& source);
    static float ResolveLayoutValue(Ref<RectTransform> rect, Ref<Selector> selector, float defaultValue);

    static float SelectMinWidth(Ref<ILayoutSizeSource> e);
    static float SelectPreferredWidth(Ref<ILayoutSizeSource> e);
    static float SelectFlexibleWidth(Ref<ILayoutSizeSource> e);
    static float SelectMinHeight(Ref<ILayoutSizeSource> e);
    static float SelectPreferredHeight(Ref<ILayoutSizeSource> e);
    static float SelectFlexibleHeight(Ref<ILayoutSizeSource> e);
};

} // namespace VorlaEngine::UI
