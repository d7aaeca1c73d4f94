#include "Scripting/VorlaEngine/director/FrameData.h"

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::Experimental::Director::FrameData, "VorlaEngine.Experimental.Director", "FrameData",
                     [](TarnicClassBuilder& b) {
                         typedef VorlaEngine::Experimental::Director::FrameData V;
                         TARNIC_STRUCT_FIELD(b, V, m_UpdateId);
                         TARNIC_STRUCT_FIELD(b, V, m_Time);
                         TARNIC_STRUCT_FIELD(b, V, m_LastTime);
                         TARNIC_STRUCT_FIELD(b, V, m_TimeScale);
                     })

TARNIC_DEFINE_ENUM(VorlaEngine::Experimental::Director::PlayState, "VorlaEngine.Experimental.Director", "PlayState",
                   TARNIC_ENUM_VALUE(VorlaEngine::Experimental::Director::PlayState, Paused),
                   TARNIC_ENUM_VALUE(VorlaEngine::Experimental::Director::PlayState, Playing))
