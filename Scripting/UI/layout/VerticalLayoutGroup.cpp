#include "Scripting/UI/layout/VerticalLayoutGroup.h"

#include "Platform/tarnic/TarnicRegistration.h"

using VorlaEngine::UI::VerticalLayoutGroup;

TARNIC_DEFINE_CLASS(VerticalLayoutGroup, "VorlaEngine.UI", "VerticalLayoutGroup", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, VerticalLayoutGroup, ComputeHorizontalInput);
    TARNIC_VIRTUAL_METHOD(b, VerticalLayoutGroup, ComputeVerticalInput);
    TARNIC_VIRTUAL_METHOD(b, VerticalLayoutGroup, ApplyHorizontalLayout);
    TARNIC_VIRTUAL_METHOD(b, VerticalLayoutGroup, ApplyVerticalLayout);
})
