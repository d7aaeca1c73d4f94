// Layout groups through the player loop: a group marks its layout when it is enabled or changed,
// and the registry's layout pass in the next frame sizes and places its children.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/layout/GridLayoutGroup.h"
#include "Scripting/UI/layout/HorizontalLayoutGroup.h"
#include "Scripting/UI/layout/VerticalLayoutGroup.h"
#include "Scripting/UI/layout/tests/LayoutFixture.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace {

using namespace VorlaEngine;
using namespace VorlaEngine::UI;

class LayoutGroups : public LayoutFixture
{
protected:
    static int32_t Queued() { return CanvasUpdateRegistry::get_instance()->m_LayoutQueue->get_Count(); }
};

// One table for both linear groups: the horizontal group lays the children out across, the
// vertical group the same sizes down its column.
TEST_F(LayoutGroups, LinearGroupsSizeAndPlaceTheirChildrenOnTheMainAxis)
{
    struct Case
    {
        const char* name;
        bool expand;
        float size;
        std::vector<float> mins, preferred;
        float totalMin, totalPreferred;
        std::vector<float> insets, sizes;
    };
    const std::vector<Case> cases = {
        {"preferred sizes centred", false, 400, {50, 60, 70}, {50, 60, 70}, 200, 200, {100, 160, 230}, {50, 60, 70}},
        {"expanded into the surplus",
         true,
         400,
         {0, 0, 0},
         {50, 60, 70},
         20,
         200,
         {0, 126.666664f, 263.33334f},
         {116.666664f, 126.666664f, 136.666672f}},
        {"between minimum and preferred by one factor",
         false,
         140,
         {20, 20, 20},
         {50, 60, 70},
         80,
         200,
         {0, 45, 95},
         {35, 40, 45}},
    };
    for (const bool vertical : {false, true}) {
        const int axis = vertical ? 1 : 0;
        for (const Case& c : cases) {
            const std::string label = std::string(c.name) + (vertical ? " (vertical)" : " (horizontal)");
            ::GameObject* object = vertical ? Box("Column", 100, c.size) : Box("Row", c.size, 100);
            Ref<LinearLayoutGroup> group;
            if (vertical)
                group = AddScript<VerticalLayoutGroup>(object);
            else
                group = AddScript<HorizontalLayoutGroup>(object);
            group->set_spacing(10);
            group->set_childAnchor(TextAnchor::MiddleCenter);
            group->set_expandChildWidth(!vertical && c.expand);
            group->set_expandChildHeight(vertical && c.expand);
            std::vector<Ref<RectTransform>> children;
            for (size_t i = 0; i < c.mins.size(); ++i)
                children.push_back(RectOf(Sized(object, axis, c.mins[i], c.preferred[i], -1)));
            Frame();
            EXPECT_FLOAT_EQ(c.totalMin, axis == 0 ? group->get_minWidth() : group->get_minHeight()) << label;
            EXPECT_FLOAT_EQ(c.totalPreferred, axis == 0 ? group->get_preferredWidth() : group->get_preferredHeight())
                << label;
            for (size_t i = 0; i < children.size(); ++i) {
                EXPECT_NEAR(c.insets[i], Inset(children[i], axis), 1e-3) << label << " child " << i;
                EXPECT_NEAR(c.sizes[i], Size(children[i], axis), 1e-3) << label << " child " << i;
            }
        }
    }
}

