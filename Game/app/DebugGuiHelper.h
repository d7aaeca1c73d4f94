// Game.DebugGuiHelper: a stateless debug component beside the root manager's facade. One
// operation loads sound cue sheet 0 through the facade, the other ends the immediate-mode GUI
// layout group that is open; nothing in the game calls them.
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {

class DebugGuiHelper : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(DebugGuiHelper, VorlaEngine::ScriptBehaviour)

    static bool LoadFirstCueSheet();
    // Ends the current layout group (an area) of the running GUI pass.
    static void EndLayoutGroup();
};

} // namespace Game
