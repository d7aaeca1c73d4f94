// VorlaEngine.UI.GridLayoutGroup ("Layout/Grid Layout Group"): children in cells of one size,
// filled row by row or column by column from a chosen corner; the column or row count is
// fixed or follows from the rectangle's size.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"

#include "Scripting/UI/layout/LayoutGroup.h"
#include "Scripting/VorlaEngine/ISerializationCallbackReceiver.h"

namespace VorlaEngine::UI {

class GridLayoutGroup : public LayoutGroup, public virtual ISerializationCallbackReceiver
{
    TARNIC_CLASS_WITH_CTORS(GridLayoutGroup, LayoutGroup)
    GridLayoutGroup();

    enum class Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0, // rows first
        Vertical = 1,   // columns first
    };
    enum class CountRule : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2,
    };

    Corner get_firstCorner() { return m_FirstCorner; }
    void set_firstCorner(Corner value) { SetAndDirty(m_FirstCorner, value); }
    Axis get_fillAxis() { return m_FillAxis; }
    void set_fillAxis(Axis value) { SetAndDirty(m_FillAxis, value); }
    Vector2 get_cellSize() { return m_CellSize; }
    void set_cellSize(Vector2 value) { SetAndDirty(m_CellSize, value); }
    Vector2 get_spacing() { return m_Spacing; }
    void set_spacing(Vector2 value) { SetAndDirty(m_Spacing, value); }
    CountRule get_countRule() { return m_CountRule; }
    void set_countRule(CountRule value) { SetAndDirty(m_CountRule, value); }
    int32_t get_fixedCount() { return m_FixedCount; }
    // Raised to at least 1.
    void set_fixedCount(int32_t value);

    void ComputeHorizontalInput() override;
    void ComputeVerticalInput() override;
    void ApplyHorizontalLayout() override;
    void ApplyVerticalLayout() override;

    void OnBeforeSerialize() override {}
    // A stored count below 1 is read as 1, as the setter stores it.
    void OnAfterDeserialize() override;

    Corner m_FirstCorner;
    Axis m_FillAxis;
    Vector2 m_CellSize;
    Vector2 m_Spacing;
    CountRule m_CountRule;
    int32_t m_FixedCount;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::GridLayoutGroup::Corner)
TARNIC_ENUM(VorlaEngine::UI::GridLayoutGroup::Axis)
TARNIC_ENUM(VorlaEngine::UI::GridLayoutGroup::CountRule)
