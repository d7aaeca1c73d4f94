#include "Scripting/VorlaEngine/math/Plane.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::Plane, "VorlaEngine", "Plane", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Plane V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Plane, normal);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Plane, distance);
    TARNIC_METHOD(b, V, get_normal);
    TARNIC_METHOD(b, V, get_distance);
    TARNIC_METHOD(b, V, Raycast);
})