// Across a column, a flexible child fills the inner width, a wider minimum overflows and a
// fixed child keeps its preferred width, each aligned by the child anchor.
TEST_F(LayoutGroups, AVerticalGroupSizesChildrenAcrossWithinTheirLimits)
{
    ::GameObject* object = Box("Column", 300, 400);
    Ref<VerticalLayoutGroup> group = AddScript<VerticalLayoutGroup>(object);
    group->set_expandChildWidth(false);
    // The group's own offset: an offset made here would hold an engine record only its
    // finalizer frees.
    group->get_padding()->set_left(10);
    group->get_padding()->set_right(20);
    group->set_childAnchor(TextAnchor::UpperCenter);
    Ref<RectTransform> flexible = RectOf(Sized(object, 0, -1, 50, 1));
    Ref<RectTransform> wide = RectOf(Sized(object, 0, 400, -1, -1));
    Ref<RectTransform> fixed = RectOf(Sized(object, 0, -1, 80, -1));
    Frame();
    EXPECT_FLOAT_EQ(270, Size(flexible, 0));
    EXPECT_FLOAT_EQ(10, Inset(flexible, 0));
    EXPECT_FLOAT_EQ(400, Size(wide, 0));
    EXPECT_FLOAT_EQ(10 + (300 - 430) * 0.5f, Inset(wide, 0));
    EXPECT_FLOAT_EQ(80, Size(fixed, 0));
    EXPECT_FLOAT_EQ(10 + (300 - 110) * 0.5f, Inset(fixed, 0));
    EXPECT_FLOAT_EQ(430, group->get_minWidth());
    EXPECT_FLOAT_EQ(430, group->get_preferredWidth());
    EXPECT_FLOAT_EQ(1, group->get_flexibleWidth());
}

struct Cell
{
    int x, y;
};

// Five 100 x 100 cells in a 250 x 300 grid; the cell of each child in order.
TEST_F(LayoutGroups, GridCellsFollowTheCountRuleCornerAndFillAxis)
{
    struct Case
    {
        const char* name;
        GridLayoutGroup::CountRule rule;
        int fixed;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        int children;
        float minWidth, preferredWidth, height;
        std::vector<Cell> cells;
    };
    using Rule = GridLayoutGroup::CountRule;
    using Corner = GridLayoutGroup::Corner;
    using Axis = GridLayoutGroup::Axis;
    const std::vector<Case> cases = {
        {"flexible: 2 columns, 3 rows",
         Rule::Flexible,
         2,
         Corner::UpperLeft,
         Axis::Horizontal,
         5,
         100,
         300,
         300,
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}},
        {"from the lower right",
         Rule::Flexible,
         2,
         Corner::LowerRight,
         Axis::Horizontal,
         5,
         100,
         300,
         300,
         {{1, 2}, {0, 2}, {1, 1}, {0, 1}, {1, 0}}},
        {"columns first",
         Rule::Flexible,
         2,
         Corner::UpperLeft,
         Axis::Vertical,
         5,
         100,
         300,
         300,
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}},
        {"2 fixed rows: 3 columns for 5",
         Rule::FixedRowCount,
         2,
         Corner::UpperLeft,
         Axis::Horizontal,
         5,
         300,
         300,
         200,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        {"2 fixed rows: 2 columns for 4",
         Rule::FixedRowCount,
         2,
         Corner::UpperLeft,
         Axis::Horizontal,
         4,
         200,
         200,
         200,
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"3 fixed columns",
         Rule::FixedColumnCount,
         3,
         Corner::UpperLeft,
         Axis::Horizontal,
         5,
         300,
         300,
         200,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        ::GameObject* object = Box("Grid", 250, 300);
        Ref<GridLayoutGroup> grid = AddScript<GridLayoutGroup>(object);
        grid->set_countRule(c.rule);
        grid->set_fixedCount(c.fixed);
        grid->set_firstCorner(c.corner);
        grid->set_fillAxis(c.axis);
        std::vector<Ref<RectTransform>> children;
        for (int i = 0; i < c.children; ++i)
            children.push_back(Rect(MakeRect("Cell", object)));
        Frame();
        EXPECT_FLOAT_EQ(c.minWidth, grid->get_minWidth()) << c.name;
        EXPECT_FLOAT_EQ(c.preferredWidth, grid->get_preferredWidth()) << c.name;
        EXPECT_FLOAT_EQ(c.height, grid->get_preferredHeight()) << c.name;
        EXPECT_FLOAT_EQ(-1, grid->get_flexibleWidth()) << c.name;
        for (int i = 0; i < c.children; ++i) {
            EXPECT_FLOAT_EQ(100.0f * c.cells[i].x, Inset(children[i], 0)) << c.name << " child " << i;
            EXPECT_FLOAT_EQ(100.0f * c.cells[i].y, Inset(children[i], 1)) << c.name << " child " << i;
            EXPECT_FLOAT_EQ(100, Size(children[i], 0)) << c.name << " child " << i;
            EXPECT_FLOAT_EQ(100, Size(children[i], 1)) << c.name << " child " << i;
        }
    }
}

