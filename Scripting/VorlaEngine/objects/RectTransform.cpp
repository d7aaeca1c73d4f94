#include "Scripting/VorlaEngine/objects/RectTransform.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(VorlaEngine::RectTransform, "VorlaEngine", "RectTransform", [](TarnicClassBuilder& b) {
    b.MethodWithoutCode("SendReapplyDrivenProperties", 1, kTarnicMethodStatic);
})
