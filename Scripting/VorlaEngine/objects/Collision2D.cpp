#include "Scripting/VorlaEngine/objects/Collision2D.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(VorlaEngine::Collision2D, "VorlaEngine", "Collision2D", TarnicNoMembers)
