// Game.DebugGuiHelper: a stateless debug component beside the root manager's facade. Its
// one operation loads sound cue sheet 0 through the facade; nothing in the game calls it.
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {

class DebugGuiHelper : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(DebugGuiHelper, VorlaEngine::ScriptBehaviour)

    static bool LoadFirstCueSheet();
};

} // namespace Game
