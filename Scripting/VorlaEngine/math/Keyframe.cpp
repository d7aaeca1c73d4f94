#include "Scripting/VorlaEngine/math/Keyframe.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::Keyframe, "VorlaEngine", "Keyframe", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::Keyframe V;
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Keyframe, m_Time);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Keyframe, m_Value);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Keyframe, m_InTangent);
    TARNIC_STRUCT_FIELD(b, VorlaEngine::Keyframe, m_OutTangent);
    TARNIC_METHOD(b, V, get_time);
    TARNIC_METHOD(b, V, set_time);
    TARNIC_METHOD(b, V, get_value);
    TARNIC_METHOD(b, V, set_value);
    TARNIC_METHOD(b, V, get_inTangent);
    TARNIC_METHOD(b, V, set_inTangent);
    TARNIC_METHOD(b, V, get_outTangent);
    TARNIC_METHOD(b, V, set_outTangent);
    TARNIC_METHOD(b, V, get_tangentMode);
    TARNIC_METHOD(b, V, set_tangentMode);
})
