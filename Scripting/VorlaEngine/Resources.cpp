#include "Scripting/VorlaEngine/Resources.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(VorlaEngine::Resources, "VorlaEngine", "Resources", TarnicNoMembers)
