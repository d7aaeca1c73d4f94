#include "Scripting/VorlaEngine/director/AnimatorControllerPlayable.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::Experimental::Director::AnimatorControllerPlayable,
                     "VorlaEngine.Experimental.Director", "AnimatorControllerPlayable", [](TarnicClassBuilder& b) {
                         typedef VorlaEngine::Experimental::Director::AnimatorControllerPlayable V;
                         TARNIC_STRUCT_FIELD(b, V, m_Handle);
                         TARNIC_STRUCT_FIELD(b, V, m_Version);
                     })
