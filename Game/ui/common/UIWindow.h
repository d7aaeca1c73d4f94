// Game.UI.UIWindow: a window of the game's interface, a component on the window prefab's
// root. Opening it with a listener shows it, closing hides it; its per-frame update reports
// whether it took the frame's touch (this window takes none).
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game::UI {

class UIWindow : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(UIWindow, VorlaEngine::ScriptBehaviour)

    // Keeps the listener and activates the window's object; a null window does nothing.
    static void Open(Ref<UIWindow> window, Ref<System::Object> listener);
    // Deactivates the window's object and drops the listener; a null window does nothing.
    static void Close(Ref<UIWindow> window);
    static bool Update(Ref<UIWindow> window, float deltaTime);

    Ref<System::Object> m_Listener;
    bool m_Open;
};

} // namespace Game::UI
