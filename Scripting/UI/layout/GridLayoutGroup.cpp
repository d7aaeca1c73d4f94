#include "Scripting/UI/layout/GridLayoutGroup.h"

#include <cstdint>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace VorlaEngine::UI {

namespace {

// Cells that fit in a span: at least 1; as many as an int holds when a cell and its gap take
// no room (or so little that the count leaves the int range), so no division by zero or
// out-of-range conversion happens.
int32_t CellsAcross(float span, float spacing, float step)
{
    if (step <= 0.0f)
        return INT32_MAX;
    return Mathf::Max(1, Mathf::FloorToInt((span + spacing + 0.001f) / step));
}

} // namespace

GridLayoutGroup::GridLayoutGroup()
    : m_FirstCorner(Corner::UpperLeft), m_FillAxis(Axis::Horizontal), m_CellSize(100, 100), m_Spacing(0, 0),
      m_CountRule(CountRule::Flexible), m_FixedCount(2)
{
}

void GridLayoutGroup::set_fixedCount(int32_t value)
{
    SetAndDirty(m_FixedCount, Mathf::Max(1, value));
}

void GridLayoutGroup::OnAfterDeserialize()
{
    m_FixedCount = Mathf::Max(1, m_FixedCount);
}

void GridLayoutGroup::ComputeHorizontalInput()
{
    LayoutGroup::ComputeHorizontalInput();
    const float n = static_cast<float>(m_LayoutChildren->get_Count());
    int32_t minColumns, preferredColumns;
    if (m_CountRule == CountRule::FixedColumnCount) {
        minColumns = preferredColumns = m_FixedCount;
    } else if (m_CountRule == CountRule::FixedRowCount) {
        minColumns = preferredColumns = Mathf::CeilToInt(n / static_cast<float>(m_FixedCount) - 0.001f);
    } else {
        minColumns = 1;
        preferredColumns = Mathf::CeilToInt(Mathf::Sqrt(n));
    }
    const float horizontal = static_cast<float>(m_Padding->get_horizontal());
    const float step = m_CellSize.x + m_Spacing.x;
    StoreTotals(horizontal + step * static_cast<float>(minColumns) - m_Spacing.x,
                horizontal + step * static_cast<float>(preferredColumns) - m_Spacing.x, -1.0f, 0);
}

void GridLayoutGroup::ComputeVerticalInput()
{
    const float n = static_cast<float>(m_LayoutChildren->get_Count());
    int32_t minRows;
    if (m_CountRule == CountRule::FixedColumnCount) {
        minRows = Mathf::CeilToInt(n / static_cast<float>(m_FixedCount) - 0.001f);
    } else if (m_CountRule == CountRule::FixedRowCount) {
        minRows = m_FixedCount;
    } else {
        const float width = get_rectTransform()->get_rect().get_width();
        const int32_t columns = CellsAcross(width - static_cast<float>(m_Padding->get_horizontal()), m_Spacing.x,
                                            m_CellSize.x + m_Spacing.x);
        minRows = Mathf::CeilToInt(n / static_cast<float>(columns));
    }
    const float space = static_cast<float>(m_Padding->get_vertical()) +
                        (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
    StoreTotals(space, space, -1.0f, 1);
}

void GridLayoutGroup::ApplyHorizontalLayout()
{
    // Each child takes the cell size from the upper left corner; positions follow in the
    // vertical step.
    const int32_t count = m_LayoutChildren->get_Count();
    for (int32_t i = 0; i < count; ++i) {
        Ref<RectTransform> child = m_LayoutChildren->get_Item(i);
        child->set_anchorMin(Vector2(0.0f, 1.0f));
        child->set_anchorMax(Vector2(0.0f, 1.0f));
        child->set_sizeDelta(m_CellSize);
    }
}

void GridLayoutGroup::ApplyVerticalLayout()
{
    const Vector2 size = get_rectTransform()->get_rect().get_size();
    const int32_t n = m_LayoutChildren->get_Count();
    int32_t cellsX, cellsY;
    if (m_CountRule == CountRule::FixedColumnCount) {
        cellsX = m_FixedCount;
        cellsY = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(cellsX) - 0.001f);
    } else if (m_CountRule == CountRule::FixedRowCount) {
        cellsY = m_FixedCount;
        cellsX = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(cellsY) - 0.001f);
    } else {
        cellsX = CellsAcross(size.x - static_cast<float>(m_Padding->get_horizontal()), m_Spacing.x,
                             m_CellSize.x + m_Spacing.x);
        cellsY = CellsAcross(size.y - static_cast<float>(m_Padding->get_vertical()), m_Spacing.y,
                             m_CellSize.y + m_Spacing.y);
    }
    const int32_t cornerX = static_cast<int32_t>(m_FirstCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_FirstCorner) / 2;
    int32_t perMain, actualX, actualY;
    if (m_FillAxis == Axis::Horizontal) {
        perMain = cellsX;
        actualX = Mathf::Clamp(cellsX, 1, n);
        actualY = Mathf::Clamp(cellsY, 1, Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(perMain)));
    } else {
        perMain = cellsY;
        actualY = Mathf::Clamp(cellsY, 1, n);
        actualX = Mathf::Clamp(cellsX, 1, Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(perMain)));
    }
    const Vector2 required(static_cast<float>(actualX) * m_CellSize.x + static_cast<float>(actualX - 1) * m_Spacing.x,
                           static_cast<float>(actualY) * m_CellSize.y + static_cast<float>(actualY - 1) * m_Spacing.y);
    const Vector2 start(AlignedStart(0, required.x), AlignedStart(1, required.y));
    for (int32_t i = 0; i < n; ++i) {
        int32_t x, y;
        if (m_FillAxis == Axis::Horizontal) {
            x = i % perMain;
            y = i / perMain;
        } else {
            x = i / perMain;
            y = i % perMain;
        }
        if (cornerX == 1)
            x = actualX - 1 - x;
        if (cornerY == 1)
            y = actualY - 1 - y;
        Ref<RectTransform> child = m_LayoutChildren->get_Item(i);
        PlaceChild(child, 0, start.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(x), m_CellSize.x);
        PlaceChild(child, 1, start.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(y), m_CellSize.y);
    }
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::GridLayoutGroup;

