#include "Runtime/scripting/behaviour/ScriptImageEffects.h"

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/textures/render/RenderTexture.h"

namespace {

ScriptingMethodPtr RenderImageMethod(const ScriptBehaviour& behaviour)
{
    const ScriptAssetCache* cache = behaviour.GetCache();
    return cache != nullptr ? cache->GetMethod(kSlotOnRenderImage) : nullptr;
}

Camera* CameraBeside(const ScriptBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->FindComponentOfType(Camera::kClassID)) : nullptr;
}

bool HasAttribute(ScriptingClassPtr klass, const void* entry)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    return klass != nullptr && entry != nullptr && ManagedClassHasAttribute(klass, engine.Class(entry));
}

// The filter's work: the script's "OnRenderImage" with the two textures' managed wrappers.
void CallOnRenderImage(Component* target, RenderTexture* source, RenderTexture* destination)
{
    ScriptBehaviour& behaviour = static_cast<ScriptBehaviour&>(*target);
    ScriptingMethodPtr method = RenderImageMethod(behaviour);
    if (method == nullptr || behaviour.GetInstance() == nullptr)
        return;
    ScriptingInvocation invocation(behaviour.GetInstance(), method);
    invocation.m_Arguments.PushObject(GetManagedWrapper(source));
    invocation.m_Arguments.PushObject(GetManagedWrapper(destination));
    invocation.m_LogException = true;
    invocation.m_ObjectInstanceIDContextForException = behaviour.GetInstanceID();
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
}

// A camera woken anew takes the enabled filters of the scripts beside it.
void AddCameraImageEffects(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i) {
        // A class registered under the script id by a test is no script behaviour.
        auto* script = dynamic_cast<ScriptBehaviour*>(gameObject->GetComponentAtIndex(i));
        if (script != nullptr && script->IsAddedToManager())
            AddScriptImageEffect(*script);
    }
}

struct Connect
{
    Connect() { GetCameraRenderHooks().addImageEffects = &AddCameraImageEffects; }
} s_Connect;

} // namespace

void AddScriptImageEffect(ScriptBehaviour& behaviour)
{
    if (RenderImageMethod(behaviour) == nullptr)
        return;
    Camera* camera = CameraBeside(behaviour);
    if (camera == nullptr)
        return;
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    const ScriptingClassPtr klass = behaviour.GetClass();
    camera->AddImageEffect(&behaviour, &CallOnRenderImage, HasAttribute(klass, engine.imageEffectOpaque),
                           HasAttribute(klass, engine.imageEffectTransformsToLDR));
}

void RemoveScriptImageEffect(ScriptBehaviour& behaviour)
{
    if (RenderImageMethod(behaviour) == nullptr)
        return;
    if (Camera* camera = CameraBeside(behaviour))
        camera->RemoveImageEffect(&behaviour, &CallOnRenderImage);
}
