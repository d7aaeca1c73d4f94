#include "Game/ui/common/IPanelRoot.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

using Game::UI::IPanelRoot;

TARNIC_DEFINE_INTERFACE(Game::UI::IPanelRoot, "Game.UI", "IPanelRoot", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IPanelRoot, IsSwitching);
    TARNIC_VIRTUAL_METHOD(b, IPanelRoot, SwitchPanel);
    TARNIC_VIRTUAL_METHOD(b, IPanelRoot, GetCanvasCamera);
    TARNIC_VIRTUAL_METHOD(b, IPanelRoot, MarkSettingsChanged);
})
