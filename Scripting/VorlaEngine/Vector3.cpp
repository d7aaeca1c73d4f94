#include "Scripting/VorlaEngine/Vector3.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::Vector3, "VorlaEngine", "Vector3", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector3, x);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector3, y);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Vector3, z);
})
