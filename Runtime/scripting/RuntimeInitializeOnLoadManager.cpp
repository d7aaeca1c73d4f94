#include "Runtime/scripting/RuntimeInitializeOnLoadManager.h"

#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager)
VORLA_REGISTER_ENGINE_CLASS(RuntimeInitializeOnLoadManager, nullptr, nullptr, nullptr);
