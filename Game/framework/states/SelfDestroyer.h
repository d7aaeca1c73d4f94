// Game.SelfDestroyer: destroys its own game object at once, not at the end of the frame.
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {

class SelfDestroyer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SelfDestroyer, VorlaEngine::ScriptBehaviour)
    void DestroyNow();
};

} // namespace Game
