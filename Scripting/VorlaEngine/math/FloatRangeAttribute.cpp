#include "Scripting/VorlaEngine/math/FloatRangeAttribute.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(VorlaEngine::FloatRangeAttribute, "VorlaEngine", "FloatRangeAttribute", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, VorlaEngine::FloatRangeAttribute, m_Lower);
    TARNIC_FIELD(b, VorlaEngine::FloatRangeAttribute, m_Upper);
})
