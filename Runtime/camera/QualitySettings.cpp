#include "Runtime/camera/QualitySettings.h"

#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_OBJECT_CLASS(QualitySettings)
VORLA_REGISTER_ENGINE_CLASS(QualitySettings, nullptr, nullptr, nullptr);
