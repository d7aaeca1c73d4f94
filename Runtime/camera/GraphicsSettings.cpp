#include "Runtime/camera/GraphicsSettings.h"

#include "Runtime/camera/RenderManager.h"
#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)
// The class set-up creates the render manager, which lives until the class clean-up.
VORLA_REGISTER_ENGINE_CLASS(GraphicsSettings, &CreateRenderManager, nullptr, &DestroyRenderManager);
