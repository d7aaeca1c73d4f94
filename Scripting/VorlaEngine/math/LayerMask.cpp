#include "Scripting/VorlaEngine/math/LayerMask.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::LayerMask, "VorlaEngine", "LayerMask", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::LayerMask V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::LayerMask, m_Mask);
    VORLA_OVERLOAD(b, V, op_Implicit, int32_t(*)(V));
    VORLA_OVERLOAD(b, V, op_Implicit, V(*)(int32_t));
})
