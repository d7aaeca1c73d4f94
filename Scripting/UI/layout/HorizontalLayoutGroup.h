// VorlaEngine.UI.HorizontalLayoutGroup ("Layout/Horizontal Layout Group"): children side by side.
#pragma once

#include "Scripting/UI/layout/LinearLayoutGroup.h"

namespace VorlaEngine::UI {

class HorizontalLayoutGroup : public LinearLayoutGroup
{
    TARNIC_CLASS(HorizontalLayoutGroup, LinearLayoutGroup)

    void ComputeHorizontalInput() override
    {
        LayoutGroup::ComputeHorizontalInput();
        ComputeTotalsOnAxis(0, false);
    }
    void ComputeVerticalInput() override { ComputeTotalsOnAxis(1, false); }
    void ApplyHorizontalLayout() override { PlaceChildrenOnAxis(0, false); }
    void ApplyVerticalLayout() override { PlaceChildrenOnAxis(1, false); }
};

} // namespace VorlaEngine::UI
