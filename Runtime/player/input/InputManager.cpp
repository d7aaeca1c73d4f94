#include "Runtime/player/input/InputManager.h"

#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_OBJECT_CLASS(InputManager)
VORLA_REGISTER_ENGINE_CLASS(InputManager, nullptr, nullptr, nullptr);
