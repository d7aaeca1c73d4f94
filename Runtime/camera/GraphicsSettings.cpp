#include "Runtime/camera/GraphicsSettings.h"

#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)
VORLA_REGISTER_ENGINE_CLASS(GraphicsSettings, nullptr, nullptr, nullptr);
