// Process-wide interface slots of the optional engine modules. Each module installs
// its interface object while it registers; core code reaches the module only through
// the getter and treats null as the module being absent.
#pragma once

class IAnimation;
class IEnlighten;
class IIMGUI;
class ILegacyAnimation;
class IPhysics2D;
class IPhysics;
class IRaycast;
class IParticleSystem;
class INetworkTransport;
class IVRModule;
namespace TextRendering {
class ITextRendering;
}

IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* module);

IEnlighten* GetEnlightenRuntimeManager();
// The realtime GI runtime also clears its slot at shut-down.
void SetEnlightenRuntimeManager(IEnlighten* module);

IIMGUI* GetIMGUIInterface();
void SetIMGUIInterface(IIMGUI* module);

IPhysics2D* GetPhysics2DInterface();
void SetPhysics2DInterface(IPhysics2D* module);

IPhysics* GetPhysicsInterface();
void SetPhysicsInterface(IPhysics* module);

TextRendering::ITextRendering* GetTextRenderingInterface();
void SetTextRenderingInterface(TextRendering::ITextRendering* module);

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* module);

IParticleSystem* GetParticleSystemInterface();
void SetParticleSystemInterface(IParticleSystem* module);

// A network transport manager would install itself here; none exists in this player.
INetworkTransport* GetNetworkTransportInterface();
void SetNetworkTransportInterface(INetworkTransport* module);

// A VR module would install itself here; none exists in this player.
IVRModule* GetVRModuleInterface();
void SetVRModuleInterface(IVRModule* module);

// The legacy animation module (animation states a network view keeps in step); the system
// has none, so this is always null.
ILegacyAnimation* GetLegacyAnimationInterface();
