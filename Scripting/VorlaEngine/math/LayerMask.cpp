#include "Scripting/VorlaEngine/math/LayerMask.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::LayerMask, "VorlaEngine", "LayerMask",
                     [](TarnicClassBuilder& b) { TARNIC_STRUCT_FIELD(b, VorlaEngine::LayerMask, m_Mask); })
