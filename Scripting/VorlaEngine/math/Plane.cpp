#include "Scripting/VorlaEngine/math/Plane.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::Plane, "VorlaEngine", "Plane", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Plane, normal);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Plane, distance);
})
