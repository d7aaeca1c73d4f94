// VorlaEngine.GUILayoutGroup and GUIScrollGroup: layout entries holding a run of children,
// stacked vertically or side by side. The width and height passes turn the children's limits
// into the group's own, the placements turn the group's rect into the children's; margins of
// neighbours collapse into one gap, and a group without a style passes its children's outer
// margins up to its parent. A scroll group may be given less room than its content needs
// and then records that it needs scrollbars.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/IMGUI/GUILayoutEntry.h"

namespace VorlaEngine {

class GUILayoutGroup : public GUILayoutEntry
{
    TARNIC_CLASS_WITH_CTORS(GUILayoutGroup, GUILayoutEntry)
    // Vertical, the none style, no children.
    GUILayoutGroup();

    void Add(Ref<GUILayoutEntry> entry) { entries->Add(entry); }
    // The child at the cursor, which then advances; past the last child an ArgumentException
    // naming the cursor, the child count and the event's raw type (the cursor stays).
    Ref<GUILayoutEntry> GetNext();
    void ResetCursor() { cursor = 0; }

    Ref<RectOffset> get_margin() override { return groupMargin; }
    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
    void ApplyStyleSettings(Ref<GUIStyle> inStyle) override;
    void ApplyOptions(Ref<GUILayoutOptionArray> options) override;
    Ref<TarnicString> ToString() override;

    Ref<System::Collections::Generic::List<Ref<GUILayoutEntry>>> entries;
    bool isVertical;
    bool resetCoords;
    float spacing;
    bool isWindow;
    int32_t windowID;
    int32_t cursor;
    int32_t stretchableCountX;
    int32_t stretchableCountY;
    bool heightOptionGiven;
    bool widthOptionGiven;
    float childMinWidth;
    float childMaxWidth;
    float childMinHeight;
    float childMaxHeight;
    Ref<RectOffset> groupMargin;

protected:
    // Whether the child is a space entry (its style is the space style).
    static bool IsSpace(GUILayoutEntry& child);

private:
    struct Axis;
    static const Axis kWidth;
    static const Axis kHeight;
    // The width or height pass; `across` when the axis is not the stacking one.
    void Measure(const Axis& axis, bool across);
    // Placement across the stacking axis (each child over the whole size) and along it.
    void PlaceAcross(const Axis& axis, float position, float size);
    void PlaceAlong(const Axis& axis, float position, float size);
};

class GUIScrollGroup final : public GUILayoutGroup
{
    TARNIC_CLASS_WITH_CTORS(GUIScrollGroup, GUILayoutGroup)
    GUIScrollGroup();

    void CalcWidth() override;
    void SetHorizontal(float x, float width) override;
    void CalcHeight() override;
    void SetVertical(float y, float height) override;

    float calcMinWidth;
    float calcMaxWidth;
    float calcMinHeight;
    float calcMaxHeight;
    float clientWidth;
    float clientHeight;
    bool allowHorizontalScroll;
    bool allowVerticalScroll;
    bool needsHorizontalScrollbar;
    bool needsVerticalScrollbar;
    Ref<GUIStyle> horizontalScrollbar;
    Ref<GUIStyle> verticalScrollbar;
};

} // namespace VorlaEngine
