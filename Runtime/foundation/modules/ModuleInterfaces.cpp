#include "Runtime/foundation/modules/ModuleInterfaces.h"

// Slots are written during module registration and read afterwards on the main
// thread; they need no lock.
namespace {
IAnimation* s_Animation = nullptr;
IEnlighten* s_Enlighten = nullptr;
IIMGUI* s_IMGUI = nullptr;
IPhysics2D* s_Physics2D = nullptr;
IPhysics* s_Physics = nullptr;
TextRendering::ITextRendering* s_TextRendering = nullptr;
IRaycast* s_Raycast = nullptr;
IParticleSystem* s_ParticleSystem = nullptr;
INetworkTransport* s_NetworkTransport = nullptr;
IVRModule* s_VRModule = nullptr;
} // namespace

#define VORLA_MODULE_SLOT(Type, getter, setter, slot)                                                                  \
    Type* getter()                                                                                                     \
    {                                                                                                                  \
        return slot;                                                                                                   \
    }                                                                                                                  \
    void setter(Type* module)                                                                                          \
    {                                                                                                                  \
        slot = module;                                                                                                 \
    }

VORLA_MODULE_SLOT(IAnimation, GetAnimationInterface, SetAnimationInterface, s_Animation)
VORLA_MODULE_SLOT(IEnlighten, GetEnlightenRuntimeManager, SetEnlightenRuntimeManager, s_Enlighten)
VORLA_MODULE_SLOT(IIMGUI, GetIMGUIInterface, SetIMGUIInterface, s_IMGUI)
VORLA_MODULE_SLOT(IPhysics2D, GetPhysics2DInterface, SetPhysics2DInterface, s_Physics2D)
VORLA_MODULE_SLOT(IPhysics, GetPhysicsInterface, SetPhysicsInterface, s_Physics)
VORLA_MODULE_SLOT(TextRendering::ITextRendering, GetTextRenderingInterface, SetTextRenderingInterface, s_TextRendering)
VORLA_MODULE_SLOT(IRaycast, GetRaycastInterface, SetRaycastInterface, s_Raycast)
VORLA_MODULE_SLOT(IParticleSystem, GetParticleSystemInterface, SetParticleSystemInterface, s_ParticleSystem)
VORLA_MODULE_SLOT(INetworkTransport, GetNetworkTransportInterface, SetNetworkTransportInterface, s_NetworkTransport)
VORLA_MODULE_SLOT(IVRModule, GetVRModuleInterface, SetVRModuleInterface, s_VRModule)

#undef VORLA_MODULE_SLOT

ILegacyAnimation* GetLegacyAnimationInterface()
{
    return nullptr;
}
