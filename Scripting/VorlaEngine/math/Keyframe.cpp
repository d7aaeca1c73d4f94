#include "Scripting/VorlaEngine/math/Keyframe.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::Keyframe, "VorlaEngine", "Keyframe", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Keyframe, m_Time);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Keyframe, m_Value);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Keyframe, m_InTangent);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Keyframe, m_OutTangent);
})
