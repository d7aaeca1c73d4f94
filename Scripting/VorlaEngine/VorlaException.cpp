#include "Scripting/VorlaEngine/VorlaException.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(VorlaEngine::VorlaException, "VorlaEngine", "VorlaException", TarnicNoMembers)
