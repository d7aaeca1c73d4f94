#include "Scripting/UI/layout/HorizontalLayoutGroup.h"

#include "Platform/tarnic/TarnicRegistration.h"

using VorlaEngine::UI::HorizontalLayoutGroup;

TARNIC_DEFINE_CLASS(HorizontalLayoutGroup, "VorlaEngine.UI", "HorizontalLayoutGroup", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, HorizontalLayoutGroup, ComputeHorizontalInput);
    TARNIC_VIRTUAL_METHOD(b, HorizontalLayoutGroup, ComputeVerticalInput);
    TARNIC_VIRTUAL_METHOD(b, HorizontalLayoutGroup, ApplyHorizontalLayout);
    TARNIC_VIRTUAL_METHOD(b, HorizontalLayoutGroup, ApplyVerticalLayout);
})