// Children left out: one whose (disabled) layout element ignores layout, an inactive one; one
// with an element that does not ignore layout is laid out. Cells of zero size with no gap give
// finite totals and placements, and a count below 1 is stored as 1.
TEST_F(LayoutGroups, TheGridLeavesOutIgnoredChildrenAndStaysFiniteOnEmptyCells)
{
    ::GameObject* object = Box("Grid", 250, 300);
    Ref<GridLayoutGroup> grid = AddScript<GridLayoutGroup>(object);
    std::vector<Ref<RectTransform>> children;
    for (int i = 0; i < 5; ++i) {
        if (i == 1) {
            Ref<LayoutElement> ignored = Sized(object, 0, -1, -1, -1);
            ignored->set_ignoreLayout(true);
            ignored->set_enabled(false);
            RectOf(ignored)->set_sizeDelta(Vector2(7, 7));
            ::GameObject* inactive = MakeRect("Inactive", object);
            Rect(inactive)->set_sizeDelta(Vector2(7, 7));
            Rect(inactive)->get_gameObject()->SetActive(false);
        }
        children.push_back(i == 3 ? RectOf(Sized(object, 0, -1, -1, -1)) : Rect(MakeRect("Cell", object)));
    }
    Frame();
    ASSERT_EQ(5, grid->get_layoutChildren()->get_Count());
    EXPECT_FLOAT_EQ(300, grid->get_preferredHeight()) << "five counted: three rows";
    EXPECT_FLOAT_EQ(0, Inset(children[4], 0));
    EXPECT_FLOAT_EQ(200, Inset(children[4], 1)) << "the fifth takes the third row";
    Ref<RectTransform> ignored = TarnicIsInst<RectTransform>(Rect(object)->GetChild(1).Get());
    ASSERT_TRUE(ignored);
    EXPECT_EQ(Vector2(7, 7), ignored->get_sizeDelta()) << "not placed";

    grid->set_cellSize(Vector2(0, 0));
    grid->set_fixedCount(0);
    EXPECT_EQ(1, grid->get_fixedCount());
    Frame();
    for (const float total :
         {grid->get_minWidth(), grid->get_preferredWidth(), grid->get_minHeight(), grid->get_preferredHeight()}) {
        EXPECT_TRUE(std::isfinite(total)) << total;
        EXPECT_FLOAT_EQ(0, total);
    }
    for (const Ref<RectTransform>& child : children) {
        EXPECT_TRUE(std::isfinite(Inset(child, 0)));
        EXPECT_TRUE(std::isfinite(Inset(child, 1)));
        EXPECT_EQ(0, Size(child, 0));
    }
}