TARNIC_DEFINE_ENUM(GridLayoutGroup::Corner, "VorlaEngine.UI", "GridLayoutGroup/Corner",
                   TARNIC_ENUM_VALUE(GridLayoutGroup::Corner, UpperLeft),
                   TARNIC_ENUM_VALUE(GridLayoutGroup::Corner, UpperRight),
                   TARNIC_ENUM_VALUE(GridLayoutGroup::Corner, LowerLeft),
                   TARNIC_ENUM_VALUE(GridLayoutGroup::Corner, LowerRight))
TARNIC_DEFINE_ENUM(GridLayoutGroup::Axis, "VorlaEngine.UI", "GridLayoutGroup/Axis",
                   TARNIC_ENUM_VALUE(GridLayoutGroup::Axis, Horizontal),
                   TARNIC_ENUM_VALUE(GridLayoutGroup::Axis, Vertical))
TARNIC_DEFINE_ENUM(GridLayoutGroup::CountRule, "VorlaEngine.UI", "GridLayoutGroup/CountRule",
                   TARNIC_ENUM_VALUE(GridLayoutGroup::CountRule, Flexible),
                   TARNIC_ENUM_VALUE(GridLayoutGroup::CountRule, FixedColumnCount),
                   TARNIC_ENUM_VALUE(GridLayoutGroup::CountRule, FixedRowCount))
TARNIC_DEFINE_CLASS(GridLayoutGroup, "VorlaEngine.UI", "GridLayoutGroup", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, GridLayoutGroup, VorlaEngine::ISerializationCallbackReceiver);
    b.Field("m_FirstCorner", &GridLayoutGroup::m_FirstCorner);
    b.Field("m_FillAxis", &GridLayoutGroup::m_FillAxis);
    b.Field("m_CellSize", &GridLayoutGroup::m_CellSize);
    b.Field("m_Spacing", &GridLayoutGroup::m_Spacing);
    b.Field("m_CountRule", &GridLayoutGroup::m_CountRule);
    b.Field("m_FixedCount", &GridLayoutGroup::m_FixedCount);
    TARNIC_METHOD(b, GridLayoutGroup, get_firstCorner);
    TARNIC_METHOD(b, GridLayoutGroup, set_firstCorner);
    TARNIC_METHOD(b, GridLayoutGroup, get_fillAxis);
    TARNIC_METHOD(b, GridLayoutGroup, set_fillAxis);
    TARNIC_METHOD(b, GridLayoutGroup, get_cellSize);
    TARNIC_METHOD(b, GridLayoutGroup, set_cellSize);
    TARNIC_METHOD(b, GridLayoutGroup, get_spacing);
    TARNIC_METHOD(b, GridLayoutGroup, set_spacing);
    TARNIC_METHOD(b, GridLayoutGroup, get_countRule);
    TARNIC_METHOD(b, GridLayoutGroup, set_countRule);
    TARNIC_METHOD(b, GridLayoutGroup, get_fixedCount);
    TARNIC_METHOD(b, GridLayoutGroup, set_fixedCount);
    TARNIC_VIRTUAL_METHOD(b, GridLayoutGroup, ComputeHorizontalInput);
    TARNIC_VIRTUAL_METHOD(b, GridLayoutGroup, ComputeVerticalInput);
    TARNIC_VIRTUAL_METHOD(b, GridLayoutGroup, ApplyHorizontalLayout);
    TARNIC_VIRTUAL_METHOD(b, GridLayoutGroup, ApplyVerticalLayout);
    TARNIC_VIRTUAL_METHOD(b, GridLayoutGroup, OnBeforeSerialize);
    TARNIC_VIRTUAL_METHOD(b, GridLayoutGroup, OnAfterDeserialize);
})
