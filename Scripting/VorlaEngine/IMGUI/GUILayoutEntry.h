// VorlaEngine.GUILayoutOption, GUILayoutEntry and GUIWordWrapLayoutEntry: what one automatically
// laid out control asks for during the layout event (its width and height limits and stretch
// weights), adjusted by options, and the rect the layout pass gives it. The operations are
// C++ virtuals in the managed slot order, so groups and word-wrapped entries run their own.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Rect.h"

namespace VorlaEngine {

class GUIContent;
class GUIStyle;
class RectOffset;

enum class GUILayoutOptionKind : int32_t
{
    fixedWidth = 0,
    fixedHeight = 1,
    minWidth = 2,
    maxWidth = 3,
    minHeight = 4,
    maxHeight = 5,
    stretchWidth = 6,
    stretchHeight = 7,
    alignStart = 8,
    alignMiddle = 9,
    alignEnd = 10,
    alignJustify = 11,
    equalSize = 12,
    spacing = 13,
};

} // namespace VorlaEngine

TARNIC_ENUM(VorlaEngine::GUILayoutOptionKind)

namespace VorlaEngine {

// One layout setting: a boxed float for the size kinds, a boxed integer for the stretch and
// spacing kinds.
class GUILayoutOption final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GUILayoutOption, System::Object)
    GUILayoutOption(GUILayoutOptionKind inKind, Ref<System::Object> inValue) : kind(inKind), value(inValue) {}

    GUILayoutOptionKind kind;
    Ref<System::Object> value;
};

typedef Array<Ref<GUILayoutOption>> GUILayoutOptionArray;

class GUILayoutEntry : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GUILayoutEntry, System::Object)
    // A null style stands for the none style.
    GUILayoutEntry(float inMinWidth, float inMaxWidth, float inMinHeight, float inMaxHeight, Ref<GUIStyle> inStyle)
    {
        Construct(inMinWidth, inMaxWidth, inMinHeight, inMaxHeight, inStyle);
    }
    // The style is taken as given (null raises the null-reference error), then the options.
    GUILayoutEntry(float inMinWidth, float inMaxWidth, float inMinHeight, float inMaxHeight, Ref<GUIStyle> inStyle,
                   Ref<GUILayoutOptionArray> options)
    {
        Construct(inMinWidth, inMaxWidth, inMinHeight, inMaxHeight, inStyle, options);
    }

    struct Statics
    {
        int32_t indent;
    };
    static Statics& GetStatics();

    Ref<GUIStyle> get_style() { return style; }
    void set_style(Ref<GUIStyle> value);

    virtual Ref<RectOffset> get_margin();
    virtual void CalcWidth() {}
    virtual void CalcHeight() {}
    virtual void SetHorizontal(float x, float width);
    virtual void SetVertical(float y, float height);
    virtual void ApplyStyleSettings(Ref<GUIStyle> inStyle);
    virtual void ApplyOptions(Ref<GUILayoutOptionArray> options);
    // One diagnostic line: style and type, the placed ranges, the limits and stretch marks.
    Ref<TarnicString> ToString() override;

    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect;
    int32_t stretchWidth;
    int32_t stretchHeight;
    Ref<GUIStyle> style;

protected:
    // Derived classes run the managed constructor from their own body, so that the virtual
    // calls it makes reach their overrides.
    GUILayoutEntry() = default;
    void Construct(float inMinWidth, float inMaxWidth, float inMinHeight, float inMaxHeight, Ref<GUIStyle> inStyle);
    void Construct(float inMinWidth, float inMaxWidth, float inMinHeight, float inMaxHeight, Ref<GUIStyle> inStyle,
                   Ref<GUILayoutOptionArray> options);
};

// An entry whose height depends on its width: its limits come from the style's measure of
// the content, the height at the width the horizontal placement gave it.
class GUIWordWrapLayoutEntry final : public GUILayoutEntry
{
    TARNIC_CLASS_WITH_CTORS(GUIWordWrapLayoutEntry, GUILayoutEntry)
    GUIWordWrapLayoutEntry(Ref<GUIStyle> inStyle, Ref<GUIContent> inContent, Ref<GUILayoutOptionArray> options);

    void CalcWidth() override;
    void CalcHeight() override;

    Ref<GUIContent> content;
    float forcedMinHeight;
    float forcedMaxHeight;
};

} // namespace VorlaEngine