// A changed property, a new child and a resized root group mark the layout; an unchanged value,
// a disabled group and a nested group's resize do not; the next frame lays it out.
TEST_F(LayoutGroups, ChangesMarkTheLayoutAndTheNextFrameLaysItOut)
{
    ::GameObject* object = Box("Row", 400, 100);
    Ref<HorizontalLayoutGroup> group = AddScript<HorizontalLayoutGroup>(object);
    group->set_expandChildWidth(false);
    group->set_childAnchor(TextAnchor::UpperRight);
    Ref<RectTransform> first = RectOf(Sized(object, 0, -1, 50, -1));
    Frame();
    EXPECT_EQ(0, Queued());
    EXPECT_FLOAT_EQ(350, Inset(first, 0));

    group->set_spacing(0);
    EXPECT_EQ(0, Queued()) << "unchanged";
    group->set_spacing(10);
    EXPECT_EQ(1, Queued());
    Frame();
    EXPECT_EQ(0, Queued());

    Ref<RectTransform> second = RectOf(Sized(object, 0, -1, 60, -1));
    Frame();
    EXPECT_FLOAT_EQ(280, Inset(first, 0)) << "the new child and a gap after the first";
    EXPECT_FLOAT_EQ(340, Inset(second, 0));

    Rect(object)->set_sizeDelta(Vector2(500, 100));
    EXPECT_EQ(1, Queued()) << "a root group resized";
    Frame();
    EXPECT_FLOAT_EQ(380, Inset(first, 0));

    // A bare child (no component of its own to mark anything) is heard as a change of children.
    Ref<RectTransform> bare = Rect(MakeRect("Bare", object));
    EXPECT_EQ(1, Queued()) << "a new child";
    Frame();
    EXPECT_FLOAT_EQ(0, Size(bare, 0));
    EXPECT_FLOAT_EQ(370, Inset(first, 0)) << "the bare child and its gap count";
    bare->get_gameObject()->SetActive(false);
    Frame();

    ::GameObject* inner = MakeRect("Inner", object);
    Ref<VerticalLayoutGroup> nested = AddScript<VerticalLayoutGroup>(inner);
    Frame();
    EXPECT_FALSE(nested->get_isOutermostGroup());
    EXPECT_TRUE(group->get_isOutermostGroup());
    nested->OnRectTransformDimensionsChange();
    EXPECT_EQ(0, Queued()) << "a nested group is laid out by its parent";
    inner->Deactivate(2);
    Frame();

    group->set_enabled(false);
    Frame();
    group->set_spacing(30);
    EXPECT_EQ(0, Queued()) << "a disabled group marks nothing";
    group->set_enabled(true);
    Frame();
    EXPECT_FLOAT_EQ(360, Inset(first, 0)) << "enabled again with the new spacing";
    EXPECT_FLOAT_EQ(440, Inset(second, 0));
}

// A stored grid loads through the level loader with its padding, anchor and cell fields; a
// stored count below 1 reads as 1, as the setter would store it.
TEST_F(LayoutGroups, AStoredGridLoadsItsFieldsAndRaisesACountBelowOne)
{
    LoadedLevelOptions options;
    options.fill = [](ScriptingObjectPtr object, int) {
        auto* grid = static_cast<GridLayoutGroup*>(static_cast<TarnicObject*>(object));
        grid->m_FixedCount = 0;
        grid->m_CountRule = GridLayoutGroup::CountRule::FixedRowCount;
        grid->m_CellSize = Vector2(30, 40);
        grid->m_ChildAnchor = TextAnchor::LowerRight;
        grid->m_Padding->set_left(5);
        grid->m_Padding->set_bottom(7);
    };
    const std::vector<::ScriptBehaviour*> loaded = LoadLevel({GridLayoutGroup::StaticClass()}, true, options);
    ASSERT_EQ(1u, loaded.size());
    Ref<GridLayoutGroup> grid(static_cast<GridLayoutGroup*>(static_cast<TarnicObject*>(loaded[0]->GetInstance())));
    EXPECT_EQ(1, grid->get_fixedCount());
    EXPECT_EQ(GridLayoutGroup::CountRule::FixedRowCount, grid->get_countRule());
    EXPECT_EQ(Vector2(30, 40), grid->get_cellSize());
    EXPECT_EQ(TextAnchor::LowerRight, grid->get_childAnchor());
    EXPECT_EQ(5, grid->get_padding()->get_left());
    EXPECT_EQ(7, grid->get_padding()->get_bottom());
}

} // namespace
