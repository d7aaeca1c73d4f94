#include "Scripting/VorlaEngine/objects/Collision.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(VorlaEngine::Collision, "VorlaEngine", "Collision", TarnicNoMembers)
