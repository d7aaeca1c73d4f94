#include "Scripting/UI/core/EngineObjectDestroyer.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine::UI {

void EngineObjectDestroyer::Destroy(Ref<VorlaEngine::Object> obj)
{
    if (!VorlaEngine::Object::op_Implicit(obj))
        return;
    if (!Application::get_isPlaying()) {
        VorlaEngine::Object::DestroyImmediate(obj);
        return;
    }
    if (Ref<GameObject> gameObject = TarnicIsInst<GameObject>(obj.Get()))
        gameObject->get_transform()->set_parent(nullptr);
    VorlaEngine::Object::Destroy(obj);
}

void EngineObjectDestroyer::DestroyNow(Ref<VorlaEngine::Object> obj)
{
    if (!VorlaEngine::Object::op_Implicit(obj))
        return;
    if (Application::get_isEditor())
        VorlaEngine::Object::DestroyImmediate(obj);
    else
        VorlaEngine::Object::Destroy(obj);
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::EngineObjectDestroyer;

TARNIC_DEFINE_CLASS(EngineObjectDestroyer, "VorlaEngine.UI", "EngineObjectDestroyer", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, EngineObjectDestroyer, Destroy);
    TARNIC_METHOD(b, EngineObjectDestroyer, DestroyNow);
})
