// VorlaEngine.UI.VerticalLayoutGroup ("Layout/Vertical Layout Group"): children stacked from the top.
#pragma once

#include "Scripting/UI/layout/LinearLayoutGroup.h"

namespace VorlaEngine::UI {

class VerticalLayoutGroup : public LinearLayoutGroup
{
    TARNIC_CLASS(VerticalLayoutGroup, LinearLayoutGroup)

    void ComputeHorizontalInput() override
    {
        LayoutGroup::ComputeHorizontalInput();
        ComputeTotalsOnAxis(0, true);
    }
    void ComputeVerticalInput() override { ComputeTotalsOnAxis(1, true); }
    void ApplyHorizontalLayout() override { PlaceChildrenOnAxis(0, true); }
    void ApplyVerticalLayout() override { PlaceChildrenOnAxis(1, true); }
};

} // namespace VorlaEngine::UI
