#include "Scripting/VorlaEngine/rendering/GUILayer.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

Ref<Behaviour> GUILayer::INTERNAL_CALL_HitTest(Ref<GUILayer> self, Vector3& screenPosition)
{
    typedef Behaviour* (*Native)(GUILayer*, Vector3*);
    return TARNIC_ICALL(Native,
                        "VorlaEngine.GUILayer::INTERNAL_CALL_HitTest(VorlaEngine.GUILayer,VorlaEngine.Vector3&)")(
        self.Get(), &screenPosition);
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::GUILayer, "VorlaEngine", "GUILayer", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, VorlaEngine::GUILayer, HitTest);
    TARNIC_METHOD(b, VorlaEngine::GUILayer, INTERNAL_CALL_HitTest);
})
